// SQLite: one file in WAL mode with full syncs, so that a committed run survives a crash of the
// machine; a busy database is waited for (up to 10 s) rather than failed at once.
#include <sqlite3.h>

#include <map>

#include "server/Db.h"

namespace server {
namespace {

// Serves database calls over a single SQLite handle that the object owns from constructor to
// destructor. Query looks its SQL text up in Statements, compiles it through Prepare on first use,
// binds the values by name, then steps through the rows and copies them out as text or bytes. Exec
// bypasses that cache and hands the whole text to SQLite. Failures leave as EDbError, and IsBusy
// decides whether one found while running a statement is marked transient.
class TSqlite : public TDbConnection {
 public:
  explicit TSqlite(const std::string& path) {
    const int rc = sqlite3_open_v2(path.c_str(), &Db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      // SQLite usually hands back a handle even when opening fails, so the message is copied out
      // of it before the handle is closed.
      const std::string what = Db ? sqlite3_errmsg(Db) : sqlite3_errstr(rc);
      sqlite3_close(Db);
      Db = nullptr;
      throw EDbError(path + ": " + what, false);
    }
    sqlite3_busy_timeout(Db, 10000);
    sqlite3_extended_result_codes(Db, 1);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
  }
  ~TSqlite() override {
    // Statements are finalized first because sqlite3_close refuses to close a handle that still
    // has prepared statements.
    for (auto& [sql, stmt] : Statements) sqlite3_finalize(stmt);
    sqlite3_close(Db);
  }
  TDialect Dialect() const override { return TDialect::Sqlite; }
  bool Healthy() override { return true; }

  void Exec(const std::string& sql) override {
    char* message = nullptr;
    const int rc = sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      const std::string what = message ? message : sqlite3_errstr(rc);
      sqlite3_free(message);
      throw EDbError("SQLite: " + what, IsBusy(rc));
    }
  }

  std::vector<TRow> Query(const std::string& sql, const std::vector<TValue>& params) override {
    sqlite3_stmt* stmt = Prepare(sql);
    // A cached statement still carries the state and values of its last run, which may have ended
    // in an exception. Resetting it first matters, since SQLite refuses to bind to a statement in
    // mid-run.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (size_t i = 0; i < params.size(); ++i) {
      std::string name(1, '$');
      name += std::to_string(i + 1);
      // SQLite treats $1 as a name and numbers parameters by first appearance, so $2 written
      // before $1 gets index 1. Looking the index up by name keeps params[i] tied to $(i + 1), and
      // a name used twice needs only one binding.
      const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
      if (index == 0) throw EDbError("SQLite: the statement has no parameter " + name, false);
      int rc = SQLITE_OK;
      const TValue& v = params[i];
      if (std::holds_alternative<std::nullptr_t>(v)) rc = sqlite3_bind_null(stmt, index);
      else if (auto n = std::get_if<int64_t>(&v)) rc = sqlite3_bind_int64(stmt, index, *n);
      else if (auto s = std::get_if<std::string>(&v))
        rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      else {
        const std::string& bytes = std::get<TBlob>(v).Bytes;
        rc = sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) throw EDbError(std::string("SQLite: ") + sqlite3_errmsg(Db), false);
    }
    std::vector<TRow> rows;
    while (true) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        const std::string what = sqlite3_errmsg(Db);
        sqlite3_reset(stmt);
        throw EDbError("SQLite: " + what, IsBusy(rc));
      }
      TRow row;
      const int columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.emplace_back(std::nullopt);
          continue;
        }
        // The type is read before the value is fetched as text, because that fetch may convert the
        // column. The byte count is asked for afterwards, so that it matches the converted form.
        const void* data = sqlite3_column_type(stmt, c) == SQLITE_BLOB
                               ? sqlite3_column_blob(stmt, c)
                               : static_cast<const void*>(sqlite3_column_text(stmt, c));
        const int size = sqlite3_column_bytes(stmt, c);
        row.emplace_back(std::string(static_cast<const char*>(data), size_t(size)));
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    return rows;
  }

 private:
  // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
  // 517 & 0xFF is 5, SQLITE_BUSY.
  static bool IsBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }
  sqlite3_stmt* Prepare(const std::string& sql) {
    const auto it = Statements.find(sql);
    if (it != Statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(Db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
      throw EDbError(std::string("SQLite: ") + sqlite3_errmsg(Db), false);
    Statements.emplace(sql, stmt);
    return stmt;
  }

  sqlite3* Db = nullptr;
  std::map<std::string, sqlite3_stmt*> Statements;
};

}  // namespace

std::unique_ptr<TDbConnection> OpenSqlite(const std::string& path) { return std::make_unique<TSqlite>(path); }

std::unique_ptr<TDbConnection> OpenDatabase(const std::string& target) {
  // rfind with position 0 can match only at the start, so it works as a prefix test.
  if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
    return OpenPostgres(target);
  return OpenSqlite(target);
}

}  // namespace server
