// What the parts of base/Files share: the injected faults, the temporaries and the read of a
// regular file. Only src/base/Files*.cpp include it.
#pragma once

#include <cstdint>
#include <string>

#include "base/FileSystem.h"
#include "base/Files.h"

namespace fileparts {

// True when an injected fault hits this operation; err is then its error number.
bool Faulted(TFileOp op, int& err);
// The bytes a write may still take before its injected fault; SIZE_MAX without one.
size_t WriteAllowance();
void TakeWriteAllowance(size_t n);

// Writes all the bytes; 0 or the error number (the system's or an injected fault's).
int WriteAll(filesys::THandle file, const uint8_t* data, size_t size);
// Closes the file, keeping the first error.
int CloseKeeping(filesys::THandle file, int err);

// A fresh private file in the working directory holding the bytes, registered as temporary, with
// the permission bits mode (as far as the system's mask allows; exactly with exactMode) and, with
// sync, on the disk. shownName names what it stands for in the messages.
// The temporary is made in the folder of shownName.
std::string MakeTemp(const std::string& shownName, const uint8_t* data, size_t size, uint32_t mode = 0666,
                     bool exactMode = false, bool sync = false);
// The folder part of a name, with its last separator; "" for a name of the working directory.
std::string FolderOf(const std::string& name);
// Refuses a name of the game's own with a folder (CheckName), or any empty one.
void CheckAnyName(const std::string& name, bool anyFolder);
void RemoveTemp(const std::string& name);

// Opens a regular file for reading; anything else is refused before it is opened, so that a FIFO
// or a device never blocks the game.
filesys::THandle OpenRegular(const std::string& name, filesys::TInfo& info, bool anyFolder = false);
[[noreturn]] void RefuseKind(const std::string& name, const filesys::TInfo& info);

// The files this process wrote, by name, with the file each name then had.
void NoteWritten(const std::string& name);
bool WroteItself(const std::string& name, const filesys::TInfo& there);
void ForgetWritten(const std::string& name);

}  // namespace fileparts
