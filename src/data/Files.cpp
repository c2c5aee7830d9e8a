#include "data/Files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <utility>

namespace {

// --- Injected faults (tests and fuzz targets) ------------------------------------------------

struct TFault {
  bool Armed = false;
  TFileOp Op = TFileOp::Open;
  int Err = 0;
  size_t After = 0;
};
TFault Fault;

// True when an injected fault hits this operation; errno is then set.
bool Faulted(TFileOp op) {
  if (!Fault.Armed || Fault.Op != op) return false;
  errno = Fault.Err;
  return true;
}

// --- Temporary files, removed at a signal too ----------------------------------------------

constexpr int TempSlots = 64;
constexpr size_t TempNameSize = 64;
// Written only outside the handler; a slot is filled before it is marked used.
char TempNames[TempSlots][TempNameSize];
volatile sig_atomic_t TempUsed[TempSlots];
unsigned TempCounter = 0;

int RegisterTemp(const std::string& name) {
  for (int i = 0; i < TempSlots; ++i) {
    if (TempUsed[i]) continue;
    std::memset(TempNames[i], 0, TempNameSize);
    std::memcpy(TempNames[i], name.data(), std::min(name.size(), TempNameSize - 1));
    TempUsed[i] = 1;
    return i;
  }
  return -1;
}

void UnregisterTemp(const std::string& name) {
  for (int i = 0; i < TempSlots; ++i)
    if (TempUsed[i] && name == TempNames[i]) TempUsed[i] = 0;
}

void RemoveTemp(const std::string& name) {
  ::unlink(name.c_str());
  UnregisterTemp(name);
}

extern "C" void CleanUpAndDie(int sig) {
  for (int i = 0; i < TempSlots; ++i)
    if (TempUsed[i]) ::unlink(TempNames[i]);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The files this process wrote, by name, with the file each name then had.
struct TWrittenFile {
  dev_t Dev;
  ino_t Ino;
  timespec Changed;
  bool Is(const struct stat& st) const {
    return S_ISREG(st.st_mode) && st.st_dev == Dev && st.st_ino == Ino && st.st_ctim.tv_sec == Changed.tv_sec &&
           st.st_ctim.tv_nsec == Changed.tv_nsec;
  }
};
std::map<std::string, TWrittenFile>& Written() {
  static std::map<std::string, TWrittenFile> written;
  return written;
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Opens a regular file for reading; anything else is refused before it is opened, so that a
// FIFO or a device never blocks the game.
int OpenRegular(const std::string& name, struct stat& st, bool byPath = false) {
  if (!byPath) CheckName(name);
  else if (name.empty() || name.find('\0') != std::string::npos) RaiseInOutError(3, name, "Invalid filename");
  if (Faulted(TFileOp::Open)) RaiseSystemError(errno, name);
  if (::stat(name.c_str(), &st) != 0) RaiseSystemError(errno, name);
  auto refuse = [&](mode_t mode) {
    RaiseInOutError(5, name, "is " + KindOf(mode) + ", not a regular file; the game reads only regular files");
  };
  if (!S_ISREG(st.st_mode)) refuse(st.st_mode);
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) RaiseSystemError(errno, name);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno;
    const mode_t mode = st.st_mode;
    ::close(fd);
    if (!S_ISREG(mode)) refuse(mode);
    RaiseSystemError(err, name);
  }
  return fd;
}

// Writes all the bytes; false with errno set when the system or an injected fault refuses.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    size_t n = size;
    if (Fault.Armed && Fault.Op == TFileOp::Write) {
      if (Fault.After == 0) return Faulted(TFileOp::Write), false;
      n = std::min(n, Fault.After);
      Fault.After -= n;
    }
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    size -= static_cast<size_t>(w);
  }
  return true;
}

// A fresh private file in the working directory holding the bytes; registered as temporary.
// shownName names what it stands for in the messages.
std::string MakeTemp(const std::string& shownName, const uint8_t* data, size_t size, struct stat* st) {
  for (int attempt = 0;; ++attempt) {
    const std::string name =
        ".zolbarix-" + std::to_string(::getpid()) + "-" + std::to_string(++TempCounter) + ".tmp";
    if (RegisterTemp(name) < 0) RaiseInOutError(4, shownName, "too many temporary files at once");
    if (Faulted(TFileOp::Open)) {
      const int err = errno;
      UnregisterTemp(name);
      RaiseSystemError(err, shownName);
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      UnregisterTemp(name);
      if (err == EEXIST && attempt < 100) continue;  // a left-over of an earlier run
      RaiseSystemError(err, shownName);
    }
    bool ok = WriteAll(fd, data, size);
    int err = errno;
    if (ok && st && ::fstat(fd, st) != 0) ok = false, err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (!ok) {
      RemoveTemp(name);
      RaiseSystemError(err, shownName);
    }
    return name;
  }
}

}  // namespace

EInOutError::EInOutError(int code, const std::string& file, const std::string& failure)
    : Exception(InOutErrorMessage(code), file, failure), Code(code) {}

EInOutError EInOutError::OfSystem(int err, const std::string& file) {
  const std::string message = "I/O error " + std::to_string(err);
  EInOutError e(message, err, file, message + " (" + std::strerror(err) + ")");
  e.SystemError = err;
  return e;
}

std::string InOutErrorMessage(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

int InOutCodeOfErrno(int err) {
  switch (err) {
    case ENOENT: case ENOTDIR: return 2;
    case ENAMETOOLONG: case EINVAL: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: case ELOOP: case EEXIST: return 5;
    case ENOSPC: case EDQUOT: case EFBIG: return 101;
    default: return 0;
  }
}

void RaiseInOutError(int code, const std::string& file, const std::string& failure) {
  throw EInOutError(code, file, failure);
}

void RaiseSystemError(int err, const std::string& file) {
  const int code = InOutCodeOfErrno(err);
  if (code == 0) throw EInOutError::OfSystem(err, file);
  EInOutError e(code, file);
  e.SystemError = err;
  throw e;
}

void CheckName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    RaiseInOutError(3, name, "Invalid filename: every file of the game lies in the working directory");
}

bool FileExists(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NameInUse(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0;
}

bool DeleteFile(const std::string& name) {
  Written().erase(name);
  return !name.empty() && ::unlink(name.c_str()) == 0;
}

namespace {
std::vector<uint8_t> ReadRegularFile(const std::string& name, size_t maxSize, bool byPath);
}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& name, size_t maxSize) {
  return ReadRegularFile(name, maxSize, false);
}

std::vector<uint8_t> ReadFileByPath(const std::string& path, size_t maxSize) {
  return ReadRegularFile(path, maxSize, true);
}

namespace {
std::vector<uint8_t> ReadRegularFile(const std::string& name, size_t maxSize, bool byPath) {
  struct stat st {};
  const int fd = OpenRegular(name, st, byPath);
  if (static_cast<uint64_t>(st.st_size) > maxSize) {
    ::close(fd);
    throw Exception(name + " is larger than the " + std::to_string(maxSize >> 20) + " MB a file of the game may hold",
                    name, "holds " + std::to_string(st.st_size) + " bytes; the game reads at most " +
                              std::to_string(maxSize));
  }
  constexpr size_t Step = 65536;
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // The file may grow while it is read: never more than maxSize bytes. Once the bytes it had
  // are in, the next step is read into a scratch buffer first: nearly always it finds the end,
  // and the data never grows by a step that only gets cut off again.
  thread_local std::vector<uint8_t> scratchBuffer(Step);
  uint8_t* const scratch = scratchBuffer.data();
  for (;;) {
    size_t want = data.size() - got;
    uint8_t* to = data.data() + got;
    if (want == 0) {
      if (data.size() >= maxSize) break;
      want = std::min(maxSize, data.size() + Step) - data.size();
      to = scratch;
    }
    if (Faulted(TFileOp::Read)) {
      const int err = errno;
      ::close(fd);
      RaiseSystemError(err, name);
    }
    const ssize_t n = ::read(fd, to, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      RaiseSystemError(err, name);
    }
    if (n == 0) break;
    if (to == scratch) {
      // The file grew: the data takes the step and what was read into it.
      data.resize(data.size() + want);
      std::memcpy(data.data() + got, scratch, static_cast<size_t>(n));
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  return data;
}
}  // namespace

void WriteWholeFile(const std::string& name, const uint8_t* data, size_t size, bool mayReplace) {
  CheckName(name);
  const std::string temp = MakeTemp(name, data, size, nullptr);
  struct stat there {};
  const bool exists = ::lstat(name.c_str(), &there) == 0;
  bool ours = false;
  if (exists) {
    auto it = Written().find(name);
    ours = it != Written().end() && it->second.Is(there);
  }
  int rc;
  if (Faulted(TFileOp::Rename)) {
    rc = -1;
  } else if (mayReplace || ours) {
    // A link of the name is replaced, not followed.
    rc = ::rename(temp.c_str(), name.c_str());
  } else if (exists) {
    rc = -1;
    errno = EEXIST;
  } else {
    // Takes the name only while no file has it, so a file made meanwhile is never replaced.
    rc = ::link(temp.c_str(), name.c_str());
  }
  const int err = errno;
  RemoveTemp(temp);
  if (rc != 0) {
    if (err == EEXIST)
      RaiseInOutError(5, name,
                      "a file or link of this name exists already, and the game replaces no file it did not write");
    RaiseSystemError(err, name);
  }
  struct stat now {};
  if (::lstat(name.c_str(), &now) == 0) Written()[name] = {now.st_dev, now.st_ino, now.st_ctim};
}

TTempCopy::TTempCopy(const std::string& shownName, const uint8_t* data, size_t size)
    : Path_(MakeTemp(shownName, data, size, nullptr)) {}

TTempCopy::~TTempCopy() { RemoveTemp(Path_); }

// A process forked from the game (the window system's error box runs in one) ends with it, so
// that a signal which ends the game takes its box along.
namespace {
pid_t ForkingGame = 0;
extern "C" void NoteForkingGame() { ForkingGame = ::getpid(); }
extern "C" void EndWithTheGame() {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != ForkingGame) ::_exit(1);  // the game ended before the line above
}

}  // namespace

void InstallSignalCleanup() {
  static const bool once = ::pthread_atfork(NoteForkingGame, nullptr, EndWithTheGame) == 0;
  (void)once;
  struct sigaction sa {};
  sa.sa_handler = CleanUpAndDie;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

size_t TemporaryFileCount() {
  size_t n = 0;
  for (int i = 0; i < TempSlots; ++i) n += TempUsed[i] ? 1 : 0;
  return n;
}

void InjectFileFault(TFileOp op, int err, size_t after) { Fault = {true, op, err, after}; }
void ClearFileFault() { Fault = {}; }

TBinaryFile::~TBinaryFile() {
  if (F) std::fclose(F);
}

void TBinaryFile::ResetReadOnly(const std::string& name) {
  if (IsOpen()) Close();
  struct stat st {};
  const int fd = OpenRegular(name, st);
  F = ::fdopen(fd, "rb");
  if (!F) {
    const int err = errno;
    ::close(fd);
    RaiseSystemError(err, name);
  }
  Size_ = st.st_size;
  Name_ = name;
}

void TBinaryFile::OpenBytes(std::vector<uint8_t> bytes, const std::string& name) {
  if (IsOpen()) Close();
  Bytes = std::move(bytes);
  Pos = 0;
  Size_ = static_cast<int64_t>(Bytes.size());
  InMemory = true;
  Name_ = name;
}

void TBinaryFile::Read(void* to, size_t size) {
  if (!IsOpen()) RaiseInOutError(103, Name_);
  if (size == 0) return;
  if (InMemory) {
    if (Pos > Bytes.size() || size > Bytes.size() - Pos) {
      Pos = Bytes.size();
      RaiseInOutError(100, Name_);
    }
    std::memcpy(to, Bytes.data() + Pos, size);
    Pos += size;
    return;
  }
  if (Faulted(TFileOp::Read)) RaiseSystemError(errno, Name_);
  if (std::fread(to, 1, size, F) != size) {
    const bool failed = std::ferror(F);
    const int err = errno;
    std::clearerr(F);
    if (failed) RaiseSystemError(err, Name_);
    RaiseInOutError(100, Name_);
  }
}

void TBinaryFile::Seek(int64_t position) {
  if (!IsOpen()) RaiseInOutError(103, Name_);
  // A negative position is refused like a seek the file system cannot do.
  if (position < 0) RaiseInOutError(131, Name_);
  if (InMemory) {
    Pos = static_cast<size_t>(position);
    return;
  }
  if (std::fseek(F, static_cast<long>(position), SEEK_SET) != 0) RaiseInOutError(131, Name_);
}

int64_t TBinaryFile::Size() const { return Size_; }

void TBinaryFile::Close() {
  if (!IsOpen()) RaiseInOutError(103, Name_);
  if (InMemory) {
    InMemory = false;
    Bytes.clear();
    return;
  }
  std::FILE* f = F;
  F = nullptr;
  if (std::fclose(f) != 0) RaiseSystemError(errno, Name_);
}

std::vector<uint8_t> ReadWholeFile(const std::string& name) { return ReadWholeFile(name, MaxTextFileSize); }

void TTextReader::Reset(const std::string& name) { Open(ReadWholeFile(name)); }

void TTextReader::Open(std::vector<uint8_t> text) {
  Text = std::move(text);
  Pos = 0;
  IsOpen = true;
}

int TTextReader::Peek() {
  if (!IsOpen || Pos >= Text.size()) return -1;
  const int c = Text[Pos];
  if (c == 26) {
    // Byte 26 ends the text: nothing after it is ever read.
    Pos = Text.size();
    return -1;
  }
  return c;
}

int TTextReader::Next() {
  int c = Peek();
  if (c >= 0) ++Pos;
  return c;
}

bool TTextReader::Eof() {
  if (!IsOpen) RaiseInOutError(103);
  return Peek() < 0;
}

std::string TTextReader::ReadLine() {
  if (!IsOpen) RaiseInOutError(103);
  std::string line;
  if (Pos >= Text.size()) return line;
  // The line runs to its CR, or to a byte 26 or the end of the text, which end the text too.
  const uint8_t* const from = Text.data() + Pos;
  size_t length = Text.size() - Pos;
  if (const auto* cr = static_cast<const uint8_t*>(std::memchr(from, '\r', length)))
    length = static_cast<size_t>(cr - from);
  const auto* end = static_cast<const uint8_t*>(std::memchr(from, 26, length));
  if (end) length = static_cast<size_t>(end - from);
  line.assign(reinterpret_cast<const char*>(from), std::min(length, MaxLine));
  Pos += length;
  if (end || Pos >= Text.size()) {
    Pos = Text.size();
    return line;
  }
  ++Pos;  // the CR
  if (Peek() == '\n') Next();
  return line;
}

void TTextReader::Close() {
  if (!IsOpen) RaiseInOutError(103);
  IsOpen = false;
  Text.clear();
}

bool HasLoneLineFeed(const std::vector<uint8_t>& text) {
  if (text.empty()) return false;
  // Nothing after the first byte 26 is ever read.
  const uint8_t* const begin = text.data();
  const auto* end = static_cast<const uint8_t*>(std::memchr(begin, 26, text.size()));
  if (!end) end = begin + text.size();
  for (const uint8_t* p = begin; p < end; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!p) return false;
    if (p == begin || p[-1] != '\r') return true;
  }
  return false;
}

void TTextWriter::Rewrite(const std::string& name) {
  CheckName(name);
  Name = name;
  Text.clear();
  Written.clear();
  EverWritten = false;
  Open_ = true;
}

void TTextWriter::WriteLn(const std::string& line) {
  if (!Open_) RaiseInOutError(103, Name);
  Text += line;
  Text += "\r\n";
}

void TTextWriter::Flush() {
  if (!Open_) RaiseInOutError(103, Name);
  if (EverWritten && Written == Text) return;
  try {
    WriteWholeFile(Name, reinterpret_cast<const uint8_t*>(Text.data()), Text.size(), true);
  } catch (...) {
    // A file that could not be made at all is not open, like a failed rewrite.
    if (!EverWritten) Open_ = false;
    throw;
  }
  Written = Text;
  EverWritten = true;
}

void TTextWriter::Close() {
  if (!Open_) RaiseInOutError(103, Name);
  Open_ = false;
  if (EverWritten && Written == Text) return;
  WriteWholeFile(Name, reinterpret_cast<const uint8_t*>(Text.data()), Text.size(), true);
  Written = Text;
  EverWritten = true;
}
