// The files' system calls on Linux and the other POSIX systems (data/FileSystem.h).
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "data/FileSystem.h"

namespace fsys {
namespace {

// Wraps the POSIX file calls so that they return 0 or errno and hand their results back through
// reference parameters. Stat and OpenRead both pass what the system reports through Describe, so a
// file looks the same by name or by handle. OnOutsideEnd stands apart: it sets a cleanup to run on
// an ending signal and ties forked children to the life of the game.
void Describe(const struct stat& st, TInfo& info) {
  const mode_t m = st.st_mode;
  info.Kind = S_ISREG(m)    ? TKind::Regular
              : S_ISDIR(m)  ? TKind::Directory
              : S_ISFIFO(m) ? TKind::Fifo
              : S_ISCHR(m)  ? TKind::CharDevice
              : S_ISBLK(m)  ? TKind::BlockDevice
              : S_ISSOCK(m) ? TKind::Socket
              : S_ISLNK(m)  ? TKind::Link
                            : TKind::Other;
  // A negative size would turn into a huge unsigned number, so it counts as 0.
  info.Size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  info.Device = st.st_dev;
  info.Node = st.st_ino;
  info.ChangedSec = st.st_ctim.tv_sec;
  info.ChangedNsec = st.st_ctim.tv_nsec;
}

void (*Cleanup)() = nullptr;

// The cleanup runs inside a signal handler, so it may use only async-signal-safe calls. The
// default action is restored and the signal raised again, so the parent sees a process ended by
// that signal.
extern "C" void CleanUpAndDie(int sig) {
  if (Cleanup) Cleanup();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// A process forked from the game (the window system's error box runs in one) ends with it, so
// that a signal which ends the game takes its box along.
pid_t ForkingGame = 0;
// Runs in the parent just before the fork, so the child inherits the pid to compare with.
extern "C" void NoteForkingGame() { ForkingGame = ::getpid(); }
extern "C" void EndWithTheGame() {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != ForkingGame) ::_exit(1);  // the game ended before the line above
}

}  // namespace

std::string NameProblem(const std::string&) { return {}; }

int Stat(const std::string& name, bool follow, TInfo& info) {
  struct stat st {};
  if ((follow ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st)) != 0) return errno;
  Describe(st, info);
  return 0;
}

int OpenRead(const std::string& name, THandle& handle, TInfo& info) {
  // O_NONBLOCK keeps the open of a FIFO without a writer from hanging.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  handle = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  Describe(st, info);
  return 0;
}

int Read(THandle handle, void* to, size_t size, size_t& got) {
  const ssize_t n = ::read(static_cast<int>(handle), to, size);
  if (n < 0) return errno;
  got = static_cast<size_t>(n);
  return 0;
}

int CreateNew(const std::string& name, THandle& handle) {
  // O_EXCL refuses a taken name with EEXIST, even a dangling link, in the same step as the create.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  handle = fd;
  return 0;
}

int Write(THandle handle, const void* from, size_t size, size_t& put) {
  const ssize_t n = ::write(static_cast<int>(handle), from, size);
  if (n < 0) return errno;
  put = static_cast<size_t>(n);
  return 0;
}

int Close(THandle handle) { return ::close(static_cast<int>(handle)) == 0 ? 0 : errno; }

std::FILE* Stream(THandle handle) { return ::fdopen(static_cast<int>(handle), "rb"); }

int Replace(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Unlike Replace, this fails with EEXIST when the new name is taken; the old name stays and has to
// be removed separately.
int LinkNew(const std::string& from, const std::string& to) {
  return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Remove(const std::string& name) { return ::unlink(name.c_str()) == 0 ? 0 : errno; }

uint64_t ProcessId() { return static_cast<uint64_t>(::getpid()); }

void OnOutsideEnd(void (*cleanup)()) {
  Cleanup = cleanup;
  // The static makes the registration run once, since each pthread_atfork call adds another set of
  // handlers.
  static const bool once = ::pthread_atfork(NoteForkingGame, nullptr, EndWithTheGame) == 0;
  (void)once;
  struct sigaction sa {};
  sa.sa_handler = CleanUpAndDie;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

}  // namespace fsys
