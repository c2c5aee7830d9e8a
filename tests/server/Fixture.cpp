/*
 * Runs the score server and PostgreSQL as real processes, so the tests meet them over HTTP and a
 * Unix socket. When the tests run as root, folders go to "nobody" before a process running as that
 * user needs them, since it could not write there otherwise. A test usually makes a folder, lets
 * PickDatabase turn it or the shared cluster into a database target, starts a TServer, then talks
 * to it through Submit and AwaitVerdict. Destructors stop the processes and delete the folders.
 */
#include "Fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/HttpClient.h"
#include "formats/Json.h"
#include "server/Db.h"

namespace servertest {
namespace fs = std::filesystem;

bool Root() { return geteuid() == 0; }

void GiveToServerUser(const std::string& path) {
  if (!Root()) return;
  const passwd* pw = getpwnam("nobody");
  if (pw && chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0) ADD_FAILURE() << "chown " << path;
}

TFolder::TFolder() {
  fs::create_directories(ZX_SERVER_TEST_TMP);
  std::string pattern = std::string(ZX_SERVER_TEST_TMP) + "/t-XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, so afterwards pattern holds the name of the
  // folder made, with mode 0700.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  Path_ = pattern;
  chmod(Path_.c_str(), 0755);
  GiveToServerUser(Path_);
}
TFolder::~TFolder() {
  std::error_code ignored;
  fs::remove_all(Path_, ignored);
}

TServer::TServer(std::vector<std::string> args) {
  args.insert(args.begin(), ZX_SERVER_PROGRAM);
  const bool worker = std::find(args.begin(), args.end(), "worker") != args.end();
  if (!worker && std::find(args.begin(), args.end(), "--port") == args.end()) {
    args.push_back("--port");
    args.push_back("0");
  }
  if (Root()) {
    args.push_back("--user");
    args.push_back("nobody");
  }
  int out[2];
  // Both ends close on exec, but the copy dup2 puts on descriptor 1 does not, so the server holds
  // the pipe only as its standard output.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // These pointers reach into args, so args must not change from here until execv.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Pid_ = fork();
  if (Pid_ == 0) {
    dup2(out[1], 1);
    execv(argv[0], argv.data());
    // _exit leaves out the exit handlers and buffered output the child inherited from the test
    // program.
    _exit(127);
  }
  // With the parent's write end still open, read would never report the end of the output if the
  // server died early.
  close(out[1]);
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // Waiting in steps of 200 ms lets the loop check its deadline even when the server prints
    // nothing.
    if (poll(&p, 1, 200) <= 0) continue;
    char c[256];
    const ssize_t n = read(out[0], c, sizeof c);
    if (n <= 0) break;
    line.append(c, size_t(n));
  }
  close(out[0]);
  // The port follows the last colon: for a line ending in ":40123", atoi reads 40123 and stops at
  // the newline.
  const size_t colon = line.rfind(':');
  if (!worker) {
    if (line.find("listening") == std::string::npos || colon == std::string::npos) {
      // A constructor that throws gets no destructor call, so the child has to be ended and reaped
      // here.
      Kill(SIGKILL);
      throw std::runtime_error("the server did not start: " + line);
    }
    Port_ = std::atoi(line.c_str() + colon + 1);
  }
}

TServer::~TServer() {
  if (Pid_ > 0) Kill(SIGTERM);
}

// Blocks until the child has ended. Setting Pid_ to -1 makes a second call, or the destructor
// after a test's own Kill, do nothing instead of signalling a process number that may have been
// reused.
void TServer::Kill(int signal) {
  if (Pid_ <= 0) return;
  kill(Pid_, signal);
  int status = 0;
  waitpid(Pid_, &status, 0);
  Pid_ = -1;
}

httplib::Client TServer::Client() const {
  httplib::Client c("127.0.0.1", Port_);
  c.set_read_timeout(30, 0);
  c.set_connection_timeout(10, 0);
  return c;
}

namespace {

// Returns 0 only when the command succeeded. The quotes keep an argument with spaces, such as the
// server options Start passes after -o, one word for the shell.
int Run(const std::vector<std::string>& command) {
  std::string line;
  for (const auto& c : command) line += "'" + c + "' ";
  return std::system((line + ">/dev/null 2>&1").c_str());
}
std::vector<std::string> AsServerUser(std::vector<std::string> command) {
  if (Root()) command.insert(command.begin(), {"runuser", "-u", "nobody", "--"});
  return command;
}
const std::string PgBin = "/usr/lib/postgresql/15/bin/";

}  // namespace

TCluster& TCluster::Get() {
  static TCluster cluster;
  return cluster;
}

TCluster::TCluster() {
  if (access((PgBin + "initdb").c_str(), X_OK) != 0) {
    Error = "PostgreSQL 15 is not installed (" + PgBin + "initdb)";
    return;
  }
  if (Root() && access("/usr/sbin/runuser", X_OK) != 0) {
    Error = "running as root without runuser: initdb refuses root";
    return;
  }
  // The process number keeps test programs running at the same time apart; a folder left under the
  // same number is removed first, as initdb refuses one that is not empty.
  Data = std::string(ZX_SERVER_TEST_TMP) + "/pg-" + std::to_string(getpid());
  Socket = Data + "-socket";
  std::error_code ignored;
  fs::remove_all(Data, ignored);
  fs::create_directories(Data);
  fs::create_directories(Socket);
  chmod(Data.c_str(), 0700);
  GiveToServerUser(Data);
  GiveToServerUser(Socket);
  if (Run(AsServerUser({PgBin + "initdb", "-D", Data, "-A", "trust", "-U", "zolbarix", "--no-sync"})) != 0) {
    Error = "initdb failed in " + Data;
    return;
  }
  if (!Start()) Error = "pg_ctl start failed (" + Data + "/log)";
}

TCluster::~TCluster() {
  Stop();
  std::error_code ignored;
  if (!Data.empty()) {
    fs::remove_all(Data, ignored);
    fs::remove_all(Socket, ignored);
  }
}

// Waits up to 60 seconds for the server to be ready. The data folder survives Stop, so this can be
// called again afterwards.
bool TCluster::Start() {
  Started =
      Run(AsServerUser({PgBin + "pg_ctl", "-D", Data, "-l", Data + "/log", "-w", "-t", "60", "-o",
                        "-k " + Socket + " -c listen_addresses='' -c max_connections=300", "start"})) == 0;
  return Started;
}

// An immediate stop skips the final checkpoint, so the next Start goes through crash recovery.
// Started keeps the destructor from stopping a cluster twice.
void TCluster::Stop() {
  if (!Data.empty() && Started)
    Run(AsServerUser({PgBin + "pg_ctl", "-D", Data, "-m", "immediate", "-w", "stop"}));
  Started = false;
}

std::string TCluster::FreshDatabase() {
  const std::string base = "postgresql:///postgres?host=" + Socket + "&user=zolbarix";
  // Process number and counter make the name unique, such as zx_4711_1 and then zx_4711_2.
  const std::string name = "zx_" + std::to_string(getpid()) + "_" + std::to_string(++Databases);
  server::OpenDatabase(base)->Exec("CREATE DATABASE " + name);
  return "postgresql:///" + name + "?host=" + Socket + "&user=zolbarix";
}

bool PickDatabase(const std::string& backend, const TFolder& folder, std::string& target, std::string& skip) {
  if (backend == "sqlite") {
    target = folder / "scores.db";
    return true;
  }
  if (!TCluster::Get().Available()) {
    skip = TCluster::Get().Skip();
    return false;
  }
  target = TCluster::Get().FreshDatabase();
  return true;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string GoldenReplay(const std::string& name) {
  return ReadFile(std::string(ZX_SOURCE_DIR) + "/tests/replay/" + name + ".zxr");
}

bool GameInspects(std::string& why) {
  const std::string help = std::string(ZX_GAME_PROGRAM) + " --help 2>/dev/null | grep -q -- --inspect";
  if (std::system(help.c_str()) == 0) return true;
  why = "the game has no --inspect yet: the verification cases wait for it";
  return false;
}

httplib::Result Submit(httplib::Client& client, const std::string& replay, const std::string& name) {
  return client.Post(("/api/runs?name=" + UrlQueryValue(name)).c_str(), replay, "application/octet-stream");
}

// Asks again every 100 ms, also after a failed connection or a status other than 200. On timeout
// it returns the last body received, which may still say "queued", or an empty string if there was
// none.
std::string AwaitVerdict(httplib::Client& client, int64_t id, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string last;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto r = client.Get(("/api/runs/" + std::to_string(id)).c_str());
    if (r && r->status == 200) {
      last = r->body;
      const auto j = json::ParseJson(last);
      if (j && (*j)["state"].Text() != "queued") return last;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return last;
}

}  // namespace servertest
