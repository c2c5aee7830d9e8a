// The system calls of base/Files on POSIX systems (Linux).
#include "base/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace filesys {

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a link";
  return "not a regular file";
}

void Fill(const struct stat& st, TInfo& info) {
  info.Regular = S_ISREG(st.st_mode);
  info.Directory = S_ISDIR(st.st_mode);
  info.Kind = KindOf(st.st_mode);
  info.Size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  info.Mode = st.st_mode & 07777;
  info.Device = st.st_dev;
  info.Node = st.st_ino;
  info.ChangedSeconds = st.st_ctim.tv_sec;
  info.ChangedNanoseconds = st.st_ctim.tv_nsec;
}

int Result(int rc) { return rc == 0 ? 0 : errno; }

int Fd(THandle file) { return static_cast<int>(file); }

}  // namespace

std::string NameProblem(const std::string&) { return {}; }

int Info(const std::string& name, bool followLinks, TInfo& info) {
  struct stat st {};
  const int rc = followLinks ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
  if (rc != 0) return errno;
  Fill(st, info);
  return 0;
}

int InfoOf(THandle file, TInfo& info) {
  struct stat st {};
  if (::fstat(Fd(file), &st) != 0) return errno;
  Fill(st, info);
  return 0;
}

int OpenForReading(const std::string& name, THandle& file) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  file = fd;
  return 0;
}

int CreateNew(const std::string& name, uint32_t mode, THandle& file) {
  const int fd =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return errno;
  file = fd;
  return 0;
}

int OpenInPlace(const std::string& name, THandle& file) {
  // Not emptied before it is known to be a regular file.
  const int fd = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    const int err = S_ISREG(st.st_mode) ? errno : EACCES;
    ::close(fd);
    return err;
  }
  file = fd;
  return 0;
}

int Read(THandle file, void* to, size_t size, size_t& got) {
  for (;;) {
    const ssize_t n = ::read(Fd(file), to, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    got = static_cast<size_t>(n);
    return 0;
  }
}

int Write(THandle file, const void* from, size_t size, size_t& wrote) {
  for (;;) {
    const ssize_t n = ::write(Fd(file), from, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0 && size > 0) return EIO;
    wrote = static_cast<size_t>(n);
    return 0;
  }
}

int Seek(THandle file, uint64_t position) {
  if (position > static_cast<uint64_t>(INT64_MAX)) return EINVAL;
  return ::lseek(Fd(file), static_cast<off_t>(position), SEEK_SET) < 0 ? errno : 0;
}

int Sync(THandle file) {
  for (;;) {
    if (::fsync(Fd(file)) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int SetMode(THandle file, uint32_t mode) { return Result(::fchmod(Fd(file), static_cast<mode_t>(mode))); }

int Close(THandle file) { return Result(::close(Fd(file))); }

int Rename(const std::string& from, const std::string& to) {
  return Result(::rename(from.c_str(), to.c_str()));
}

int Link(const std::string& from, const std::string& to) { return Result(::link(from.c_str(), to.c_str())); }

int Remove(const std::string& name) { return Result(::unlink(name.c_str())); }

int MakeFolder(const std::string& name) { return Result(::mkdir(name.c_str(), 0755)); }

int ListFolder(const std::string& name, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(name.c_str());
  if (!dir) return errno;
  while (const dirent* e = ::readdir(dir)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(dir);
  return 0;
}

bool AppendOnlyFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool appendOnly = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  ::close(fd);
  return appendOnly;
}

std::string ProcessTag() { return std::to_string(::getpid()); }

const char FolderSeparators[] = "/";

// The launcher (or whoever started the program) chose the working directory.
int ProgramFolder(std::string& folder) {
  folder.clear();
  return 0;
}

int ChangeFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0 ? 0 : errno; }

bool ProcessGone(const std::string& tag) {
  if (tag.empty() || tag.size() > 9 || tag.find_first_not_of("0123456789") != std::string::npos) return false;
  const long pid = std::stol(tag);
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string FullPath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char here[4096];
  if (!::getcwd(here, sizeof here)) return name;
  std::string path = here;
  if (path != "/") path += '/';
  return path + name;
}

std::string ErrorText(int err) { return std::strerror(err); }

// --- Temporaries removed at a signal --------------------------------------------------------

namespace {

constexpr int TempSlots = 64;
constexpr size_t TempNameSize = 4096;
// Written only outside the handler; a slot is filled before it is marked used.
char TempNames[TempSlots][TempNameSize];
volatile sig_atomic_t TempUsed[TempSlots];
volatile sig_atomic_t Keeping = 0;
// Two signals may arrive at once in two threads (SDL has threads of its own): the first one taken
// is the one noted.
std::atomic<int> Noted{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only use a lock-free atomic");

void RemoveTemporaries() {
  for (int i = 0; i < TempSlots; ++i)
    if (TempUsed[i]) ::unlink(TempNames[i]);
}

extern "C" void CleanUpAndDie(int sig) {
  // The keeper's second is over: the program ends by the signal it was given.
  if (sig == SIGALRM && Noted.load()) sig = Noted.load();
  RemoveTemporaries();
  ::signal(sig, SIG_DFL);
  // The handler blocks the other signals, and the one of the end may be one of them.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

extern "C" void NoteOrDie(int sig) {
  if (Keeping) {
    // A second signal (a desktop's TERM then HUP, a double Ctrl+C) must not cut short what the
    // first is saving: the first one's second still ends the program.
    int none = 0;
    if (Noted.compare_exchange_strong(none, sig)) ::alarm(1);
    return;
  }
  CleanUpAndDie(sig);
}

// A process forked from the game (the window system's error box runs in one) ends with it, so
// that a signal which ends the game takes its box along.
pid_t ForkingGame = 0;
extern "C" void NoteForkingGame() { ForkingGame = ::getpid(); }
extern "C" void EndWithTheGame() {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != ForkingGame) ::_exit(1);  // the game ended before the line above
}

}  // namespace

bool RegisterTemporary(const std::string& name) {
  if (name.size() >= TempNameSize) return false;
  for (int i = 0; i < TempSlots; ++i) {
    if (TempUsed[i]) continue;
    TempNames[i][name.size()] = 0;
    std::memcpy(TempNames[i], name.data(), name.size());
    TempUsed[i] = 1;
    return true;
  }
  return false;
}

void UnregisterTemporary(const std::string& name) {
  for (int i = 0; i < TempSlots; ++i)
    if (TempUsed[i] && name == TempNames[i]) TempUsed[i] = 0;
}

size_t TemporaryCount() {
  size_t n = 0;
  for (int i = 0; i < TempSlots; ++i) n += TempUsed[i] ? 1 : 0;
  return n;
}

void InstallSignalCleanup() {
  static const bool once = ::pthread_atfork(NoteForkingGame, nullptr, EndWithTheGame) == 0;
  (void)once;
  struct sigaction sa {};
  sa.sa_handler = NoteOrDie;
  // Signals that come together are taken one after the other: a handler that started is not
  // overtaken by the next one (the kernel would start that one first, on top of it).
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGALRM}) sigaddset(&sa.sa_mask, sig);
  // The signal raised again in the handler ends the program there and then.
  sa.sa_flags = SA_NODEFER;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  sa.sa_handler = CleanUpAndDie;
  ::sigaction(SIGALRM, &sa, nullptr);
}

void SetSignalKeeper(bool keeping) { Keeping = keeping ? 1 : 0; }

int SignalNoted() { return Noted.load(); }

void EndBySignal(int sig) {
  ::alarm(0);
  CleanUpAndDie(sig);
  for (;;) ::pause();
}

}  // namespace filesys
