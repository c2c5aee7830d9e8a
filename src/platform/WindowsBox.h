// The error box on Windows: the system's own message box, owned by the game's window.
#pragma once

#include <string>

// Shows the box and waits until the player closes it; false when the system could not show it.
// owner is the window's HWND, or nullptr.
bool ShowWindowsErrorBox(void* owner, const std::string& caption, const std::string& text);
