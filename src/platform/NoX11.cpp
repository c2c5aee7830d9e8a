// A build without X11 (Windows): the shared-memory presenter is never made, so the window
// presents through SDL's window surface, and no X11 window is ever asked about.
#include "platform/X11Present.h"

bool X11WindowSize(void*, unsigned long, int32_t&, int32_t&) { return false; }
bool X11ScreenSize(void*, int32_t&, int32_t&) { return false; }
bool X11Unmanaged(void*, unsigned long) { return false; }
void X11MoveResize(void*, unsigned long, int32_t, int32_t, int32_t, int32_t) {}

std::unique_ptr<TX11Presenter> TX11Presenter::Create(void*, unsigned long, int32_t, int32_t, int32_t, int32_t) {
  return nullptr;
}
struct TX11Presenter::TState {};
TX11Presenter::~TX11Presenter() = default;
TPixelTarget TX11Presenter::Target() { return {}; }
void TX11Presenter::Send(const std::vector<TRect>&) {}
void TX11Presenter::PaintAround(const TLayout&) {}
