// PostgreSQL through libpq: each statement is prepared once per connection (PQprepare) and run
// with its values as parameters; the replay goes as binary, everything else as text.
#include <libpq-fe.h>

#include <map>

#include "server/Db.h"

namespace server {
namespace {

constexpr Oid ByteaOid = 17;

class TPostgres : public TDbConnection {
 public:
  explicit TPostgres(const std::string& uri) {
    Conn = PQconnectdb(uri.c_str());
    if (PQstatus(Conn) != CONNECTION_OK) {
      const std::string what = PQerrorMessage(Conn);
      PQfinish(Conn);
      Conn = nullptr;
      throw EDbError("PostgreSQL: " + Trim(what), true);
    }
    PQsetNoticeProcessor(
        Conn, [](void*, const char*) {}, nullptr);
  }
  ~TPostgres() override { PQfinish(Conn); }
  TDialect Dialect() const override { return TDialect::Postgres; }
  bool Healthy() override { return PQstatus(Conn) == CONNECTION_OK; }

  void Exec(const std::string& sql) override {
    PGresult* r = PQexec(Conn, sql.c_str());
    Check(r);
    PQclear(r);
  }

  std::vector<TRow> Query(const std::string& sql, const std::vector<TValue>& params) override {
    const std::string& name = Prepare(sql);
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      const TValue& v = params[i];
      if (std::holds_alternative<std::nullptr_t>(v)) {
        values[i] = nullptr;
        continue;
      }
      if (auto n = std::get_if<int64_t>(&v)) texts[i] = std::to_string(*n);
      else if (auto s = std::get_if<std::string>(&v)) texts[i] = *s;
      else {
        texts[i] = std::get<TBlob>(v).Bytes;
        formats[i] = 1;
      }
      values[i] = texts[i].data();
      lengths[i] = int(texts[i].size());
    }
    PGresult* r = PQexecPrepared(Conn, name.c_str(), int(params.size()), values.data(), lengths.data(),
                                 formats.data(), 0);
    Check(r);
    std::vector<TRow> rows;
    const int n = PQntuples(r), columns = PQnfields(r);
    for (int i = 0; i < n; ++i) {
      TRow row;
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(r, i, c)) {
          row.emplace_back(std::nullopt);
        } else if (PQftype(r, c) == ByteaOid) {
          size_t size = 0;
          unsigned char* bytes =
              PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r, i, c)), &size);
          row.emplace_back(std::string(reinterpret_cast<char*>(bytes), size));
          PQfreemem(bytes);
        } else {
          row.emplace_back(std::string(PQgetvalue(r, i, c), size_t(PQgetlength(r, i, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    PQclear(r);
    return rows;
  }

 private:
  static std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
  // Throws for a failed result (and frees it).
  void Check(PGresult* r) {
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    const std::string what = Trim(r ? PQresultErrorMessage(r) : PQerrorMessage(Conn));
    PQclear(r);
    // A lost connection, a shut-down server, a serialisation failure or a deadlock is worth
    // another try on a fresh connection. An error without a code is libpq's own: the server
    // closed the connection (libpq may not have marked the connection bad yet).
    const bool transient = PQstatus(Conn) != CONNECTION_OK || code.empty() || code.rfind("08", 0) == 0 ||
                           code.rfind("57P", 0) == 0 || code == "40001" || code == "40P01";
    throw EDbError("PostgreSQL: " + what, transient);
  }
  const std::string& Prepare(const std::string& sql) {
    const auto it = Prepared.find(sql);
    if (it != Prepared.end()) return it->second;
    const std::string name = "zx" + std::to_string(Prepared.size() + 1);
    PGresult* r = PQprepare(Conn, name.c_str(), sql.c_str(), 0, nullptr);
    Check(r);
    PQclear(r);
    return Prepared.emplace(sql, name).first->second;
  }

  PGconn* Conn = nullptr;
  std::map<std::string, std::string> Prepared;
};

}  // namespace

std::unique_ptr<TDbConnection> OpenPostgres(const std::string& uri) {
  return std::make_unique<TPostgres>(uri);
}

}  // namespace server
