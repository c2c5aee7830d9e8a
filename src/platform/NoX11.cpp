// A build without X11 (Windows): the shared-memory presenter is never made, so the window
// presents through SDL's renderer or window surface, and no X11 window is ever asked about.
#include "platform/X11Present.h"

bool X11WindowSize(void*, unsigned long, int32_t&, int32_t&) { return false; }
bool X11ScreenSize(void*, int32_t&, int32_t&) { return false; }
bool X11Unmanaged(void*, unsigned long) { return false; }
void X11MoveResize(void*, unsigned long, int32_t, int32_t, int32_t, int32_t) {}
bool X11EventsWaiting(void*) { return false; }
void X11WatchConnection(void (*)()) {}
std::unique_ptr<TPresenter> CreateX11Presenter(void*, unsigned long) { return nullptr; }
