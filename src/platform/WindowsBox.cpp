/*
 * Shows an error through the system's modal message box, with both strings widened first.
 */
#include "platform/WindowsBox.h"

#include <windows.h>

#include "base/WideText.h"

bool ShowWindowsErrorBox(void* owner, const std::string& caption, const std::string& text) {
  // The widened temporaries live until the blocking call returns; a result of 0 means failure.
  return MessageBoxW(static_cast<HWND>(owner), Wide(text).c_str(), Wide(caption).c_str(),
                     MB_OK | MB_ICONERROR | MB_SETFOREGROUND) != 0;
}
