/*
 * Runs the verifier program on one replay in a forked child and turns what it prints, or how it
 * ends, into a verdict. VerifyRun fills a private folder, derives the limits from the replay's
 * size, forks, drains both pipes until they close or the deadline passes, reaps the child and then
 * hands the output to ReadVerdict. A verdict starts as Failed and leaves that state only for a
 * broken limit or a readable answer, so trouble in the setup is never held against the run.
 */
#include "server/Verifier.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "formats/Json.h"

extern char** environ;

namespace server {
using json::JsonString;
using json::ParseJson;
using json::TJson;
namespace {

constexpr double FramesPerHour = 3600.0 * 1000.0 / 16.0;  // one frame every 16 ms
// Bytes kept of the child's standard output; MaxErrorText does the same for its standard error.
// What comes beyond them is still read, then dropped, so that a talkative child does not block on
// a full pipe.
constexpr size_t MaxOutput = 1u << 20;
constexpr size_t MaxErrorText = 4096;

// O_EXCL makes an existing name a failure, so nothing is overwritten. A short write goes on from
// where it stopped, and the result of close counts too, since some file systems report a write
// error only there.
bool WriteAll(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += size_t(n);
  }
  return close(fd) == 0;
}

bool CopyFile(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(in);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, size_t(n));
  }
  close(in);
  return WriteAll(to, bytes);
}

// The job's folder and everything the child left in it go when this goes.
class TJobFolder {
 public:
  explicit TJobFolder(const std::string& root) {
    std::string pattern = root + "/zolbarix-job-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern holds the real path afterwards. A failure
    // throws, and so leaves VerifyRun as an exception, not as a Failed verdict.
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("cannot make a folder in " + root + ": " + strerror(errno));
    Path = pattern;
  }
  ~TJobFolder() {
    if (DIR* d = opendir(Path.c_str())) {
      while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
          unlink((Path + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(Path.c_str());
  }
  std::string Path;
};

// The soft and the hard limit get the same value, so an unprivileged child cannot raise it again.
// For processor time this means the kernel may end the child with SIGKILL instead of SIGXCPU,
// which is why VerifyRun looks for both.
void Limit(int resource, rlim_t value) {
  const rlimit l{value, value};
  setrlimit(resource, &l);
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void StartChild(const char* folder, int out, int err, rlim_t cpu, const TVerifierSettings& s,
                             char* const argv[], char* const envp[]) {
  // The kernel kills the child when the thread that forked it ends, so no verifier outlives its
  // server.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A process group of its own lets VerifyRun kill the child together with whatever it started.
  setpgid(0, 0);
  // The first call needs privilege; the second gains it inside a new user namespace. When both are
  // refused the child goes on in the server's network.
  if (unshare(CLONE_NEWNET) != 0) unshare(CLONE_NEWUSER | CLONE_NEWNET);
  const int null = open("/dev/null", O_RDONLY);
  // dup2 clears close-on-exec on the copies, so 0, 1 and 2 survive execve. An exit here prints
  // nothing, which ReadVerdict turns into Failed.
  if (null < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
  // Closes every descriptor from 3 up, including those the server opened without close-on-exec. It
  // must follow the dup2 calls, which still need the pipe ends.
  syscall(SYS_close_range, 3u, ~0u, 0u);
  if (chdir(folder) != 0) _exit(126);
  Limit(RLIMIT_CPU, cpu);
  if (s.MemoryBytes) Limit(RLIMIT_AS, s.MemoryBytes);
  Limit(RLIMIT_FSIZE, s.FileBytes);
  Limit(RLIMIT_CORE, 0);
  Limit(RLIMIT_NOFILE, 64);
  execve(argv[0], argv, envp);
  _exit(127);
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > 300) line.resize(300);
  return line;
}

}  // namespace

// With the default settings, 10,000 bytes hold at most 640,000 frames, or 2.84 hours at 225,000
// frames an hour, which gives 2 + 28.4 = 30.4 seconds. From about 41,500 bytes on, MaxCpuSeconds
// decides.
double CpuLimitSeconds(const TVerifierSettings& s, uint64_t size) {
  const double frames = 64.0 * double(size);
  return std::min(s.MaxCpuSeconds, s.CpuBaseSeconds + s.CpuPerHour * frames / FramesPerHour);
}

TVerdict ReadVerdict(const std::string& output) {
  TVerdict v;
  std::string error;
  std::string line = output;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  const auto json = ParseJson(line, &error);
  if (!json || (*json)["inspect"].Integer() != 1) {
    v.Reason = "the verifier printed no verdict" + (json ? std::string() : " (" + error + ")");
    return v;
  }
  const TJson& j = *json;
  v.Facts = line;
  const std::string status = j["status"].Text();
  // The status and the flag must agree. A status of "verified" without a true flag falls through
  // to Rejected below.
  if (status == "verified" && j["verified"].Kind == TJson::TKind::Bool && j["verified"].Bool) {
    for (const TJson& g : j["games"].Array) {
      const auto index = g["index"].Integer(), score = g["score"].Integer(), level = g["level"].Integer();
      const std::string& category = g["category"].Text();
      // The numbers are tested for being there, so a score of 0 passes. One bad record fails the
      // whole verdict, because Kind is set only after the loop.
      if (!index || !score || !level || category.empty() || category.size() > 64) {
        v.Reason = "the verifier's game record is incomplete";
        return v;
      }
      v.Games.push_back({*index, category, *score, *level});
    }
    v.Kind = TVerdict::TKind::Verified;
    return v;
  }
  if (status.empty()) {
    v.Reason = "the verifier's verdict has no status";
    return v;
  }
  v.Kind = TVerdict::TKind::Rejected;
  v.Reason = j["reason"].Text().empty() ? "not verified: " + status : j["reason"].Text();
  return v;
}

TVerdict VerifyRun(const TVerifierSettings& s, const std::string& replay) {
  TVerdict failed;
  // Declared before the child exists, so it is destroyed after the child has been reaped, on every
  // return.
  TJobFolder folder(s.WorkRoot);
  if (!WriteAll(folder.Path + "/run.zxr", replay) || !CopyFile(s.Archive, folder.Path + "/ZOLBA_PC.WAD")) {
    failed.Reason = "cannot prepare the verifier's folder: " + std::string(strerror(errno));
    return failed;
  }
  const double cpuSeconds = CpuLimitSeconds(s, replay.size());
  // The kernel counts this limit in whole seconds, so 30.4 becomes 31. The wall clock gets twice
  // the unrounded time and 5 seconds more, here about 65.9, for a child that waits or shares a
  // busy processor.
  const rlim_t cpu = rlim_t(std::ceil(cpuSeconds));
  const auto wallLimit = std::chrono::duration<double>(2 * cpuSeconds + 5);

  // Everything the child needs is made before the fork.
  std::vector<std::string> args{s.Program, "--inspect", "run.zxr"};
  std::vector<std::string> env{"PATH=/usr/bin:/bin", "LANG=C", "HOME=" + folder.Path,
                               "TMPDIR=" + folder.Path};
  // Of the server's own environment only the sanitizer options are passed on.
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "ASAN_OPTIONS=", 13) == 0 || strncmp(*e, "UBSAN_OPTIONS=", 14) == 0) env.emplace_back(*e);
  std::vector<char*> argv, envp;
  // These pointers lead into the strings of args and env, so neither vector may change from here
  // until the fork.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Close-on-exec keeps a child forked by another thread from holding these pipes open past its
  // own exec.
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return failed.Reason = "pipe failed", failed;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return failed.Reason = "pipe failed", failed;
  }
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) StartChild(folder.Path.c_str(), out[1], err[1], cpu, s, argv.data(), envp.data());
  // The parent must drop its write ends, or read would never report the end of the output and each
  // run would last until the deadline.
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    failed.Reason = "fork failed: " + std::string(strerror(errno));
    return failed;
  }

  std::string output, errors;
  bool overDeadline = false;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    const auto left = wallLimit - (std::chrono::steady_clock::now() - started);
    if (left.count() <= 0) {
      overDeadline = true;
      break;
    }
    // Waits about a second at most before the clock is looked at again. The added 1 keeps the
    // timeout above zero: with 0.4 ms left it is 1 ms, not a busy loop.
    const int ms = int(std::min(1000.0, left.count() * 1000) + 1);
    if (poll(fds, 2, ms) < 0 && errno != EINTR) break;
    for (pollfd& p : fds) {
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[16384];
      const ssize_t n = read(p.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(p.fd);
        // poll skips negative descriptors, so a finished pipe stays in the array without being
        // reported again.
        p.fd = -1;
        --open;
        continue;
      }
      std::string& into = p.fd == out[0] ? output : errors;
      // With 4000 bytes of error text already kept, room is 96 and the rest of the block is
      // dropped.
      const size_t room = (p.fd == out[0] ? MaxOutput : MaxErrorText) -
                          std::min(into.size(), p.fd == out[0] ? MaxOutput : MaxErrorText);
      into.append(buffer, std::min(room, size_t(n)));
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  // The group may not exist yet if the child has not reached setpgid, so the child itself is
  // killed as well. It is not reaped before this, so its number cannot belong to another process.
  if (overDeadline) kill(-pid, SIGKILL), kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string limitText = "time limit: the run took more than its " + std::to_string(cpu) +
                                " s of processor time (" + std::to_string(replay.size()) + " bytes)";
  // Tested before the output is read: a run that broke its time limit is rejected even if it had
  // printed a verdict.
  if (overDeadline || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))) {
    TVerdict v;
    v.Kind = TVerdict::TKind::Rejected;
    v.Reason = overDeadline
                   ? "time limit: the run took more than its " + std::to_string(int(wallLimit.count())) + " s"
                   : limitText;
    return v;
  }
  if (WIFSIGNALED(status)) {
    failed.Reason = "the verifier ended by signal " + std::to_string(WTERMSIG(status));
    return failed;
  }
  // The exit code is not consulted; the printed object alone decides. Error text is added to the
  // reason only when the verdict is Failed.
  TVerdict v = ReadVerdict(output);
  if (v.Kind == TVerdict::TKind::Failed && !errors.empty()) v.Reason += ": " + FirstLine(errors);
  return v;
}

bool NetworkIsolation(std::string& why) {
  // Tried in a throwaway child, because unshare would move the calling process itself. The exit
  // code carries back which of the two ways worked, in the order StartChild tries them.
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNET) == 0) _exit(0);
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) _exit(1);
    _exit(2);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) {
    why = "could not be tried";
    return false;
  }
  switch (WEXITSTATUS(status)) {
    case 0: why = "a network namespace of its own"; return true;
    case 1: why = "a user and network namespace of its own"; return true;
    default:
      why = "the network namespace of the server: the kernel refuses one of its own here";
      return false;
  }
}

}  // namespace server
