// Whole files: the checks of a name, the read of a whole regular file, and the write of a whole
// file through a private temporary.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "base/FilesPrivate.h"

namespace fileparts {

namespace {

// The private copies kept in memory, in a folder where no temporary file could be removed again.
std::map<std::string, std::vector<uint8_t>>& MemoryCopies() {
  static std::map<std::string, std::vector<uint8_t>> copies;
  return copies;
}

}  // namespace

void RefuseKind(const std::string& name, const filesys::TInfo& info) {
  EInOutError e(IoAccessDenied, name,
                "is " + info.Kind + ", not a regular file; the game reads only regular files");
  if (info.Directory) e.SystemError = EISDIR;
  throw e;
}

filesys::THandle OpenRegular(const std::string& name, filesys::TInfo& info, bool anyFolder) {
  CheckAnyName(name, anyFolder);
  int err = 0;
  if (Faulted(TFileOp::Open, err)) RaiseSystemError(err, name);
  if ((err = filesys::Info(name, true, info)) != 0) RaiseSystemError(err, name);
  if (!info.Regular) RefuseKind(name, info);
  filesys::THandle file = filesys::Closed;
  if ((err = filesys::OpenForReading(name, file)) != 0) RaiseSystemError(err, name);
  // The name may have been given to something else between the two looks.
  if ((err = filesys::InfoOf(file, info)) != 0 || !info.Regular) {
    filesys::Close(file);
    if (err == 0) RefuseKind(name, info);
    RaiseSystemError(err, name);
  }
  return file;
}

bool KeepsCopyInMemory(const std::string& name, std::vector<uint8_t>& bytes) {
  auto it = MemoryCopies().find(name);
  if (it == MemoryCopies().end()) return false;
  bytes = it->second;
  return true;
}

bool CopiesInMemory = false;

std::string MakeCopy(const std::string& shownName, const uint8_t* data, size_t size) {
  // In a folder where files can be made but not removed, a temporary would stay for good.
  if (!CopiesInMemory && !filesys::AppendOnlyFolder()) return MakeTemp(shownName, data, size);
  static unsigned counter = 0;
  const std::string name = ".zolbarix-" + filesys::ProcessTag() + "-memory-" + std::to_string(++counter);
  MemoryCopies()[name].assign(data, data + size);
  return name;
}

void RemoveCopy(const std::string& name) {
  if (MemoryCopies().erase(name) == 0) RemoveTemp(name);
}

}  // namespace fileparts

using namespace fileparts;

bool FileExists(const std::string& name) {
  filesys::TInfo info;
  return !name.empty() && filesys::Info(name, true, info) == 0 && info.Regular;
}

bool NameInUse(const std::string& name) {
  filesys::TInfo info;
  return !name.empty() && filesys::Info(name, true, info) == 0;
}

TChangeMark ChangeMarkOf(const std::string& name) {
  filesys::TInfo info;
  if (name.empty() || filesys::Info(name, true, info) != 0) return {};
  return {true, info.Device, info.Node, info.ChangedSeconds, info.ChangedNanoseconds};
}

bool DeleteFile(const std::string& name) {
  ForgetWritten(name);
  return !name.empty() && filesys::Remove(name) == 0;
}

bool MakeFolder(const std::string& name) {
  filesys::TInfo info;
  if (filesys::Info(name, false, info) == 0) return info.Directory;
  return filesys::MakeFolder(name) == 0;
}

std::vector<std::string> FolderFiles(const std::string& folder) {
  std::vector<std::string> names, files;
  if (filesys::ListFolder(folder, names) != 0) return files;
  for (const std::string& n : names) {
    filesys::TInfo info;
    if (filesys::Info(folder + "/" + n, true, info) == 0 && info.Regular) files.push_back(n);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string FullPath(const std::string& name) { return filesys::FullPath(name); }

std::string EnterGameFolder(const std::vector<std::string*>& names) {
  std::string folder;
  int err = filesys::ProgramFolder(folder);
  if (err == 0 && folder.empty()) return {};
  if (err == 0) {
    for (std::string* name : names)
      if (!name->empty()) *name = filesys::FullPath(*name);
    err = filesys::ChangeFolder(folder);
  }
  return err == 0 ? std::string()
                  : "cannot enter the game's folder " + folder + ": " + filesys::ErrorText(err);
}

void MakeFoldersFor(const std::string& path) {
  // Every folder of the path, from the root down; "C:\" and "/" are never made.
  for (size_t at = path.find_first_of("/\\", 1); at != std::string::npos;
       at = path.find_first_of("/\\", at + 1)) {
    const std::string folder = path.substr(0, at);
    if (folder.empty() || folder.back() == ':' || folder == "\\") continue;
    filesys::TInfo info;
    if (filesys::Info(folder, true, info) == 0) {
      if (!info.Directory) RaiseSystemError(ENOTDIR, folder);
      continue;
    }
    const int err = filesys::MakeFolder(folder);
    if (err != 0 && err != EEXIST) RaiseSystemError(err, folder);
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  filesys::TInfo x, y;
  const bool hasX = filesys::Info(a, true, x) == 0, hasY = filesys::Info(b, true, y) == 0;
  if (hasX || hasY) return hasX && hasY && x.Device == y.Device && x.Node == y.Node;
  const auto base = [](const std::string& n) {
    const size_t slash = n.find_last_of(filesys::FolderSeparators);
    return slash == std::string::npos ? n : n.substr(slash + 1);
  };
  const auto folder = [](const std::string& n) {
    const std::string f = FolderOf(n);
    return f.empty() ? std::string(".") : f;
  };
  return base(a) == base(b) && filesys::Info(folder(a), true, x) == 0 &&
         filesys::Info(folder(b), true, y) == 0 && x.Device == y.Device && x.Node == y.Node;
}

void KeepCopiesInMemory(bool inMemory) { CopiesInMemory = inMemory; }

std::vector<uint8_t> ReadWholeFile(const std::string& name, size_t maxSize, bool anyFolder) {
  std::vector<uint8_t> copy;
  if (KeepsCopyInMemory(name, copy)) return copy;
  filesys::TInfo info;
  const filesys::THandle file = OpenRegular(name, info, anyFolder);
  if (info.Size > maxSize) {
    filesys::Close(file);
    throw Exception(
        name + " is larger than the " + std::to_string(maxSize >> 20) + " MB a file of the game may hold",
        name,
        "holds " + std::to_string(info.Size) + " bytes; the game reads at most " + std::to_string(maxSize));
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
    int err = 0;
    size_t n = 0;
    if (Faulted(TFileOp::Read, err) || (err = filesys::Read(file, to, want, n)) != 0) {
      filesys::Close(file);
      RaiseSystemError(err, name);
    }
    if (n == 0) break;
    if (to == scratch) {
      // The file grew: the data takes the step and what was read into it.
      data.resize(data.size() + want);
      std::memcpy(data.data() + got, scratch, n);
    }
    got += n;
  }
  filesys::Close(file);
  data.resize(got);
  return data;
}

std::vector<uint8_t> ReadWholeFile(const std::string& name) { return ReadWholeFile(name, MaxTextFileSize); }

namespace {

[[noreturn]] void RefuseExisting(const std::string& name) {
  RaiseInOutError(
      IoAccessDenied, name,
      "a file or link of this name exists already, and the game replaces no file it did not write");
}

// The files whose write in place failed in this run after they were emptied: cut, until a write
// of them ends whole. Their backup holds the last whole version.
std::set<std::string>& CutFiles() {
  static std::set<std::string> cut;
  return cut;
}

// In a folder where files can be made but none removed or renamed no temporary could go again:
// the file is written in place, a file of the name emptied first.
void WriteInPlace(const std::string& name, const uint8_t* data, size_t size, bool exists, uint32_t mode,
                  bool exactMode, bool sync) {
  int err = 0;
  filesys::THandle file = filesys::Closed;
  if (!Faulted(TFileOp::Open, err))
    err = exists ? filesys::OpenInPlace(name, file) : filesys::CreateNew(name, mode, file);
  if (err != 0) RaiseSystemError(err, name);
  CutFiles().insert(name);
  err = WriteAll(file, data, size);
  if (err == 0 && exactMode) err = filesys::SetMode(file, mode);
  if (err == 0 && sync && !Faulted(TFileOp::Sync, err)) err = filesys::Sync(file);
  err = CloseKeeping(file, err);
  if (err != 0) RaiseSystemError(err, name);
  CutFiles().erase(name);
  NoteWritten(name);
}

// Writes the file whole; false (nothing written) when the name is taken and may not be replaced.
// A fresh file replaces nothing, not even a file this process wrote.
bool TryWriteWhole(const std::string& name, const uint8_t* data, size_t size, const TWriteOptions& options,
                   bool fresh = false) {
  CheckAnyName(name, options.AnyFolder);
  filesys::TInfo there, target;
  const bool exists = filesys::Info(name, false, there) == 0;
  // A name that may be replaced is renamed onto even when it was free a moment ago: another copy
  // of the game may have taken it meanwhile.
  const bool replaces = !fresh && (options.MayReplace || (exists && WroteItself(name, there)));
  if (exists && !replaces) return false;
  const bool hasTarget = exists && filesys::Info(name, true, target) == 0 && target.Regular;
  const bool exactMode = options.KeepMode && hasTarget;
  const uint32_t mode = exactMode ? target.Mode : 0666;
  // Where renames are refused (the folder of the file, which need not be the working directory).
  const bool inPlace = filesys::AppendOnlyFolder(FolderOf(name));
  // A file cut by a failed write in place is no previous version: the backup made before that
  // write holds the last whole one, and stays.
  const bool cut = inPlace && CutFiles().count(name) > 0;
  if (options.KeepBackup && hasTarget && !cut) {
    // The backup is the previous version whole, with its permission bits.
    const std::vector<uint8_t> old = ReadWholeFile(name, MaxTextFileSize, true);
    const std::string backup = name + ".bak";
    filesys::TInfo was;
    if (inPlace) {
      WriteInPlace(backup, old.data(), old.size(), filesys::Info(backup, false, was) == 0, target.Mode, true,
                   options.Sync);
    } else {
      const std::string temp = MakeTemp(backup, old.data(), old.size(), target.Mode, true, options.Sync);
      int err = 0;
      if (!Faulted(TFileOp::Rename, err)) err = filesys::Rename(temp, backup);
      RemoveTemp(temp);
      if (err != 0) RaiseSystemError(err, backup);
      NoteWritten(backup);
    }
  }
  if (inPlace) {
    WriteInPlace(name, data, size, exists, mode, exactMode, options.Sync);
    return true;
  }
  const std::string temp = MakeTemp(name, data, size, mode, exactMode, options.Sync);
  int err = 0;
  if (Faulted(TFileOp::Rename, err)) {
  } else if (replaces) {
    // A link of the name is replaced, not followed.
    err = filesys::Rename(temp, name);
  } else {
    // Takes the name only while nothing has it, so a file made meanwhile is never replaced.
    err = filesys::Link(temp, name);
  }
  RemoveTemp(temp);
  if (err == EEXIST) return false;
  if (err != 0) RaiseSystemError(err, name);
  NoteWritten(name);
  return true;
}

}  // namespace

void WriteWholeFile(const std::string& name, const uint8_t* data, size_t size, const TWriteOptions& options) {
  if (!TryWriteWhole(name, data, size, options)) RefuseExisting(name);
}

void WriteWholeFile(const std::string& name, const uint8_t* data, size_t size, bool mayReplace) {
  TWriteOptions options;
  options.MayReplace = mayReplace;
  WriteWholeFile(name, data, size, options);
}

std::string WriteFreshFile(const std::function<std::string(int)>& nameOf, int attempts, const uint8_t* data,
                           size_t size, const TWriteOptions& options) {
  TWriteOptions fresh = options;
  fresh.MayReplace = false;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    const std::string name = nameOf(attempt);
    if (TryWriteWhole(name, data, size, fresh, true)) return name;
  }
  RaiseInOutError(IoAccessDenied, nameOf(1),
                  "this name and the next " + std::to_string(attempts - 1) + " are taken");
}

TTempCopy::TTempCopy(const std::string& shownName, const uint8_t* data, size_t size)
    : Path_(MakeCopy(shownName, data, size)) {}

TTempCopy::~TTempCopy() { RemoveCopy(Path_); }
