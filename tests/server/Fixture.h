// What the score server's tests share: a fresh folder the server's user can write, the server
// itself as a child process on a free port, a private PostgreSQL cluster, and HTTP helpers.
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

namespace servertest {

// A fresh folder under the build, given to the unprivileged user when the tests run as root.
class TFolder {
 public:
  TFolder();
  ~TFolder();
  const std::string& Path() const { return Path_; }
  std::string operator/(const std::string& name) const { return Path_ + "/" + name; }

 private:
  std::string Path_;
};

// The user the server and the cluster run as: "nobody" as root, else none (the current one).
bool Root();
void GiveToServerUser(const std::string& path);

// zolbarix-server started with ARGS (--port 0 and, as root, --user nobody are added); waits for
// its "listening" line (or, for --role worker, its first line).
class TServer {
 public:
  explicit TServer(std::vector<std::string> args);
  ~TServer();
  int Port() const { return Port_; }
  int Pid() const { return Pid_; }
  httplib::Client Client() const;
  void Kill(int signal);  // and waits for it
  bool Running() const { return Pid_ > 0; }

 private:
  int Pid_ = -1;
  int Port_ = 0;
};

// A PostgreSQL cluster of the tests' own: a data folder under the build, a socket folder, no TCP.
// Started once per test program; Skip() says why it could not be (then the tests skip).
class TCluster {
 public:
  static TCluster& Get();
  bool Available() const { return Error.empty(); }
  const std::string& Skip() const { return Error; }
  // The URI of a fresh database of its own.
  std::string FreshDatabase();
  void Stop();
  bool Start();

 private:
  TCluster();
  ~TCluster();  // stops the cluster and removes its folders
  std::string Error, Data, Socket;
  int Databases = 0;
  bool Started = false;
};

// The database of a case on BACKEND ("sqlite": a file in FOLDER; "postgres": a fresh database
// of the tests' cluster) into TARGET; false, with SKIP saying why, when there is none here.
bool PickDatabase(const std::string& backend, const TFolder& folder, std::string& target, std::string& skip);

// The bytes of a file.
std::string ReadFile(const std::string& path);
// A golden replay of the project.
std::string GoldenReplay(const std::string& name);
// Whether the game prints verdicts (zolbarix --inspect); when not, WHY says so.
bool GameInspects(std::string& why);

// Posts REPLAY as NAME; the response (null when the connection failed).
httplib::Result Submit(httplib::Client& client, const std::string& replay, const std::string& name);
// Polls GET /api/runs/ID until it is no longer queued (or SECONDS pass); its JSON text.
std::string AwaitVerdict(httplib::Client& client, int64_t id, double seconds = 60);

}  // namespace servertest
