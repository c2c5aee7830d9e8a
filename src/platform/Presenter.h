// The ways the window shows the game's pictures, behind one small interface. The window picks one
// when it opens (Presenters.cpp: ChoosePresenter) and keeps it: a renderer in step with the
// vertical blank where a graphics device draws, the X11 shared-memory image (X11Present.h) on an
// X11 display, and SDL's window surface everywhere else. No SDL or X type crosses this header.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Screen.h"
#include "platform/Surface.h"

struct SDL_Window;

class TPresenter {
 public:
  virtual ~TPresenter() = default;
  // Places the client area in the window as the layout has it (after the window was made, or
  // after a change of size or mode) and shows the whole window again. False when the window's
  // pixels cannot be reached this way.
  virtual bool Place(const TLayout& layout) = 0;
  // Shows the 640 x 400 picture at the display's place.
  virtual void Show(const TSurface& picture) = 0;
  // Shows the whole window again as it was last shown (it was uncovered).
  virtual void Redraw() = 0;
  // Whether our own code writes the window's pixels (the window then asks the display server
  // for the window's size rather than SDL, whose idea of it may lag behind).
  virtual bool Software() const { return true; }
};

// The presenters that write the window's pixels themselves (TilePresenter.cpp): only the tiles
// whose pixels differ from the picture before are copied and sent, however they were drawn. The
// implementations give the pixels and send them.
class TTilePresenter : public TPresenter {
 public:
  void Show(const TSurface& picture) final;
  // Window pixels sent so far, and pictures shown.
  uint64_t PixelsSent() const { return PixelsSent_; }
  uint64_t Shown() const { return Shown_; }

 protected:
  // The pixels to write the display into; empty when they cannot be reached now.
  virtual TPixelTarget Target() = 0;
  // Where the display stands in those pixels.
  virtual const TLayout& TargetLayout() const = 0;
  // Shows these rectangles of the pixels (after Target, also when none changed).
  virtual void Send(const std::vector<TRect>& rects) = 0;
  // The pixels were made afresh: the next picture goes whole.
  void ShowWholeNext() { Valid = false; }

 private:
  bool Valid = false;
  std::vector<TRect> Changed, Kept, Sent;
  uint64_t PixelsSent_ = 0, Shown_ = 0;
};

// The renderer with vsync on a graphics device; nullptr without one, or when the only renderer
// at hand rasterises on the processor (it would cost far more than our own copy).
std::unique_ptr<TPresenter> CreateRendererPresenter(SDL_Window* window);
// SDL's window surface, which every video system has.
std::unique_ptr<TPresenter> CreateSurfacePresenter(SDL_Window* window);
// The first of the three that the window can use, tried in that order; x11Display and x11Window
// (null on other systems) are the X11 display and window under the SDL window.
std::unique_ptr<TPresenter> ChoosePresenter(SDL_Window* window, void* x11Display, unsigned long x11Window);
