// The operating system's side of base/Files: every system call the files of the game make, and
// nothing else. Only src/base/Files*.cpp include this header; each system has one source file
// implementing it (FileSystemPosix.cpp). Every call that can fail gives 0 or the system's error
// number (errno values), and never raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace filesys {

// An open file; Closed when there is none.
using THandle = intptr_t;
constexpr THandle Closed = -1;

// What stands under a name, or behind an open file.
struct TInfo {
  bool Regular = false;
  bool Directory = false;
  // "a directory", "a FIFO", ... for anything but a regular file.
  std::string Kind;
  uint64_t Size = 0;
  // The permission bits (rwx for owner, group, others), as 0644.
  uint32_t Mode = 0;
  // Which file it is, and when it last changed: two infos of one unchanged file are Same.
  uint64_t Device = 0, Node = 0;
  int64_t ChangedSeconds = 0, ChangedNanoseconds = 0;
  bool Same(const TInfo& other) const {
    return Regular && other.Regular && Device == other.Device && Node == other.Node &&
           ChangedSeconds == other.ChangedSeconds && ChangedNanoseconds == other.ChangedNanoseconds;
  }
};

// Why the system refuses the name as the name of a file in the working directory, beyond the
// folder part that Files refuses everywhere (a device name, a character it does not allow);
// empty when it has no reason.
std::string NameProblem(const std::string& name);

// The name's info; with followLinks a link stands for what it points at, without it for itself.
int Info(const std::string& name, bool followLinks, TInfo& info);
int InfoOf(THandle file, TInfo& info);

// Opens for reading (a link is followed); a FIFO or a device never blocks the open.
int OpenForReading(const std::string& name, THandle& file);
// Makes a new file of the name and opens it for writing; EEXIST when anything (a link too) has
// the name already.
int CreateNew(const std::string& name, uint32_t mode, THandle& file);
// Opens an existing regular file for writing in place, emptied first; a link is refused (ELOOP).
int OpenInPlace(const std::string& name, THandle& file);

// Reads up to size bytes (fewer only at the end of the file); got is 0 at the end.
int Read(THandle file, void* to, size_t size, size_t& got);
// Writes some of the bytes (at least one, unless it fails); wrote tells how many.
int Write(THandle file, const void* from, size_t size, size_t& wrote);
int Seek(THandle file, uint64_t position);
// Waits until the file's bytes are on the disk.
int Sync(THandle file);
int SetMode(THandle file, uint32_t mode);
int Close(THandle file);

// Gives the file the name to, replacing what had it (a link of that name is replaced, not followed).
int Rename(const std::string& from, const std::string& to);
// Gives the file a second name to, only while nothing has that name (EEXIST otherwise).
int Link(const std::string& from, const std::string& to);
int Remove(const std::string& name);
// Makes a folder (EEXIST when the name is taken, by a folder too).
int MakeFolder(const std::string& name);
// The names in a folder, "." and ".." left out, in no particular order.
int ListFolder(const std::string& name, std::vector<std::string>& names);

// Whether the folder (the working directory when empty) lets files be made but none removed or
// renamed.
bool AppendOnlyFolder(const std::string& folder = "");
// A tag of this process for private names (its id).
std::string ProcessTag();
// Whether no process of this machine has the tag (its process has ended).
bool ProcessGone(const std::string& tag);
// The name as a path from the root (the working directory before it), for messages.
std::string FullPath(const std::string& name);
// The characters that end the folder part of a name: "/", and on Windows "\\" as well.
extern const char FolderSeparators[];
// The folder the program keeps its files in when that is not the working directory it was started
// in: on Windows the folder of the program itself. 0 with folder left empty where the working
// directory is the game's folder (on POSIX systems the launcher chose it), else an error number.
int ProgramFolder(std::string& folder);
// Makes the folder the working directory.
int ChangeFolder(const std::string& folder);
// The system's text of an error number.
std::string ErrorText(int err);

// The temporaries a signal removes: a name is registered before its file is made and unregistered
// after it is gone. False when too many are registered at once.
bool RegisterTemporary(const std::string& name);
void UnregisterTemporary(const std::string& name);
size_t TemporaryCount();
// SIGTERM, SIGINT and SIGHUP remove the registered temporaries and end the program by the signal.
// With a keeper set, the signal is only noted (SignalNoted) and the program gets one second to end
// itself through EndBySignal; then it ends as without one.
void InstallSignalCleanup();
void SetSignalKeeper(bool keeping);
int SignalNoted();
[[noreturn]] void EndBySignal(int sig);

}  // namespace filesys
