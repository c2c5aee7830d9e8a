// The system calls of the files (data/Files.cpp), behind one narrow header: FilesPosix.cpp holds
// them for Linux and the other POSIX systems, FilesWindows.cpp for Windows. Everything the game
// promises about its files (regular files only, no link followed, no file of the player's
// replaced, temporary files removed on every path) is decided in Files.cpp; these calls only do
// what they say. Failures are errno values (Windows' own errors translated), 0 is success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fsys {

enum class TKind { Regular, Directory, Fifo, CharDevice, BlockDevice, Socket, Link, Other };

// What a name stands for.
struct TInfo {
  TKind Kind = TKind::Other;
  uint64_t Size = 0;
  // Which file it is and its last change: equal only for the same file, unchanged.
  uint64_t Device = 0, Node = 0;
  int64_t ChangedSec = 0, ChangedNsec = 0;
  bool SameFile(const TInfo& other) const {
    return Kind == other.Kind && Device == other.Device && Node == other.Node && ChangedSec == other.ChangedSec &&
           ChangedNsec == other.ChangedNsec;
  }
};

// An open file: a descriptor on POSIX, a handle on Windows.
using THandle = intptr_t;
constexpr THandle NoHandle = -1;

// A reason the system refuses the name as a name of a file of the working directory (beyond the
// directory part Files refuses everywhere); empty when it has none.
std::string NameProblem(const std::string& name);
// The name's file, a link followed (follow) or the link itself.
int Stat(const std::string& name, bool follow, TInfo& info);
// Opens an existing file for reading without waiting on it (a FIFO or device never blocks) and
// gives what it is; the caller refuses anything but a regular file.
int OpenRead(const std::string& name, THandle& handle, TInfo& info);
// Reads up to size bytes; got 0 at the end.
int Read(THandle handle, void* to, size_t size, size_t& got);
// Makes a new file of the name for writing, only while no file, link or anything has the name.
int CreateNew(const std::string& name, THandle& handle);
// Writes some of the bytes.
int Write(THandle handle, const void* from, size_t size, size_t& put);
// Closes the handle; the error a close reports (a delayed write that failed).
int Close(THandle handle);
// A stdio stream on the open handle, which it then owns; nullptr with errno set.
std::FILE* Stream(THandle handle);
// Gives the file `from` the name `to`, replacing what has it (a link is replaced, not followed),
// and has the change on the disk before it returns where the system can.
int Replace(const std::string& from, const std::string& to);
// Gives the file `from` the name `to`, only while nothing has that name (EEXIST); the name `from`
// may be gone afterwards or still stand for the file.
int LinkNew(const std::string& from, const std::string& to);
int Remove(const std::string& name);
// The process's number, for private names.
uint64_t ProcessId();
// Runs cleanup (which may only remove files) when the program is ended from outside: SIGTERM,
// SIGINT and SIGHUP on POSIX; Ctrl+C, Ctrl+Break, the console's close, log-off and shut-down on
// Windows. The program then ends as the event would have ended it.
void OnOutsideEnd(void (*cleanup)());

}  // namespace fsys
