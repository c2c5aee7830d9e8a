// Files of the working directory, with the game's run-time file error. Every file the program
// opens goes through here; the system calls behind it are in base/FileSystem.h. The parts: the
// errors (FilesErrors.cpp), the temporaries and the signal cleanup (FilesTemporary.cpp), whole
// files (FilesWhole.cpp), the binary file and the file written as it goes (FilesBinary.cpp), the
// text files (FilesText.cpp).
//
// Every failed file operation raises EInOutError with the error code and its message. Game
// routines never catch it; the window's handler wrapper shows it in the error box, and its line
// on standard error names the file and what failed.
//
// What the game writes, it writes whole: a private temporary file first, then renamed into place
// (or linked, where no file of the name may be replaced). It never writes through a link and
// never replaces a file it did not create in this run, except its log. Temporary files are
// removed on every path, and by SIGTERM, SIGINT and SIGHUP too (InstallSignalCleanup).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Errors.h"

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
  explicit EInOutError(int code, const std::string& file = "", const std::string& failure = "");
  // A system error the game has no code of: the message is "I/O error <err>", and the line on
  // standard error adds the system's own text.
  static EInOutError OfSystem(int err, const std::string& file);
  // The game's code; for a system error it has no code of, the system's error number.
  int Code;
  // The system's error number, when the error came from the system; 0 otherwise.
  int SystemError = 0;

 private:
  EInOutError(const std::string& message, int code, const std::string& file, const std::string& failure)
      : Exception(message, file, failure), Code(code) {}
};

// What went wrong, in a few words for a message that names the file itself: the system's text
// of its error ("Is a directory"), else the error's own account.
std::string WhatFailed(const std::exception& e);
// The message of a run-time file error code ("I/O error N" for a code without its own).
std::string InOutErrorMessage(int code);
// The game's code of a system errno; 0 when the game has none for it.
int InOutCodeOfErrno(int err);
[[noreturn]] void RaiseInOutError(int code, const std::string& file = "", const std::string& failure = "");
// Raises the game's error for a failed system call on the file.
[[noreturn]] void RaiseSystemError(int err, const std::string& file);

// Refuses (code 3, "Invalid filename") a name that is empty, holds a directory part or a NUL.
void CheckName(const std::string& name);
// True for a regular file (a link is followed).
bool FileExists(const std::string& name);
// True when the name, links followed, stands for anything at all (a FIFO or a directory too).
bool NameInUse(const std::string& name);

// What stands under a name and when it last changed (a folder changes as entries come and go):
// two equal marks of one name mean nothing changed between the looks. Not There when nothing
// stands under the name.
struct TChangeMark {
  bool There = false;
  uint64_t Device = 0, Node = 0;
  int64_t Seconds = 0, Nanoseconds = 0;
  bool operator==(const TChangeMark&) const = default;
};
TChangeMark ChangeMarkOf(const std::string& name);
// True when the file was deleted.
bool DeleteFile(const std::string& name);
// Makes a folder of the game's in the working directory (its runs/) unless a folder of the name
// is there already. False when the name is something else or the folder cannot be made.
bool MakeFolder(const std::string& name);
// The names of the regular files in a folder (links followed), sorted; none when it cannot be
// read.
std::vector<std::string> FolderFiles(const std::string& folder);
// Whether two names stand for one file: the same file when it exists (links followed), else the
// same name in the same folder.
bool SameFile(const std::string& a, const std::string& b);
// Makes the folders of a path to a file that do not exist yet (the player's preferences folder),
// each one only the user may enter; a part that exists and is no folder, or a folder that cannot
// be made, raises EInOutError naming it.
void MakeFoldersFor(const std::string& path);
// The name as a path from the root, for messages.
std::string FullPath(const std::string& name);
// Makes the game's folder the working directory where it is not already: on Windows the folder of
// the program itself, whatever folder it was started in (elsewhere the working directory is the
// game's folder and nothing changes). The names given, files the player named on the command line,
// are first made whole paths against the folder it was started in. Empty, or why the folder could
// not be entered.
std::string EnterGameFolder(const std::vector<std::string*>& names);

// The most one text file may hold: far above any settings or level file.
constexpr size_t MaxTextFileSize = 64u << 20;

// The whole content of a regular file of at most maxSize bytes. Anything but a regular file (a
// directory, a FIFO, a device, a link to one) is refused with "File access denied" without
// waiting on it; a larger file is refused with a message saying so.
// With anyFolder the name may hold a folder (a file the player named, not one of the game's).
std::vector<uint8_t> ReadWholeFile(const std::string& name, size_t maxSize, bool anyFolder = false);
std::vector<uint8_t> ReadWholeFile(const std::string& name);  // at most MaxTextFileSize

// How a whole file is written.
struct TWriteOptions {
  // An existing file of the name (or a link of the name, which is not followed) is replaced;
  // without it only a file this process wrote itself is, and any other is refused.
  bool MayReplace = false;
  // The previous version is kept whole as NAME.bak, with its permission bits.
  bool KeepBackup = false;
  // The bytes are on the disk before the file takes the name.
  bool Sync = false;
  // The new file gets the permission bits of the one it replaces.
  bool KeepMode = false;
  // The name may hold a folder (a file the player named); the temporary is made beside it.
  bool AnyFolder = false;
};

// How a file the player edits is saved (the level editor): it replaces the file, keeps the
// previous version as NAME.bak, both with the file's permission bits, on the disk before the
// file takes the name; the name may hold a folder.
inline TWriteOptions EditedFileOptions() {
  TWriteOptions options;
  options.MayReplace = true;
  options.KeepBackup = true;
  options.Sync = true;
  options.KeepMode = true;
  options.AnyFolder = true;
  return options;
}

// Writes a file whole: the bytes go to a private temporary file, which then takes the name; a
// file of the name that may not be replaced is refused with "File access denied". Nothing is left
// behind when a write fails. In a folder where files can be made but not removed or renamed, the
// file is written in place instead (no temporary could go again).
void WriteWholeFile(const std::string& name, const uint8_t* data, size_t size, const TWriteOptions& options);
void WriteWholeFile(const std::string& name, const uint8_t* data, size_t size, bool mayReplace);
// Writes a new file whole under the first free name of nameOf(1), nameOf(2), ... (at most
// attempts of them): no file is ever replaced. Gives the name taken.
std::string WriteFreshFile(const std::function<std::string(int)>& nameOf, int attempts, const uint8_t* data,
                           size_t size, const TWriteOptions& options = {});

// A private copy of some bytes in the working directory, under a name no other file has, for a
// loader that reads files. It goes away with the object (and at a signal, see above).
class TTempCopy {
 public:
  // shownName is the name the copy stands for, for the messages.
  TTempCopy(const std::string& shownName, const uint8_t* data, size_t size);
  ~TTempCopy();
  TTempCopy(const TTempCopy&) = delete;
  TTempCopy& operator=(const TTempCopy&) = delete;
  const std::string& Path() const { return Path_; }

 private:
  std::string Path_;
};

// While kept in memory, a TTempCopy writes no file (headless playback writes nothing).
void KeepCopiesInMemory(bool inMemory);

// Removes the temporary files at SIGTERM, SIGINT and SIGHUP, then ends the program by the signal.
void InstallSignalCleanup();
// While kept, such a signal is only noted (SignalKept gives it, 0 before one), and the program has
// one second to save what it holds and end through EndBySignal; then it ends as without.
void KeepSignals(bool keeping);
int SignalKept();
[[noreturn]] void EndBySignal(int sig);
// The temporary files that exist now (for tests).
size_t TemporaryFileCount();
// Removes the game's own temporary files (.zolbarix-PID-N.tmp) in the folder ("" the working
// directory) that a run killed before it could remove them left behind: only where no process of
// this machine has that id any more, and only when they last changed minAge seconds or more
// before nowSeconds (so that a copy of the game on another machine sharing the folder, whose ids
// mean nothing here, cannot be saving through one). Gives how many went.
constexpr int64_t StaleTemporaryAge = 15 * 60;
size_t ClearStaleTemporaries(const std::string& folder, int64_t nowSeconds,
                             int64_t minAge = StaleTemporaryAge);

// For tests and the fuzz targets: the next file operations of a kind fail with this errno, a
// write after `after` more bytes. Cleared by ClearFileFault.
enum class TFileOp { Open, Read, Write, Rename, Sync };
void InjectFileFault(TFileOp op, int err, size_t after = 0);
// The next operation of the kind raises the signal first, then goes on (a signal at that point).
void InjectFileSignal(TFileOp op, int sig);
void ClearFileFault();

// A file of raw bytes, read in units of one byte, positioned by seeking.
class TBinaryFile {
 public:
  TBinaryFile() = default;
  TBinaryFile(const TBinaryFile&) = delete;
  TBinaryFile& operator=(const TBinaryFile&) = delete;
  ~TBinaryFile();

  // Opens an existing regular file for reading only (with anyFolder the name may hold a folder).
  void ResetReadOnly(const std::string& name, bool anyFolder = false);
  // Reads bytes held in memory as if they were a file named name.
  void OpenBytes(std::vector<uint8_t> bytes, const std::string& name);
  // Reads exactly size bytes; fewer raise "Read beyond end of file" (IoReadBeyondEnd).
  void Read(void* to, size_t size);
  void Seek(int64_t position);
  int64_t Size() const;
  void Close();
  bool IsOpen() const { return Handle != -1 || InMemory; }
  const std::string& Name() const { return Name_; }

 private:
  static constexpr size_t ReadStep = 65536;
  intptr_t Handle = -1;
  bool InMemory = false;
  std::vector<uint8_t> Bytes;  // in memory: the whole file; on disk: what was read last
  size_t Pos = 0;
  std::vector<uint8_t> Buffered;
  size_t BufferAt = 0;
  int64_t Size_ = 0;
  std::string Name_;
};

// A new file written as it goes, for a recording: it never replaces anything of its name.
class TOutputFile {
 public:
  TOutputFile() = default;
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;
  ~TOutputFile();

  // Makes the file (the name may hold a folder); a name that is taken (a file, a link, a folder)
  // is refused, saying which.
  void CreateNew(const std::string& name);
  void Append(const uint8_t* data, size_t size);
  void Sync();
  void Close();
  // Closes and removes the file this object made (a start that failed).
  void Discard();
  bool IsOpen() const { return Handle != -1; }
  const std::string& Name() const { return Name_; }

 private:
  intptr_t Handle = -1;
  std::string Name_;
};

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

// Whether the text, read by the game's rules, holds a line feed that follows no carriage return.
bool HasLoneLineFeed(const std::vector<uint8_t>& text);

// A text file written line by line with CR LF line ends. The lines are kept in memory; Flush
// and Close write the whole file again (WriteWholeFile, replacing it).
class TTextWriter {
 public:
  TTextWriter() = default;
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;

  void Rewrite(const std::string& name);
  void WriteLn(const std::string& line);
  void Flush();
  // Closing writes the buffer out.
  void Close();
  bool IsOpen() const { return Open_; }

 private:
  bool Open_ = false;
  std::string Name;
  std::string Text;
  // What the file on disk holds already.
  std::string Written;
  bool EverWritten = false;
};
