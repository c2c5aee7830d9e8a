// The files' system calls on Windows (data/FileSystem.h), on the system's own wide-character
// calls: names go to the system as UTF-16, errors come back as the errno values Files knows.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "data/FileSystem.h"

namespace fsys {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// The errno value of the system's last error.
int LastError() {
  switch (GetLastError()) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_DIRECTORY: return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING: case ERROR_CANT_RESOLVE_FILENAME: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

int64_t Ticks(const LARGE_INTEGER& t) { return t.QuadPart; }

// What the open handle stands for.
int Describe(HANDLE h, bool isLink, TInfo& info) {
  BY_HANDLE_FILE_INFORMATION by{};
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    info = TInfo{};
    info.Kind = type == FILE_TYPE_CHAR ? TKind::CharDevice : TKind::Fifo;
    return 0;
  }
  if (!GetFileInformationByHandle(h, &by)) return LastError();
  const bool directory = (by.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.Kind = isLink && (by.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? TKind::Link
              : directory                                                  ? TKind::Directory
              : type == FILE_TYPE_DISK                                     ? TKind::Regular
                                                                           : TKind::Other;
  info.Size = (static_cast<uint64_t>(by.nFileSizeHigh) << 32) | by.nFileSizeLow;
  info.Device = by.dwVolumeSerialNumber;
  info.Node = (static_cast<uint64_t>(by.nFileIndexHigh) << 32) | by.nFileIndexLow;
  // The time of the last change of the file or of what the system keeps about it, in 100 ns.
  FILE_BASIC_INFO basic{};
  int64_t changed = (static_cast<int64_t>(by.ftLastWriteTime.dwHighDateTime) << 32) | by.ftLastWriteTime.dwLowDateTime;
  if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) changed = Ticks(basic.ChangeTime);
  info.ChangedSec = changed / 10000000;
  info.ChangedNsec = (changed % 10000000) * 100;
  return 0;
}

// The names Windows gives to devices in every folder, with any extension.
bool IsDeviceName(const std::string& name) {
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (base == device) return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

void (*Cleanup)() = nullptr;

// Ctrl+C, Ctrl+Break, the console's close box, log-off and shut-down of a console program: the
// files go, then the system's own handler ends the program as it would have.
BOOL WINAPI ConsoleEnds(DWORD) {
  if (Cleanup) Cleanup();
  return FALSE;
}

// A program of the desktop hears of log-off and shut-down through its top-level windows: a
// hidden one of our own, on a thread of its own, so that it answers while the game waits
// anywhere (in an error box too).
LRESULT CALLBACK SessionWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ENDSESSION && wparam && Cleanup) Cleanup();
  return DefWindowProcW(window, message, wparam, lparam);
}

void WatchSession() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = SessionWindow;
  wc.hInstance = instance;
  wc.lpszClassName = L"ZolbarixSession";
  if (!RegisterClassW(&wc)) return;
  if (!CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr)) return;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

}  // namespace

std::string NameProblem(const std::string& name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32) return "the name holds a control character";
    if (std::strchr("\\:*?\"<>|", c)) return std::string("Windows allows no '") + c + "' in a file's name";
  }
  if (name.back() == '.' || name.back() == ' ')
    return "Windows drops a dot or blank at a name's end, so the name would stand for another file";
  if (IsDeviceName(name)) return "the name is one Windows keeps for a device in every folder";
  return {};
}

int Stat(const std::string& name, bool follow, TInfo& info) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE h = CreateFileW(Wide(name).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                               nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  const int err = Describe(h, !follow, info);
  CloseHandle(h);
  return err;
}

int OpenRead(const std::string& name, THandle& handle, TInfo& info) {
  // Others may read, write, rename and delete the file meanwhile, as on POSIX systems.
  const HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  handle = reinterpret_cast<THandle>(h);
  return Describe(h, false, info);
}

int Read(THandle handle, void* to, size_t size, size_t& got) {
  DWORD n = 0;
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!ReadFile(reinterpret_cast<HANDLE>(handle), to, want, &n, nullptr)) return LastError();
  got = n;
  return 0;
}

int CreateNew(const std::string& name, THandle& handle) {
  // CREATE_NEW refuses a name that anything has; with the reparse-point flag a link of the name
  // is never followed to make its target.
  const HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  handle = reinterpret_cast<THandle>(h);
  return 0;
}

int Write(THandle handle, const void* from, size_t size, size_t& put) {
  DWORD n = 0;
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!WriteFile(reinterpret_cast<HANDLE>(handle), from, want, &n, nullptr)) return LastError();
  put = n;
  return 0;
}

int Close(THandle handle) { return CloseHandle(reinterpret_cast<HANDLE>(handle)) ? 0 : LastError(); }

std::FILE* Stream(THandle handle) {
  const int fd = _open_osfhandle(handle, _O_RDONLY | _O_BINARY);
  if (fd < 0) return nullptr;
  std::FILE* f = _fdopen(fd, "rb");
  // The stream owns the handle now; without a stream the caller closes it.
  if (!f) {
    const int err = errno;
    _close(fd);
    errno = err;
  }
  return f;
}

int Replace(const std::string& from, const std::string& to) {
  // A link of the name is replaced, as a rename does; the call returns once the move is on disk.
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : LastError();
}

int LinkNew(const std::string& from, const std::string& to) {
  // A move without leave to replace takes the name only while nothing has it, on every file
  // system (hard links need NTFS); `from` is gone afterwards, which the caller does not mind.
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : LastError();
}

int Remove(const std::string& name) { return DeleteFileW(Wide(name).c_str()) ? 0 : LastError(); }

uint64_t ProcessId() { return GetCurrentProcessId(); }

void OnOutsideEnd(void (*cleanup)()) {
  Cleanup = cleanup;
  static const bool once = [] {
    SetConsoleCtrlHandler(ConsoleEnds, TRUE);
    std::thread(WatchSession).detach();
    return true;
  }();
  (void)once;
}

}  // namespace fsys
