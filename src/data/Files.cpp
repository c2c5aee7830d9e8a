#include "data/Files.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name with a directory part or an empty name is refused: every file of the game lies in the
// working directory.
void CheckName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    RaiseInOutError(3);
}

std::FILE* OpenOrRaise(const std::string& name, const char* mode) {
  CheckName(name);
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) RaiseInOutError(5);
  errno = 0;
  std::FILE* f = std::fopen(name.c_str(), mode);
  if (!f) RaiseInOutError(InOutCodeOfErrno(errno));
  return f;
}

}  // namespace

EInOutError::EInOutError(int code) : Exception(InOutErrorMessage(code)), Code(code) {}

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
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return 5;
    case ENOSPC: case EDQUOT: case EFBIG: return 101;
    default: return err;
  }
}

void RaiseInOutError(int code) { throw EInOutError(code); }

bool FileExists(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteFile(const std::string& name) { return !name.empty() && ::unlink(name.c_str()) == 0; }

TBinaryFile::~TBinaryFile() {
  if (F) std::fclose(F);
}

void TBinaryFile::Reset(const std::string& name) {
  if (F) Close();
  F = OpenOrRaise(name, "r+b");
}

void TBinaryFile::ResetReadOnly(const std::string& name) {
  if (F) Close();
  F = OpenOrRaise(name, "rb");
}

void TBinaryFile::Rewrite(const std::string& name) {
  if (F) Close();
  F = OpenOrRaise(name, "wb");
}

void TBinaryFile::Read(void* to, size_t size) {
  if (!F) RaiseInOutError(103);
  if (size == 0) return;
  if (std::fread(to, 1, size, F) != size) {
    int code = std::ferror(F) ? InOutCodeOfErrno(errno) : 100;
    std::clearerr(F);
    RaiseInOutError(code ? code : 100);
  }
}

void TBinaryFile::Write(const void* from, size_t size) {
  if (!F) RaiseInOutError(103);
  if (size == 0) return;
  if (std::fwrite(from, 1, size, F) != size) {
    std::clearerr(F);
    RaiseInOutError(101);
  }
}

void TBinaryFile::Seek(int64_t position) {
  if (!F) RaiseInOutError(103);
  // A negative position is refused like a seek the file system cannot do.
  if (position < 0 || std::fseek(F, static_cast<long>(position), SEEK_SET) != 0) RaiseInOutError(131);
}

void TBinaryFile::Close() {
  if (!F) RaiseInOutError(103);
  std::FILE* f = F;
  F = nullptr;
  if (std::fclose(f) != 0) RaiseInOutError(InOutCodeOfErrno(errno));
}

std::vector<uint8_t> ReadWholeFile(const std::string& name) {
  std::FILE* f = OpenOrRaise(name, "rb");
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
  bool failed = std::ferror(f);
  int err = errno;
  std::fclose(f);
  if (failed) RaiseInOutError(InOutCodeOfErrno(err));
  return data;
}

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
  for (;;) {
    int c = Next();
    if (c < 0) break;
    if (c == '\r') {
      if (Peek() == '\n') Next();
      break;
    }
    if (line.size() < MaxLine) line.push_back(static_cast<char>(c));
  }
  return line;
}

void TTextReader::Close() {
  if (!IsOpen) RaiseInOutError(103);
  IsOpen = false;
  Text.clear();
}

TTextWriter::~TTextWriter() {
  if (F) std::fclose(F);
}

void TTextWriter::Rewrite(const std::string& name) {
  if (F) Close();
  F = OpenOrRaise(name, "wb");
}

void TTextWriter::WriteLn(const std::string& line) {
  if (!F) RaiseInOutError(103);
  if (std::fwrite(line.data(), 1, line.size(), F) != line.size() || std::fwrite("\r\n", 1, 2, F) != 2)
    RaiseInOutError(101);
}

void TTextWriter::Flush() {
  if (!F) RaiseInOutError(103);
  if (std::fflush(F) != 0) RaiseInOutError(101);
}

void TTextWriter::Close() {
  if (!F) RaiseInOutError(103);
  std::FILE* f = F;
  F = nullptr;
  if (std::fclose(f) != 0) RaiseInOutError(101);
}
