// Private temporary files, removed on every path and at a signal; the injected faults; the
// record of the files this process wrote.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>

#include "base/FilesPrivate.h"

namespace fileparts {

namespace {

// Creates temporary files that are registered for removal, sweeps up those left by dead processes,
// and remembers which files this process wrote. A single armed fault, shared by all file
// operations, can make one kind of operation fail or raise a signal; writes consult it before each
// step. Temporaries are registered before they exist and unregistered after removal, so the
// registry covers their whole life.
struct TFault {
  bool Armed = false;
  int Signal = 0;
  TFileOp Op = TFileOp::Open;
  int Err = 0;
  size_t After = 0;
};
TFault Fault;
unsigned TempCounter = 0;

std::map<std::string, filesys::TInfo>& Written() {
  static std::map<std::string, filesys::TInfo> written;
  return written;
}

}  // namespace

bool Faulted(TFileOp op, int& err) {
  if (!Fault.Armed || Fault.Op != op) return false;
  if (Fault.Signal) {
    // The fault is cleared before the signal is raised, so a handler that returns or does file
    // work does not set it off again. The operation itself then goes on normally.
    const int sig = Fault.Signal;
    Fault = {};
    std::raise(sig);
    return false;
  }
  // A write fault waits until its allowance is used up; WriteAll limits its steps to reach that
  // point exactly.
  if (op == TFileOp::Write && Fault.After > 0) return false;
  err = Fault.Err;
  return true;
}

size_t WriteAllowance() { return Fault.Armed && Fault.Op == TFileOp::Write ? Fault.After : SIZE_MAX; }

void TakeWriteAllowance(size_t n) {
  // Taking at most what is left stops the unsigned count from wrapping below zero.
  if (Fault.Armed && Fault.Op == TFileOp::Write) Fault.After -= std::min(n, Fault.After);
}

int WriteAll(filesys::THandle file, const uint8_t* data, size_t size) {
  while (size > 0) {
    int err = 0;
    if (Faulted(TFileOp::Write, err)) return err;
    // With 10 bytes allowed and 25 to write, the first step writes 10 and the next turn returns
    // the fault. A write of exactly 10 succeeds, and the fault hits the following one.
    const size_t n = std::min(size, WriteAllowance());
    size_t wrote = 0;
    if ((err = filesys::Write(file, data, n, wrote)) != 0) return err;
    TakeWriteAllowance(wrote);
    data += wrote;
    size -= wrote;
  }
  return 0;
}

int CloseKeeping(filesys::THandle file, int err) {
  const int closed = filesys::Close(file);
  // The file is closed even after an earlier error, but a close error counts only when nothing
  // failed before it.
  return err ? err : closed;
}

std::string MakeTemp(const std::string& shownName, const uint8_t* data, size_t size, uint32_t mode,
                     bool exactMode, bool sync) {
  for (int attempt = 0;; ++attempt) {
    const std::string name = FolderOf(shownName) + ".zolbarix-" + filesys::ProcessTag() + "-" +
                             std::to_string(++TempCounter) + ".tmp";
    // Registering first leaves no moment in which the file exists unknown to the signal cleanup.
    if (!filesys::RegisterTemporary(name))
      RaiseInOutError(IoTooManyOpenFiles, shownName, "too many temporary files at once");
    int err = 0;
    filesys::THandle file = filesys::Closed;
    if (!Faulted(TFileOp::Open, err)) err = filesys::CreateNew(name, mode, file);
    if (err != 0) {
      filesys::UnregisterTemporary(name);
      // Each retry takes a new counter value and so a new name; after 101 taken names the error is
      // raised.
      if (err == EEXIST && attempt < 100) continue;  // a left-over of an earlier run
      RaiseSystemError(err, shownName);
    }
    err = WriteAll(file, data, size);
    // Creation is subject to the system's mask, so exact permission bits must be set on the open
    // file.
    if (err == 0 && exactMode) err = filesys::SetMode(file, mode);
    if (err == 0 && sync && !Faulted(TFileOp::Sync, err)) err = filesys::Sync(file);
    err = CloseKeeping(file, err);
    if (err != 0) {
      RemoveTemp(name);
      RaiseSystemError(err, shownName);
    }
    return name;
  }
}

std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of(filesys::FolderSeparators);
  // "saves/a.txt" gives "saves/", so a bare file name can be added directly.
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

void CheckAnyName(const std::string& name, bool anyFolder) {
  if (!anyFolder) return CheckName(name);
  if (name.empty() || std::strchr(filesys::FolderSeparators, name.back()) ||
      name.find('\0') != std::string::npos)
    RaiseInOutError(IoInvalidFilename, name, "Invalid filename: empty, a folder, or with a NUL");
}

void RemoveTemp(const std::string& name) {
  // Removal comes before unregistering, so a signal between the two still finds the name
  // registered.
  filesys::Remove(name);
  filesys::UnregisterTemporary(name);
}

void NoteWritten(const std::string& name) {
  filesys::TInfo now;
  if (filesys::Info(name, false, now) == 0) Written()[name] = now;
}

bool WroteItself(const std::string& name, const filesys::TInfo& there) {
  auto it = Written().find(name);
  // The name alone is not enough: if another file has since taken it, the recorded one no longer
  // matches and the name does not count as ours.
  return it != Written().end() && it->second.Same(there);
}

void ForgetWritten(const std::string& name) { Written().erase(name); }

}  // namespace fileparts

void InstallSignalCleanup() { filesys::InstallSignalCleanup(); }

void KeepSignals(bool keeping) { filesys::SetSignalKeeper(keeping); }

int SignalKept() { return filesys::SignalNoted(); }

void EndBySignal(int sig) { filesys::EndBySignal(sig); }

size_t TemporaryFileCount() { return filesys::TemporaryCount(); }

size_t ClearStaleTemporaries(const std::string& folder, int64_t nowSeconds, int64_t minAge) {
  std::vector<std::string> names;
  if (filesys::ListFolder(folder.empty() ? "." : folder, names) != 0) return 0;
  const std::string prefix = ".zolbarix-", suffix = ".tmp";
  // An empty folder is listed as "." but adds nothing to the names; "saves" becomes "saves/".
  const std::string at = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const auto digits = [](const std::string& s) {
    // Twenty digits is the length of the largest unsigned 64-bit number.
    return !s.empty() && s.size() <= 20 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  size_t removed = 0;
  for (const std::string& name : names) {
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const size_t dash = middle.find('-');
    // ".zolbarix-123-4.tmp" leaves "123-4", process tag and counter; any other shape is left
    // alone.
    if (dash == std::string::npos || !digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1)))
      continue;
    filesys::TInfo info;
    // A link or anything but a regular file of that name is not the game's.
    if (filesys::Info(at + name, false, info) != 0 || !info.Regular) continue;
    // Both must hold: old enough and its process gone. With minAge 3600, a file changed 3000
    // seconds ago stays even if its process has ended.
    if (nowSeconds - info.ChangedSeconds < minAge || !filesys::ProcessGone(middle.substr(0, dash))) continue;
    if (filesys::Remove(at + name) == 0) ++removed;
  }
  return removed;
}

// Arming replaces any earlier fault. An error fault stays armed until cleared or replaced, unlike
// a signal, which fires once.
void InjectFileFault(TFileOp op, int err, size_t after) { fileparts::Fault = {true, 0, op, err, after}; }
void InjectFileSignal(TFileOp op, int sig) { fileparts::Fault = {true, sig, op, 0, 0}; }
void ClearFileFault() { fileparts::Fault = {}; }
