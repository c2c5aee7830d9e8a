// The system calls of base/Files on Windows, on the system's own wide-character calls: names go to
// the system as UTF-16, its errors come back as the errno values the game's codes are made from.
#include "base/FileSystem.h"
#include "base/WideText.h"

#include <windows.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

namespace filesys {

namespace {

// The errno value of the system's last error.
int LastError() {
  switch (GetLastError()) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return EINVAL;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING: return EACCES;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

int Result(BOOL ok) { return ok ? 0 : LastError(); }

HANDLE Handle(THandle file) { return reinterpret_cast<HANDLE>(file); }

// What the open file is. A reparse point (a symbolic link or a junction) counts as a link only
// when it was opened itself rather than followed.
int Fill(HANDLE h, bool openedLink, TInfo& info) {
  info = TInfo{};
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    info.Kind = type == FILE_TYPE_CHAR ? "a character device" : "a FIFO";
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION by{};
  if (!GetFileInformationByHandle(h, &by)) return LastError();
  const DWORD attributes = by.dwFileAttributes;
  if (openedLink && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    info.Kind = "a link";
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    info.Directory = true;
    info.Kind = "a directory";
  } else if (type == FILE_TYPE_DISK) {
    info.Regular = true;
  } else {
    info.Kind = "not a regular file";
  }
  info.Size = (static_cast<uint64_t>(by.nFileSizeHigh) << 32) | by.nFileSizeLow;
  // Windows keeps one read-only bit where POSIX systems keep nine.
  info.Mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  info.Device = by.dwVolumeSerialNumber;
  info.Node = (static_cast<uint64_t>(by.nFileIndexHigh) << 32) | by.nFileIndexLow;
  // The last change of the file or of what the system keeps about it, in units of 100 ns.
  int64_t changed =
      (static_cast<int64_t>(by.ftLastWriteTime.dwHighDateTime) << 32) | by.ftLastWriteTime.dwLowDateTime;
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) && basic.ChangeTime.QuadPart != 0)
    changed = basic.ChangeTime.QuadPart;
  info.ChangedSeconds = changed / 10000000;
  info.ChangedNanoseconds = (changed % 10000000) * 100;
  return 0;
}

// The names Windows gives to devices in every folder, with any extension.
bool IsDeviceName(const std::string& name) {
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (base == device) return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

// Every open lets others read, write, rename and delete the file meanwhile, as on POSIX systems.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::string NameProblem(const std::string& name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32) return "the name holds a control character";
    if (std::strchr("\\:*?\"<>|", c)) return std::string("Windows allows no '") + c + "' in a file's name";
  }
  if (!name.empty() && (name.back() == '.' || name.back() == ' '))
    return "Windows drops a dot or blank at a name's end, so the name would stand for another file";
  if (IsDeviceName(name)) return "the name is one Windows keeps for a device in every folder";
  return {};
}

int Info(const std::string& name, bool followLinks, TInfo& info) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE h =
      CreateFileW(Wide(name).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  const int err = Fill(h, !followLinks, info);
  CloseHandle(h);
  return err;
}

int InfoOf(THandle file, TInfo& info) { return Fill(Handle(file), false, info); }

int OpenForReading(const std::string& name, THandle& file) {
  const HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  file = reinterpret_cast<THandle>(h);
  return 0;
}

int CreateNew(const std::string& name, uint32_t mode, THandle& file) {
  // CREATE_NEW refuses a name that anything has; with the reparse-point flag a link of the name
  // is never followed to make the file it points at. A file without write bits is read-only once
  // closed.
  const DWORD attributes = (mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  const HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  file = reinterpret_cast<THandle>(h);
  return 0;
}

int OpenInPlace(const std::string& name, THandle& file) {
  const HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  // Not emptied before it is known to be a regular file.
  TInfo info;
  int err = Fill(h, true, info);
  if (err == 0 && !info.Regular) err = info.Kind == "a link" ? ELOOP : EACCES;
  if (err == 0 && !SetEndOfFile(h)) err = LastError();
  if (err != 0) {
    CloseHandle(h);
    return err;
  }
  file = reinterpret_cast<THandle>(h);
  return 0;
}

int Read(THandle file, void* to, size_t size, size_t& got) {
  DWORD n = 0;
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!ReadFile(Handle(file), to, want, &n, nullptr)) return LastError();
  got = n;
  return 0;
}

int Write(THandle file, const void* from, size_t size, size_t& wrote) {
  DWORD n = 0;
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!WriteFile(Handle(file), from, want, &n, nullptr)) return LastError();
  if (n == 0 && size > 0) return EIO;
  wrote = n;
  return 0;
}

int Seek(THandle file, uint64_t position) {
  if (position > static_cast<uint64_t>(INT64_MAX)) return EINVAL;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  return Result(SetFilePointerEx(Handle(file), to, nullptr, FILE_BEGIN));
}

int Sync(THandle file) { return Result(FlushFileBuffers(Handle(file))); }

int SetMode(THandle file, uint32_t mode) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(Handle(file), FileBasicInfo, &basic, sizeof basic)) return LastError();
  if (mode & 0222) {
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  } else {
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  }
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return Result(SetFileInformationByHandle(Handle(file), FileBasicInfo, &basic, sizeof basic));
}

int Close(THandle file) { return Result(CloseHandle(Handle(file))); }

int Rename(const std::string& from, const std::string& to) {
  // A link of the name is replaced, as a rename does; the call returns once the move is on disk.
  const std::wstring source = Wide(from), target = Wide(to);
  constexpr DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(source.c_str(), target.c_str(), flags)) return 0;
  int err = LastError();
  TInfo there;
  if (err != EACCES || Info(to, false, there) != 0) return err;
  // Windows denies a move onto a folder where POSIX systems say what the name is.
  if (there.Directory) return EISDIR;
  // A read-only file is replaced as a rename replaces it on POSIX systems: its bit is taken off
  // for the move, and put back when the move fails.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return err;
  if (!SetFileAttributesW(target.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
    return err;
  if (MoveFileExW(source.c_str(), target.c_str(), flags)) return 0;
  err = LastError();
  SetFileAttributesW(target.c_str(), attributes);
  return err;
}

int Link(const std::string& from, const std::string& to) {
  // A move that may not replace takes the name only while nothing has it, on every file system
  // (a second name needs NTFS). Every caller removes `from` right after, so that it is gone
  // already does not matter.
  return Result(MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH));
}

int Remove(const std::string& name) { return Result(DeleteFileW(Wide(name).c_str())); }

int MakeFolder(const std::string& name) { return Result(CreateDirectoryW(Wide(name).c_str(), nullptr)); }

int ListFolder(const std::string& name, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW found;
  const HANDLE h = FindFirstFileW(Wide(name + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return Result(FALSE);
  do {
    const std::string n = Narrow(found.cFileName);
    if (n != "." && n != "..") names.push_back(n);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return 0;
}

// Making files but not removing them is a matter of a folder's access rules on Windows, which the
// game does not read: a temporary that cannot be removed again is reported when it happens.
bool AppendOnlyFolder(const std::string&) { return false; }

// The temporaries of ended runs are not looked for on Windows.
bool ProcessGone(const std::string&) { return false; }

std::string ProcessTag() { return std::to_string(GetCurrentProcessId()); }

std::string FullPath(const std::string& name) {
  const std::wstring wide = Wide(name);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return name;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return name;
  full.resize(got);
  return Narrow(full);
}

const char FolderSeparators[] = "/\\";

// A program unpacked anywhere keeps its files beside itself: a shortcut without a "Start in"
// folder, or a command prompt elsewhere, starts it in another working directory.
int ProgramFolder(std::string& folder) {
  folder.clear();
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return LastError();
    // A path that filled the room may have been cut short: again with more.
    if (got < path.size()) {
      path.resize(got);
      break;
    }
    if (path.size() >= 32768) return ENAMETOOLONG;
    path.resize(path.size() * 2);
  }
  const size_t end = path.find_last_of(L"\\/");
  if (end == std::wstring::npos) return ENOENT;
  // The root of a drive keeps its separator ("C:\\", not the drive's working directory "C:").
  path.resize(end == 0 || path[end - 1] == L':' ? end + 1 : end);
  folder = Narrow(path);
  return 0;
}

int ChangeFolder(const std::string& folder) { return Result(SetCurrentDirectoryW(Wide(folder).c_str())); }

std::string ErrorText(int err) { return std::strerror(err); }

// --- Temporaries removed when the program is ended from outside ---------------------------------
//
// Ctrl+C, Ctrl+Break, the console's close box, log-off and shut-down come to a console program on
// a thread of their own (SetConsoleCtrlHandler); log-off and shut-down come to a program of the
// desktop as a message to its top-level windows, of which a hidden one of ours listens on a
// thread of its own too. Either thread removes the temporaries and lets the program end.

namespace {

constexpr int TempSlots = 64;
constexpr size_t TempNameSize = 4096;
// A slot is filled before it is marked used; the ending thread reads only used slots.
char TempNames[TempSlots][TempNameSize];
std::atomic<int> TempUsed[TempSlots];
std::atomic<bool> Keeping{false};
std::atomic<int> Noted{0};

void RemoveTemporaries() {
  for (int i = 0; i < TempSlots; ++i)
    if (TempUsed[i].load()) DeleteFileW(Wide(TempNames[i]).c_str());
}

// The signal each way of ending stands for.
int SignalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;
  }
}

// Ends as Windows ends a program at Ctrl+C.
[[noreturn]] void EndNow() {
  RemoveTemporaries();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

// With a keeper the program gets one second to end itself (EndBySignal); then it ends anyway.
// A second event (a double Ctrl+C) waits out the same second instead of ending the save.
void Ending(int sig) {
  if (Keeping.load()) {
    int none = 0;
    Noted.compare_exchange_strong(none, sig);
    Sleep(1000);
  }
  EndNow();
}

BOOL WINAPI ConsoleEvent(DWORD event) {
  Ending(SignalOf(event));
  return TRUE;
}

LRESULT CALLBACK SessionWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The session ends once every program has answered: nothing is kept for a second here.
  if (message == WM_ENDSESSION && wparam) RemoveTemporaries();
  return DefWindowProcW(window, message, wparam, lparam);
}

void WatchSession() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = SessionWindow;
  wc.hInstance = instance;
  wc.lpszClassName = L"ZolbarixSession";
  if (!RegisterClassW(&wc)) return;
  if (!CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr))
    return;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

}  // namespace

bool RegisterTemporary(const std::string& name) {
  if (name.size() >= TempNameSize) return false;
  for (int i = 0; i < TempSlots; ++i) {
    if (TempUsed[i].load()) continue;
    TempNames[i][name.size()] = 0;
    std::memcpy(TempNames[i], name.data(), name.size());
    TempUsed[i].store(1);
    return true;
  }
  return false;
}

void UnregisterTemporary(const std::string& name) {
  for (int i = 0; i < TempSlots; ++i)
    if (TempUsed[i].load() && name == TempNames[i]) TempUsed[i].store(0);
}

size_t TemporaryCount() {
  size_t n = 0;
  for (int i = 0; i < TempSlots; ++i) n += TempUsed[i].load() ? 1 : 0;
  return n;
}

void InstallSignalCleanup() {
  static const bool once = [] {
    SetConsoleCtrlHandler(ConsoleEvent, TRUE);
    std::thread(WatchSession).detach();
    return true;
  }();
  (void)once;
}

void SetSignalKeeper(bool keeping) { Keeping.store(keeping); }

int SignalNoted() { return Noted.load(); }

void EndBySignal(int) { EndNow(); }

}  // namespace filesys
