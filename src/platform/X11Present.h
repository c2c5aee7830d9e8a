// Presentation on an X11 display through one shared-memory image of the (scaled) display: the
// changed rectangles go to the server with XShmPutImage and a flush, never a round trip. What
// stays plain (the face strips, the black around the client area) the server fills itself. The
// server reports when it has read the image (a completion event, read along with the other
// events of the next frame); only if it has not by the time the image is written again do we
// wait for it. No X types cross this header.
#pragma once

#include <memory>
#include <vector>

#include "platform/Screen.h"

// The window's size as the server has it (a round trip).
bool X11WindowSize(void* display, unsigned long window, int32_t& width, int32_t& height);
// The size of the window's screen.
bool X11ScreenSize(void* display, int32_t& width, int32_t& height);
// Whether no window manager looks after the window (it is still a child of the root).
bool X11Unmanaged(void* display, unsigned long window);
// Moves and resizes the window directly: what a window manager does for fullscreen, when there
// is none to ask.
void X11MoveResize(void* display, unsigned long window, int32_t x, int32_t y, int32_t width, int32_t height);

class TX11Presenter {
 public:
  // nullptr when the display cannot do it (no MIT-SHM, a remote display, a visual whose pixels
  // are not 32-bit xRGB); the caller then presents another way.
  // The image is width x height pixels; its top-left corner shows at (left, top) of the window.
  static std::unique_ptr<TX11Presenter> Create(void* display, unsigned long window, int32_t width,
                                               int32_t height, int32_t left, int32_t top);
  ~TX11Presenter();
  TX11Presenter(const TX11Presenter&) = delete;
  TX11Presenter& operator=(const TX11Presenter&) = delete;

  // The window's pixels, free to write: waits first in the rare case that the server has not yet
  // read what was sent before.
  TPixelTarget Target();
  // Sends these rectangles of the image to the window.
  void Send(const std::vector<TRect>& rects);
  // Paints the window around the image as the layout has it (black, the face strips) and sends
  // the whole image.
  void PaintAround(const TLayout& layout);
  int32_t Width() const { return Width_; }
  int32_t Height() const { return Height_; }

 private:
  struct TState;
  explicit TX11Presenter(std::unique_ptr<TState> state, int32_t width, int32_t height, int32_t left,
                         int32_t top);
  std::unique_ptr<TState> S;
  int32_t Width_, Height_, Left_, Top_;
};
