#include "platform/WindowsBox.h"

#include <windows.h>

namespace {

// UTF-8 (the game's texts) as the UTF-16 the system's wide calls take.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

}  // namespace

bool ShowWindowsErrorBox(void* owner, const std::string& caption, const std::string& text) {
  return MessageBoxW(static_cast<HWND>(owner), Wide(text).c_str(), Wide(caption).c_str(),
                     MB_OK | MB_ICONERROR | MB_SETFOREGROUND) != 0;
}
