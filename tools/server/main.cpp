// zolbarix-server: the score server. `zolbarix-server --db scores.db` serves the API and the page
// and verifies the runs in one process; --role web and --role worker split the two over as many
// processes and machines as wanted, sharing one PostgreSQL database.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "server/Store.h"
#include "server/Web.h"
#include "server/Worker.h"

namespace {

// The defaults in this text are written by hand. Those in TWebSettings and TWorkerSettings, and
// those of db, role, workers and maxCpu in main, have to change together with it.
const char* Usage =
    "Usage: zolbarix-server [OPTION]...\n"
    "The score server of Zolbarix: takes replays, plays each again in a child process with limits and\n"
    "ranks the verified games on boards.\n"
    "\n"
    "  --db TARGET          a SQLite file (default scores.db) or postgresql://... (libpq's URI)\n"
    "  --role ROLE          web, worker or both (default both)\n"
    "  --listen ADDRESS     the address to listen on (default 127.0.0.1)\n"
    "  --port N             the port (default 8080; 0 takes a free one, printed at the start)\n"
    "  --workers N          worker threads in this process (default 1)\n"
    "  --game PATH          the zolbarix program the verifier runs (default: beside this program)\n"
    "  --archive PATH       its ZOLBA_PC.WAD (default: beside the game)\n"
    "  --web-root DIR       the browser build's files, served under /play/ for the watch links\n"
    "  --work-dir DIR       where each job's private folder is made (default $TMPDIR or /tmp)\n"
    "  --max-body BYTES     the largest replay taken (default 4194304; larger: 413)\n"
    "  --rate N             submissions a minute from one address (default 30; more: 429; 0: no limit)\n"
    "  --timeout SECONDS    a connection that sends or takes nothing for this long is closed (default 5)\n"
    "  --max-connections N  connections served at once (default 2000; more wait)\n"
    "  --cpu-base SECONDS   processor time every run may take (default 2)\n"
    "  --cpu-per-hour SECONDS  and more per hour of play its file can hold (default 10)\n"
    "  --max-cpu SECONDS    the most processor time any run may take (default 120)\n"
    "  --memory MIB         the verifier's address space (default 512; 0: no limit)\n"
    "  --lease SECONDS      how long a worker holds a run (default 300; more than 2 max-cpu + 5)\n"
    "  --attempts N         tries before a run the verifier keeps failing on is rejected (default 3)\n"
    "  --user NAME          the user to run as when started as root (required then)\n"
    "  --help, --version\n"
    "\n"
    "Names are 1 to 16 printable ASCII characters (space to ~), not beginning or ending with a space.\n"
    "docs/server.md describes the API, the roles and how to run it on one machine or several.\n";

#ifndef ZOLBARIX_INSTALLED_GAME
// Both paths are relative to the folder of this program. Only the first macro is tested, so a
// build that defines it must define the archive's too.
#define ZOLBARIX_INSTALLED_GAME "../libexec/zolbarix/zolbarix"
#define ZOLBARIX_INSTALLED_ARCHIVE "../share/zolbarix/data/ZOLBA_PC.WAD"
#endif
const char* const InstalledGame = ZOLBARIX_INSTALLED_GAME;
const char* const InstalledArchive = ZOLBARIX_INSTALLED_ARCHIVE;

// Set once by the stopper thread in main and read by each worker between runs and while it waits.
std::atomic<bool> Stopping{false};

// Gives "/usr/bin" for a program at /usr/bin/zolbarix-server. readlink writes no terminating zero,
// so the string is built from the returned length; when the link can't be read the result is the
// current folder.
std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, size_t(n));
  return p.substr(0, p.rfind('/'));
}

// Takes plain digits only, so "-1", "+5" and "5s" are refused. Eighteen digits always fit a long
// long, which keeps std::stoll from throwing. OUT is written even when the value is then found out
// of range.
bool Number(const std::string& text, long long min, long long max, long long& out) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  out = std::stoll(text);
  return out >= min && out <= max;
}

// Status 2, the default, is for a command line that can't be used; callers pass 1 when the system,
// the database or a file is what failed.
[[noreturn]] void Fail(const std::string& what, int status = 2) {
  std::fprintf(stderr, "zolbarix-server: %s\n", what.c_str());
  std::exit(status);
}

// Does nothing unless started as root, so --user has no effect for an ordinary user. The order
// matters: once setuid has given up root, the process may no longer change its groups, so the
// extra groups and the group ID go first.
void DropPrivileges(const std::string& user) {
  if (geteuid() != 0) return;
  if (user.empty()) Fail("refusing to run as root: give --user NAME to run as that user");
  const passwd* pw = getpwnam(user.c_str());
  if (!pw) Fail("no such user: " + user);
  if (pw->pw_uid == 0) Fail("--user must name an unprivileged user");
  if (setgroups(0, nullptr) != 0 || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0)
    Fail("cannot become " + user + ": " + std::strerror(errno), 1);
}

}  // namespace

int main(int argc, char** argv) {
  server::TWebSettings web;
  server::TWorkerSettings work;
  std::string db = "scores.db", role = "both", user;
  long long workers = 1, maxCpu = 120;
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR counts only when it is an absolute path; a --work-dir given later replaces either
  // choice.
  work.Verifier.WorkRoot = tmp && *tmp == '/' ? tmp : "/tmp";
  std::map<std::string, std::string> given;
  // Options are collected first and applied afterwards, so a repeated option keeps its last value.
  // --help and --version act as soon as they are reached, before the values of earlier options are
  // checked.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("zolbarix-server %s\n", ZOLBARIX_VERSION);
      return 0;
    }
    if (a.rfind("--", 0) != 0 || i + 1 >= argc) Fail("unknown or incomplete option: " + a + " (see --help)");
    given[a] = argv[++i];
  }
  long long n = 0;
  for (const auto& [option, value] : given) {
    auto number = [&](long long min, long long max) {
      if (!Number(value, min, max, n))
        Fail(option + " takes a number from " + std::to_string(min) + " to " + std::to_string(max));
      return n;
    };
    if (option == "--db") db = value;
    else if (option == "--role") role = value;
    else if (option == "--listen") web.Listen = value;
    else if (option == "--port") web.Port = int(number(0, 65535));
    else if (option == "--workers") workers = number(1, 256);
    else if (option == "--game") work.Verifier.Program = value;
    else if (option == "--archive") work.Verifier.Archive = value;
    else if (option == "--web-root") web.WebRoot = value;
    else if (option == "--work-dir") work.Verifier.WorkRoot = value;
    else if (option == "--max-body") web.MaxBody = size_t(number(17, 1ll << 30));
    else if (option == "--rate") web.SubmitsPerMinute = int(number(0, 1000000));
    else if (option == "--timeout") web.TimeoutSeconds = int(number(1, 3600));
    else if (option == "--max-connections") web.MaxConnections = size_t(number(1, 100000));
    else if (option == "--cpu-base") work.Verifier.CpuBaseSeconds = double(number(1, 3600));
    else if (option == "--cpu-per-hour") work.Verifier.CpuPerHour = double(number(0, 3600));
    else if (option == "--max-cpu") maxCpu = number(1, 86400);
    else if (option == "--memory") work.Verifier.MemoryBytes = uint64_t(number(0, 1 << 20)) << 20;
    else if (option == "--lease") work.LeaseSeconds = int(number(1, 86400 * 7));
    else if (option == "--attempts") work.MaxAttempts = int(number(1, 100));
    else if (option == "--user") user = value;
    else Fail("unknown option: " + option + " (see --help)");
  }
  if (role != "web" && role != "worker" && role != "both") Fail("--role is web, worker or both");
  // Tested after the loop because it joins two options. The defaults pass, as 300 is more than 2 *
  // 120 + 5 = 245; --max-cpu 150 needs more than 305 seconds and so a longer --lease as well.
  if (work.LeaseSeconds <= 2 * maxCpu + 5)
    Fail("--lease must be longer than twice --max-cpu and 5 s (a run's longest wait)");
  work.Verifier.MaxCpuSeconds = double(maxCpu);
  // The game beside this program (the build's run folder), else where an install puts it; the
  // archive beside a game given, else the installed one.
  const std::string here = ProgramFolder();
  const bool beside = access((here + "/zolbarix").c_str(), X_OK) == 0;
  if (work.Verifier.Program.empty())
    work.Verifier.Program = beside ? here + "/zolbarix" : here + "/" + InstalledGame;
  // With --game /opt/z/zolbarix the archive is /opt/z/ZOLBA_PC.WAD. For a game given without a
  // slash, rfind returns npos, adding 1 makes it 0, and the archive is looked for in the current
  // folder.
  if (work.Verifier.Archive.empty())
    work.Verifier.Archive =
        given.count("--game") || beside
            ? work.Verifier.Program.substr(0, work.Verifier.Program.rfind('/') + 1) + "ZOLBA_PC.WAD"
            : here + "/" + InstalledArchive;
  const bool serving = role != "worker", verifying = role != "web";

  // Signals go to one thread, which stops everything; the rest never see them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  // Has to come before the threads below are started: they inherit this mask, so a signal stays
  // pending until the stopper's sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the other side has closed then returns an error instead of ending the
  // whole process.
  signal(SIGPIPE, SIG_IGN);
  // Every connection is a file: take as many as the system lets this process have.
  rlimit files{};
  // Raises the soft limit to the hard one, which needs no privileges. If either call fails the
  // server goes on with the limit it had.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // The store and wake are declared before the web server and the threads, which keep references
  // to them, and so are destroyed after them.
  server::TStore store(db);
  server::TWakeUp wake;
  std::unique_ptr<server::TWebServer> http;
  if (serving) {
    http = std::make_unique<server::TWebServer>(web, store, [&wake] { wake.Poke(); });
    // Bound before privileges are dropped, since a port below 1024 normally needs root.
    const int port = http->Bind();
    if (port <= 0) Fail("cannot listen on " + web.Listen + ":" + std::to_string(web.Port), 1);
    // With --port 0 this is the port the system chose, and the one printed below.
    web.Port = port;
  }
  DropPrivileges(user);
  try {
    store.Migrate();
  } catch (const std::exception& e) {
    Fail(db + ": " + e.what(), 1);
  }
  if (verifying) {
    // access judges by the real user ID, which setuid has changed by now, so this asks whether the
    // user the verifier runs as can reach the files.
    if (access(work.Verifier.Program.c_str(), X_OK) != 0)
      Fail("the game is not there: " + work.Verifier.Program, 1);
    if (access(work.Verifier.Archive.c_str(), R_OK) != 0)
      Fail("the archive is not there: " + work.Verifier.Archive, 1);
    std::string how;
    server::NetworkIsolation(how);
    std::fprintf(stderr, "zolbarix-server: the verifier runs %s in %s\n", work.Verifier.Program.c_str(),
                 how.c_str());
  }

  std::vector<std::thread> threads;
  char host[256] = "";
  // One byte less than the zeroed array, so even a cut-off name stays terminated.
  gethostname(host, sizeof host - 1);
  if (verifying)
    for (long long w = 0; w < workers; ++w) {
      // Host, process and index, such as "alpha:4120:0", keep the workers of several machines on
      // one database apart.
      const std::string owner = std::string(host) + ":" + std::to_string(getpid()) + ":" + std::to_string(w);
      // The owner is copied because it ends with each turn of the loop; what is captured by
      // reference lives until the joins at the end of main.
      threads.emplace_back([&, owner] { server::RunWorker(work, store, owner, wake, Stopping); });
    }
  std::thread stopper([&] {
    int which = 0;
    sigwait(&signals, &which);
    // Set before the poke, so that a worker woken by it finds the flag already true and leaves its
    // loop.
    Stopping = true;
    wake.Poke();
    if (http) http->Stop();
  });
  if (http) {
    std::printf("zolbarix-server: listening on http://%s:%d\n", web.Listen.c_str(), web.Port);
    // Output to a pipe or a file is buffered, and Serve blocks, so without the flush a script
    // waiting for the port would not see it.
    std::fflush(stdout);
    http->Serve();
  } else {
    std::printf("zolbarix-server: verifying runs of %s\n", db.c_str());
    std::fflush(stdout);
  }
  // A worker looks at the flag only between runs, so stopping can take as long as the verification
  // in progress.
  for (auto& t : threads) t.join();
  stopper.join();
  return 0;
}
