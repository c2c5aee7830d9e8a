// Files of the working directory, with the game's run-time file error.
//
// Every failed file operation raises EInOutError with the error code and its message. Game
// routines never catch it; the window's handler wrapper shows it in the error box.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"

// The codes of the run-time file error.
constexpr int IoFileNotFound = 2;           // "File not found"
constexpr int IoInvalidFilename = 3;        // "Invalid filename": empty, or with a directory part
constexpr int IoTooManyOpenFiles = 4;       // "Too many open files"
constexpr int IoAccessDenied = 5;           // "File access denied", also for a directory
constexpr int IoReadBeyondEnd = 100;        // "Read beyond end of file"
constexpr int IoDiskFull = 101;             // "Disk full"
constexpr int IoFileNotOpen = 103;          // an operation on a file that is not open
constexpr int IoInvalidNumericInput = 106;  // "Invalid numeric input"
constexpr int IoBadSeek = 131;              // a seek the file system refuses, or to a negative position

class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  int Code;
};

// The message of a run-time file error code ("I/O error N" for a code without its own).
std::string InOutErrorMessage(int code);
// Maps a system errno onto the game's codes.
int InOutCodeOfErrno(int err);
[[noreturn]] void RaiseInOutError(int code);

bool FileExists(const std::string& name);
// True when the file was deleted.
bool DeleteFile(const std::string& name);

// A file of raw bytes read and written in units of one byte, positioned by seeking.
class TBinaryFile {
 public:
  TBinaryFile() = default;
  TBinaryFile(const TBinaryFile&) = delete;
  TBinaryFile& operator=(const TBinaryFile&) = delete;
  ~TBinaryFile();

  // Opens an existing file for reading and writing.
  void Reset(const std::string& name);
  // Opens an existing file for reading only.
  void ResetReadOnly(const std::string& name);
  // Creates the file, emptying one that exists.
  void Rewrite(const std::string& name);
  // Reads exactly size bytes; fewer raise "Read beyond end of file" (IoReadBeyondEnd).
  void Read(void* to, size_t size);
  void Write(const void* from, size_t size);
  void Seek(int64_t position);
  void Close();
  bool IsOpen() const { return F != nullptr; }

 private:
  std::FILE* F = nullptr;
};

// The whole content of a file.
std::vector<uint8_t> ReadWholeFile(const std::string& name);

// A text file read line by line with the game's line rules: a line ends at CR, optionally
// followed by LF; a lone LF is an ordinary character; the text ends at the end of the file or at
// its first byte 26. Reading past the end gives empty lines. A line keeps at most its first 255
// characters (the rest of it is skipped).
class TTextReader {
 public:
  static constexpr size_t MaxLine = 255;
  TTextReader() = default;
  TTextReader(const TTextReader&) = delete;
  TTextReader& operator=(const TTextReader&) = delete;

  // Reads the whole file; the lines then come from memory.
  void Reset(const std::string& name);
  // Reads the lines of a text already in memory.
  void Open(std::vector<uint8_t> text);
  bool Eof();
  std::string ReadLine();
  void Close();

 private:
  int Peek();
  int Next();
  bool IsOpen = false;
  std::vector<uint8_t> Text;
  size_t Pos = 0;
};

// A text file written line by line with CR LF line ends.
class TTextWriter {
 public:
  TTextWriter() = default;
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;
  ~TTextWriter();

  void Rewrite(const std::string& name);
  void WriteLn(const std::string& line);
  void Flush();
  // Closing writes the buffer out.
  void Close();
  bool IsOpen() const { return F != nullptr; }

 private:
  std::FILE* F = nullptr;
};
