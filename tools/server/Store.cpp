/*
 * Keeps submitted runs, their verification queue and the boards in one database. Submit stores a
 * run as queued, Claim leases it to a worker, and then Decide settles it or Release puts it back
 * for later. Verified runs also get rows in games, which Categories and Board read. Each operation
 * goes through With, which borrows a connection from the pool guarded by Lock and repeats the work
 * after a transient failure. Migrate has to run before the other queries, as it creates their
 * tables.
 */
#include "server/Store.h"

#include <chrono>
#include <thread>

namespace server {
namespace {

// The migrations, in order: version N is Migrations[N - 1]. The two dialects differ only in the
// names of two types; a new migration goes at the end and is never changed once released.
struct TMigration {
  const char* Sql;
};
// @ID and @BLOB are marks that ForDialect replaces before the text is run. The sha256 column is
// UNIQUE because Submit relies on that conflict to recognise a replay it already has. A new row
// starts with lease_until 0, so it can be claimed at once.
const TMigration Migrations[] = {
    {"CREATE TABLE runs ("
     " id @ID,"
     " sha256 TEXT NOT NULL UNIQUE,"
     " name TEXT NOT NULL,"
     " address TEXT NOT NULL,"
     " submitted BIGINT NOT NULL,"
     " size BIGINT NOT NULL,"
     " replay @BLOB NOT NULL,"
     " state TEXT NOT NULL DEFAULT 'queued',"
     " lease_owner TEXT,"
     " lease_until BIGINT NOT NULL DEFAULT 0,"
     " attempts INTEGER NOT NULL DEFAULT 0,"
     " reason TEXT,"
     " facts TEXT,"
     " decided BIGINT);"
     "CREATE INDEX runs_queue ON runs (state, lease_until, id);"
     "CREATE TABLE games ("
     " run_id BIGINT NOT NULL REFERENCES runs (id),"
     " game INTEGER NOT NULL,"
     " category TEXT NOT NULL,"
     " score BIGINT NOT NULL,"
     " level INTEGER NOT NULL,"
     " PRIMARY KEY (run_id, game));"
     "CREATE INDEX games_board ON games (category, score DESC, run_id);"},
};
constexpr int LatestVersion = int(std::size(Migrations));

std::string ForDialect(std::string sql, TDialect dialect) {
  auto put = [&](const std::string& mark, const std::string& with) {
    // Searching from the start after each replacement ends because neither replacement text
    // contains its own mark.
    for (size_t at; (at = sql.find(mark)) != std::string::npos;) sql.replace(at, mark.size(), with);
  };
  put("@ID", dialect == TDialect::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                                         : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
  put("@BLOB", dialect == TDialect::Sqlite ? "BLOB" : "BYTEA");
  return sql;
}

// NULL becomes 0, which is how MAX(version) over an empty table reads as version 0.
int64_t Int(const std::optional<std::string>& v) { return v ? std::stoll(*v) : 0; }
std::string Str(const std::optional<std::string>& v) { return v ? *v : std::string(); }

}  // namespace

TStore::TStore(std::string target, double retrySeconds)
    : Target(std::move(target)), RetrySeconds(retrySeconds) {}

std::unique_ptr<TDbConnection> TStore::Take() {
  {
    std::lock_guard<std::mutex> hold(Lock);
    if (!Idle.empty()) {
      auto db = std::move(Idle.back());
      Idle.pop_back();
      return db;
    }
  }
  // Opening happens outside the lock, so a slow connect does not hold up threads that take or give
  // back other connections.
  return OpenDatabase(Target);
}

void TStore::Give(std::unique_ptr<TDbConnection> db) {
  std::lock_guard<std::mutex> hold(Lock);
  // Beyond 64 idle connections the one handed in is not kept, and it closes when DB goes out of
  // scope.
  if (Idle.size() < 64) Idle.push_back(std::move(db));
}

// Runs WORK on a pooled connection; a transient failure drops that connection and tries again on
// a fresh one, waiting a little longer each time, until RetrySeconds have passed.
template <typename F>
auto TStore::With(F&& work) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(RetrySeconds);
  auto pause = std::chrono::milliseconds(50);
  while (true) {
    std::unique_ptr<TDbConnection> db;
    try {
      // Take is inside the try, so a failure to connect is retried like a failed statement. WORK
      // can therefore run more than once and must be fit for repeating.
      db = Take();
      if constexpr (std::is_void_v<decltype(work(*db))>) {
        work(*db);
        Give(std::move(db));
        return;
      } else {
        auto result = work(*db);
        Give(std::move(db));
        return result;
      }
    } catch (const EDbError& e) {
      // Gives up when the next pause would end after the deadline, and the caller gets the last
      // error. With 1 second and instant failures the pauses are 50, 100, 200 and 400 ms; after
      // these 750 ms the next 800 would overrun.
      if (!e.Transient || std::chrono::steady_clock::now() + pause > deadline) throw;
      // A busy SQLite file says nothing against the handle, so it goes back to the pool with its
      // prepared statements. A PostgreSQL connection is closed when DB leaves scope. DB is null if
      // Take itself threw.
      if (db && db->Healthy() && db->Dialect() == TDialect::Sqlite) Give(std::move(db));
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(1000));
  }
}

TDialect TStore::Dialect() {
  return With([](TDbConnection& db) { return db.Dialect(); });
}

void TStore::Migrate() {
  With([](TDbConnection& db) {
    // Tables and version rows are committed together, so a migration that fails halfway leaves the
    // old schema and the old version number.
    InTransaction(db, [&] {
      if (db.Dialect() == TDialect::Postgres) {
        // Two servers starting at once migrate one after the other.
        db.Query("SELECT pg_advisory_xact_lock(3317)", {});
      }
      db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
      const auto rows = db.Query("SELECT MAX(version) FROM schema_version", {});
      const int have = rows.empty() ? 0 : int(Int(rows[0][0]));
      // The error is not transient, so With passes it on at once, and the rollback leaves the
      // newer database as it was.
      if (have > LatestVersion)
        throw EDbError("the database's schema is version " + std::to_string(have) +
                           ", newer than this server's " + std::to_string(LatestVersion),
                       false);
      // Starts after the version found: with 0 it runs Migrations[0] and records 1, and with
      // LatestVersion it does nothing.
      for (int v = have + 1; v <= LatestVersion; ++v) {
        // Exec is needed here because a migration holds several statements, while a prepared
        // statement holds just one.
        db.Exec(ForDialect(Migrations[v - 1].Sql, db.Dialect()));
        db.Query("INSERT INTO schema_version (version) VALUES ($1)", {int64_t(v)});
      }
    });
  });
}

int TStore::SchemaVersion() {
  return With([](TDbConnection& db) {
    return int(Int(db.Query("SELECT MAX(version) FROM schema_version", {}).at(0).at(0)));
  });
}

TStore::TSubmitted TStore::Submit(const std::string& sha256, const std::string& name,
                                  const std::string& address, int64_t now, const std::string& replay) {
  return With([&](TDbConnection& db) {
    // One statement, committed on its own: the run is on disk when it returns.
    const auto made = db.Query(
        "INSERT INTO runs (sha256, name, address, submitted, size, replay) VALUES ($1, $2, $3, $4, $5, $6) "
        "ON CONFLICT (sha256) DO NOTHING RETURNING id",
        {sha256, name, address, now, int64_t(replay.size()), TBlob{replay}});
    // RETURNING yields a row only for a real insert. An empty result means the hash was already
    // there, so the existing run's id is returned with false, and its stored name and address stay
    // unchanged.
    if (!made.empty()) return TSubmitted{Int(made[0][0]), true};
    const auto had = db.Query("SELECT id FROM runs WHERE sha256 = $1", {sha256});
    // Marked transient so that With runs the insert again.
    if (had.empty()) throw EDbError("the run was neither stored nor found", true);
    return TSubmitted{Int(had[0][0]), false};
  });
}

std::optional<TRunInfo> TStore::Run(int64_t id) {
  return With([&](TDbConnection& db) -> std::optional<TRunInfo> {
    const auto rows = db.Query(
        "SELECT id, state, name, submitted, size, attempts, reason, facts FROM runs WHERE id = $1", {id});
    if (rows.empty()) return std::nullopt;
    const TRow& r = rows[0];
    // The fields follow the column order of the SELECT, so the two must be changed together. A
    // NULL reason or facts becomes an empty string.
    return TRunInfo{Int(r[0]), Str(r[1]), Str(r[2]), Int(r[3]), Int(r[4]), Int(r[5]), Str(r[6]), Str(r[7])};
  });
}

std::optional<std::string> TStore::Replay(int64_t id) {
  return With([&](TDbConnection& db) -> std::optional<std::string> {
    const auto rows = db.Query("SELECT replay FROM runs WHERE id = $1", {id});
    if (rows.empty()) return std::nullopt;
    return Str(rows[0][0]);
  });
}

// Hands out the queued run with the lowest id whose lease has run out or already belongs to OWNER.
// The limit is inclusive: a lease until 100 can be taken over at now = 100. The new owner replaces
// the old one, which makes later Decide and Release calls by the old owner match no row.
std::optional<TClaim> TStore::Claim(const std::string& owner, int64_t now, int64_t leaseUntil) {
  return With([&](TDbConnection& db) -> std::optional<TClaim> {
    // A run already leased to this worker is one whose claim it never heard of (the connection
    // broke after the commit): a worker holds one run at a time, so it takes that one again.
    // PostgreSQL: the row is locked by the sub-select and rows other workers hold are skipped.
    // SQLite: BEGIN IMMEDIATE takes the database's one write lock first, so two workers never
    // see the same queued run.
    const std::string sql = std::string(
                                "UPDATE runs SET lease_owner = $1, lease_until = $2, attempts = attempts + 1 "
                                "WHERE id = (SELECT id FROM runs WHERE state = 'queued' AND (lease_until <= "
                                "$3 OR lease_owner = $1) "
                                "ORDER BY id LIMIT 1") +
                            (db.Dialect() == TDialect::Postgres ? " FOR UPDATE SKIP LOCKED" : "") +
                            ") RETURNING id, replay, attempts";
    const auto rows = InTransaction(db, [&] { return db.Query(sql, {owner, leaseUntil, now}); });
    if (rows.empty()) return std::nullopt;
    // RETURNING gives values after the update, so the attempts count includes this claim: 1 for
    // the first.
    return TClaim{Int(rows[0][0]), Str(rows[0][1]), Int(rows[0][2])};
  });
}

// Settles a run only while it is queued and leased to OWNER; otherwise it changes nothing and
// returns false. The lease's end time is not compared, so a late worker can still decide if nobody
// else has claimed the run.
bool TStore::Decide(int64_t id, const std::string& owner, bool verified, const std::string& reason,
                    const std::string& facts, int64_t now, const std::vector<TGame>& games) {
  return With([&](TDbConnection& db) {
    return InTransaction(db, [&] {
      const auto rows = db.Query(
          "UPDATE runs SET state = $1, reason = $2, facts = $3, decided = $4, lease_owner = NULL "
          "WHERE id = $5 AND state = 'queued' AND lease_owner = $6 RETURNING id",
          {std::string(verified ? "verified" : "rejected"), reason.empty() ? TValue(nullptr) : TValue(reason),
           facts.empty() ? TValue(nullptr) : TValue(facts), now, id, owner});
      if (rows.empty()) return false;
      if (verified) {
        // Inserted in the same transaction as the state change. Board does not filter on state, so
        // it depends on games holding rows of verified runs only.
        for (const TGame& g : games)
          db.Query("INSERT INTO games (run_id, game, category, score, level) VALUES ($1, $2, $3, $4, $5)",
                   {id, g.Index, g.Category, g.Score, g.Level});
      }
      return true;
    });
  });
}

// Gives the run back without deciding it. It stays queued, and because Claim compares lease_until
// with the time, other workers leave it alone until retryAt. The attempts count is kept. If OWNER
// no longer holds the lease, no row matches and nothing happens.
void TStore::Release(int64_t id, const std::string& owner, int64_t retryAt, const std::string& reason) {
  With([&](TDbConnection& db) {
    db.Query(
        "UPDATE runs SET lease_owner = NULL, lease_until = $1, reason = $2 "
        "WHERE id = $3 AND state = 'queued' AND lease_owner = $4 RETURNING id",
        {retryAt, reason, id, owner});
  });
}

std::vector<std::string> TStore::Categories() {
  return With([](TDbConnection& db) {
    std::vector<std::string> out;
    for (const TRow& r : db.Query("SELECT DISTINCT category FROM games ORDER BY category", {}))
      out.push_back(Str(r[0]));
    return out;
  });
}

// Equal scores are ordered by earlier submission, then by run id and game number, so the order is
// the same on each call. One run can appear several times, once for each of its games in the
// category.
std::vector<TBoardEntry> TStore::Board(const std::string& category, int64_t limit) {
  return With([&](TDbConnection& db) {
    std::vector<TBoardEntry> out;
    const auto rows = db.Query(
        "SELECT g.category, r.name, g.score, g.level, r.submitted, r.id, g.game FROM games g "
        "JOIN runs r ON r.id = g.run_id WHERE g.category = $1 "
        "ORDER BY g.score DESC, r.submitted, r.id, g.game LIMIT $2",
        {category, limit});
    for (const TRow& r : rows)
      out.push_back({Str(r[0]), Str(r[1]), Int(r[2]), Int(r[3]), Int(r[4]), Int(r[5]), Int(r[6])});
    return out;
  });
}

std::vector<std::pair<std::string, int64_t>> TStore::Counts() {
  return With([](TDbConnection& db) {
    // GROUP BY returns no row for a state without runs, so the zeros are set beforehand. This also
    // fixes the order of the result, and a state not listed here would be left out.
    std::vector<std::pair<std::string, int64_t>> out{{"queued", 0}, {"verified", 0}, {"rejected", 0}};
    for (const TRow& r : db.Query("SELECT state, COUNT(*) FROM runs GROUP BY state", {}))
      for (auto& [state, n] : out)
        if (state == Str(r[0])) n = Int(r[1]);
    return out;
  });
}

}  // namespace server
