#include "data/Files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <utility>

#include "data/FileSystem.h"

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
  fsys::Remove(name);
  UnregisterTemp(name);
}

// Called when the program is ended from outside: only removes files.
void RemoveAllTemps() {
  for (int i = 0; i < TempSlots; ++i)
    if (TempUsed[i]) fsys::Remove(TempNames[i]);
}

// The files this process wrote, by name, with the file each name then had.
std::map<std::string, fsys::TInfo>& Written() {
  static std::map<std::string, fsys::TInfo> written;
  return written;
}

std::string KindOf(fsys::TKind kind) {
  switch (kind) {
    case fsys::TKind::Directory: return "a directory";
    case fsys::TKind::Fifo: return "a FIFO";
    case fsys::TKind::CharDevice: return "a character device";
    case fsys::TKind::BlockDevice: return "a block device";
    case fsys::TKind::Socket: return "a socket";
    default: return "not a regular file";
  }
}

// Opens a regular file for reading; anything else is refused before it is opened, so that a
// FIFO or a device never blocks the game.
fsys::THandle OpenRegular(const std::string& name, fsys::TInfo& info) {
  CheckName(name);
  if (Faulted(TFileOp::Open)) RaiseSystemError(errno, name);
  if (const int err = fsys::Stat(name, true, info)) RaiseSystemError(err, name);
  auto refuse = [&](fsys::TKind kind) {
    RaiseInOutError(5, name, "is " + KindOf(kind) + ", not a regular file; the game reads only regular files");
  };
  if (info.Kind != fsys::TKind::Regular) refuse(info.Kind);
  fsys::THandle handle = fsys::NoHandle;
  const int err = fsys::OpenRead(name, handle, info);
  if (err == 0 && info.Kind == fsys::TKind::Regular) return handle;
  if (handle != fsys::NoHandle) fsys::Close(handle);
  if (err == 0) refuse(info.Kind);
  RaiseSystemError(err, name);
}

// Writes all the bytes; false with errno set when the system or an injected fault refuses.
bool WriteAll(fsys::THandle handle, const uint8_t* data, size_t size) {
  while (size > 0) {
    size_t n = size;
    if (Fault.Armed && Fault.Op == TFileOp::Write) {
      if (Fault.After == 0) return Faulted(TFileOp::Write), false;
      n = std::min(n, Fault.After);
      Fault.After -= n;
    }
    size_t put = 0;
    if (const int err = fsys::Write(handle, data, n, put)) {
      if (err == EINTR) continue;
      errno = err;
      return false;
    }
    data += put;
    size -= put;
  }
  return true;
}

// A fresh private file in the working directory holding the bytes; registered as temporary.
// shownName names what it stands for in the messages.
std::string MakeTemp(const std::string& shownName, const uint8_t* data, size_t size) {
  for (int attempt = 0;; ++attempt) {
    const std::string name =
        ".zolbarix-" + std::to_string(fsys::ProcessId()) + "-" + std::to_string(++TempCounter) + ".tmp";
    if (RegisterTemp(name) < 0) RaiseInOutError(4, shownName, "too many temporary files at once");
    if (Faulted(TFileOp::Open)) {
      const int err = errno;
      UnregisterTemp(name);
      RaiseSystemError(err, shownName);
    }
    fsys::THandle handle = fsys::NoHandle;
    if (const int err = fsys::CreateNew(name, handle)) {
      UnregisterTemp(name);
      if (err == EEXIST && attempt < 100) continue;  // a left-over of an earlier run
      RaiseSystemError(err, shownName);
    }
    bool ok = WriteAll(handle, data, size);
    int err = errno;
    if (const int closed = fsys::Close(handle); closed != 0 && ok) ok = false, err = closed;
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
  const std::string problem = fsys::NameProblem(name);
  if (!problem.empty()) RaiseInOutError(3, name, "Invalid filename: " + problem);
}

bool FileExists(const std::string& name) {
  fsys::TInfo info;
  return !name.empty() && fsys::Stat(name, true, info) == 0 && info.Kind == fsys::TKind::Regular;
}

bool NameInUse(const std::string& name) {
  fsys::TInfo info;
  return !name.empty() && fsys::Stat(name, true, info) == 0;
}

bool DeleteFile(const std::string& name) {
  Written().erase(name);
  return !name.empty() && fsys::Remove(name) == 0;
}

std::vector<uint8_t> ReadWholeFile(const std::string& name, size_t maxSize) {
  fsys::TInfo info;
  const fsys::THandle fd = OpenRegular(name, info);
  if (info.Size > maxSize) {
    fsys::Close(fd);
    throw Exception(name + " is larger than the " + std::to_string(maxSize >> 20) + " MB a file of the game may hold",
                    name, "holds " + std::to_string(info.Size) + " bytes; the game reads at most " +
                              std::to_string(maxSize));
  }
  constexpr size_t Step = 65536;
  std::vector<uint8_t> data(static_cast<size_t>(info.Size));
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
      fsys::Close(fd);
      RaiseSystemError(err, name);
    }
    size_t n = 0;
    if (const int err = fsys::Read(fd, to, want, n)) {
      if (err == EINTR) continue;
      fsys::Close(fd);
      RaiseSystemError(err, name);
    }
    if (n == 0) break;
    if (to == scratch) {
      // The file grew: the data takes the step and what was read into it.
      data.resize(data.size() + want);
      std::memcpy(data.data() + got, scratch, static_cast<size_t>(n));
    }
    got += n;
  }
  fsys::Close(fd);
  data.resize(got);
  return data;
}

void WriteWholeFile(const std::string& name, const uint8_t* data, size_t size, bool mayReplace) {
  CheckName(name);
  const std::string temp = MakeTemp(name, data, size);
  fsys::TInfo there;
  const bool exists = fsys::Stat(name, false, there) == 0;
  bool ours = false;
  if (exists) {
    auto it = Written().find(name);
    ours = it != Written().end() && there.Kind == fsys::TKind::Regular && it->second.SameFile(there);
  }
  int err;
  if (Faulted(TFileOp::Rename)) {
    err = errno;
  } else if (mayReplace || ours) {
    // A link of the name is replaced, not followed.
    err = fsys::Replace(temp, name);
  } else if (exists) {
    err = EEXIST;
  } else {
    // Takes the name only while no file has it, so a file made meanwhile is never replaced.
    err = fsys::LinkNew(temp, name);
  }
  RemoveTemp(temp);
  if (err != 0) {
    if (err == EEXIST)
      RaiseInOutError(5, name,
                      "a file or link of this name exists already, and the game replaces no file it did not write");
    RaiseSystemError(err, name);
  }
  fsys::TInfo now;
  if (fsys::Stat(name, false, now) == 0) Written()[name] = now;
}

TTempCopy::TTempCopy(const std::string& shownName, const uint8_t* data, size_t size)
    : Path_(MakeTemp(shownName, data, size)) {}

TTempCopy::~TTempCopy() { RemoveTemp(Path_); }

void InstallSignalCleanup() { fsys::OnOutsideEnd(RemoveAllTemps); }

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
  fsys::TInfo info;
  const fsys::THandle fd = OpenRegular(name, info);
  F = fsys::Stream(fd);
  if (!F) {
    const int err = errno;
    fsys::Close(fd);
    RaiseSystemError(err, name);
  }
  Size_ = static_cast<int64_t>(info.Size);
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
