// The score server's database: SQLite (one file, the default) or PostgreSQL (for more than one
// machine), behind one narrow interface. Every statement with values is a prepared statement with
// numbered parameters ($1, $2, ...); no value is ever spliced into the text of a statement.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace server {

// A value bound to a parameter. TBlob is bytes (the replay file); a string is text.
struct TBlob {
  std::string Bytes;
};
using TValue = std::variant<std::nullptr_t, int64_t, std::string, TBlob>;

// One row of a result: every column as text (bytes for a blob), nullopt for NULL.
using TRow = std::vector<std::optional<std::string>>;

// A failed statement or a lost connection. Transient: worth trying again on a fresh connection
// (the database restarted, SQLite was busy for longer than its timeout).
class EDbError : public std::runtime_error {
 public:
  EDbError(const std::string& what, bool transient) : std::runtime_error(what), Transient(transient) {}
  bool Transient;
};

enum class TDialect { Sqlite, Postgres };

class TDbConnection {
 public:
  virtual ~TDbConnection() = default;
  virtual TDialect Dialect() const = 0;
  // A statement without parameters (the migrations' DDL; BEGIN and COMMIT).
  virtual void Exec(const std::string& sql) = 0;
  // A prepared statement (kept for the connection's life) run with PARAMS; its rows.
  virtual std::vector<TRow> Query(const std::string& sql, const std::vector<TValue>& params) = 0;
  // True when the connection is still worth using.
  virtual bool Healthy() = 0;
  // BEGIN that takes the write lock at once (SQLite's BEGIN IMMEDIATE; PostgreSQL's BEGIN).
  void BeginWrite() { Exec(Dialect() == TDialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN"); }
};

// Opens a connection to TARGET: "postgresql://..." or "postgres://..." (libpq's URI, host may be
// a socket folder) for PostgreSQL, anything else is the path of a SQLite file.
std::unique_ptr<TDbConnection> OpenDatabase(const std::string& target);
std::unique_ptr<TDbConnection> OpenSqlite(const std::string& path);
std::unique_ptr<TDbConnection> OpenPostgres(const std::string& uri);

// Runs WORK inside a write transaction: commits when it returns, rolls back when it throws.
template <typename F>
auto InTransaction(TDbConnection& db, F&& work) {
  db.BeginWrite();
  try {
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      db.Exec("COMMIT");
    } else {
      auto result = work();
      db.Exec("COMMIT");
      return result;
    }
  } catch (...) {
    try {
      db.Exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
}

}  // namespace server
