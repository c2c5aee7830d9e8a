// The runs, their verdicts and the boards, on either database. The schema is made and moved on
// by the server itself (numbered migrations, each applied once, in one transaction with its number).
// Connections are pooled; a transient failure (the database restarted) is tried again on a fresh
// connection for up to RetrySeconds.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/Db.h"

namespace server {

struct TRunInfo {
  int64_t Id = 0;
  std::string State;  // "queued" | "verified" | "rejected"
  std::string Name;
  int64_t Submitted = 0;  // seconds since 1970
  int64_t Size = 0;
  int64_t Attempts = 0;  // how many times a worker took it
  std::string Reason;    // when rejected
  std::string Facts;     // the verifier's JSON object, when decided
};

struct TClaim {
  int64_t Id = 0;
  std::string Replay;
  int64_t Attempts = 0;  // this one included
};

struct TGame {
  int64_t Index = 0;
  std::string Category;
  int64_t Score = 0;
  int64_t Level = 0;
};

struct TBoardEntry {
  std::string Category;
  std::string Name;
  int64_t Score = 0;
  int64_t Level = 0;
  int64_t Date = 0;
  int64_t RunId = 0;
  int64_t Game = 0;
};

class TStore {
 public:
  explicit TStore(std::string target, double retrySeconds = 30);
  // Makes the schema or moves it on to this program's version; refuses a newer one.
  void Migrate();
  int SchemaVersion();
  TDialect Dialect();

  // Stores a run (committed before it returns). The same bytes again are the same run: its id,
  // with Created false.
  struct TSubmitted {
    int64_t Id;
    bool Created;
  };
  TSubmitted Submit(const std::string& sha256, const std::string& name, const std::string& address,
                    int64_t now, const std::string& replay);
  std::optional<TRunInfo> Run(int64_t id);
  std::optional<std::string> Replay(int64_t id);

  // Takes the oldest queued run whose lease has ended (or that OWNER holds already), leased to
  // OWNER until LEASEUNTIL.
  std::optional<TClaim> Claim(const std::string& owner, int64_t now, int64_t leaseUntil);
  // Writes the verdict of a run OWNER holds; false when it no longer does (its lease ended and
  // another took the run) or the run is decided already: a verdict is written once.
  bool Decide(int64_t id, const std::string& owner, bool verified, const std::string& reason,
              const std::string& facts, int64_t now, const std::vector<TGame>& games);
  // Gives a run back to the queue, to be tried again after RETRYAT (the verifier itself failed).
  void Release(int64_t id, const std::string& owner, int64_t retryAt, const std::string& reason);

  std::vector<std::string> Categories();
  std::vector<TBoardEntry> Board(const std::string& category, int64_t limit);
  // How many runs are in each state: queued, verified, rejected.
  std::vector<std::pair<std::string, int64_t>> Counts();

 private:
  template <typename F>
  auto With(F&& work);
  std::unique_ptr<TDbConnection> Take();
  void Give(std::unique_ptr<TDbConnection> db);

  std::string Target;
  double RetrySeconds;
  std::mutex Lock;
  std::vector<std::unique_ptr<TDbConnection>> Idle;
};

}  // namespace server
