// The ways the window shows the game's pictures, behind one small interface. The window picks one
// when it opens (Presenters.cpp: ChoosePresenter) and keeps it: a renderer in step with the
// vertical blank where a graphics device draws, the X11 shared-memory image (X11Present.h) on an
// X11 display, and SDL's window surface everywhere else. No SDL or X type crosses this header.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ClientArea.h"
#include "platform/ShownTiles.h"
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

// The presenters that keep no picture of the window (StagedPresenter.cpp; the X11 shared-memory
// image, X11Present.h): what the window shows is remembered by the hashes of its tiles
// (ShownTiles.h), and the tiles whose hash changed go through a small staging image, a column
// of tiles, in vertical runs, each put at its place in the window. The implementations own the
// staging image and the requests to the window.
//
// Redraw and Place send the whole display again from the picture shown last, when it still
// holds what was shown (the same surface at the same Version()); a picture handed to Show must
// therefore live as long as the window may be redrawn, or be followed by another Show.
class TStagedPresenter : public TPresenter {
 public:
  // capacity: the staging image's height in tiles at scales 1 to 4; at larger scales fewer, so
  // that it never holds more than the pixels of BudgetAtOne x capacity tiles at scale 1, or two
  // tiles (the two halves of its ring). At the default, 2 MB at most: a frame's changed tiles
  // then fit in half the ring at scale 3 and in fullscreen too, where a quarter of that made
  // one frame in five to twelve wait for the server.
  explicit TStagedPresenter(int32_t capacity = 128) : CapacityAtOne(capacity) {}
  static constexpr int32_t BudgetAtOne = 16;
  bool Place(const TLayout& layout) final;
  void Show(const TSurface& picture) final;
  void Redraw() final;
  // Window pixels sent so far, and pictures shown.
  uint64_t PixelsSent() const { return PixelsSent_; }
  uint64_t Shown() const { return Shown_; }

 protected:
  // Makes the staging image, width x height pixels, in place of any before (which the server
  // has read by then). False when it cannot be made.
  virtual bool MakeStaging(int32_t width, int32_t height) = 0;
  // The staging image's pixels to write (which rows may be written: see TStagedRun).
  virtual TPixelTarget Staging() = 0;
  // Puts width x height pixels of the staging image, from its row top, at (x, y) of the window;
  // with notify the server is asked to tell once it has read them. Returns the put's number (a
  // later put has a greater one; none is 0).
  virtual uint64_t Put(int32_t top, int32_t width, int32_t height, int32_t x, int32_t y, bool notify) = 0;
  // Whether the server is known to have read every put up to the one numbered put (0: nothing),
  // found out without waiting for it.
  virtual bool Read(uint64_t put) = 0;
  // Waits until the server has read everything put so far.
  virtual void Wait() = 0;
  // Fills a rectangle of the window with one colour.
  virtual void Fill(const TRect& r, TPixel p) = 0;
  // Sends what was asked for so far.
  virtual void Flush() = 0;

 private:
  // Paints the window around the display (black, the face strips) and the part of the display
  // that no picture will cover (all of it without one).
  void PaintAround(const TSurface* picture);
  // Sends the tiles of rects (the whole display after Forget) whose hash changed; false when
  // none went.
  bool Send(const TSurface& picture, const std::vector<TRect>& rects);

  const int32_t CapacityAtOne;
  int32_t Capacity = 0, StagingScale = 0;
  bool HaveStaging = false;
  TLayout Layout;
  // The tile columns and rows the window shows (whole or in part).
  int32_t Columns = 0, Rows = 0;
  TShownTiles Tiles;
  std::vector<TRect> Changed;
  std::vector<TTileRun> Runs;
  std::vector<TStagedRun> Plan;
  // Where the next picture's tiles go in the staging ring, and the last put from each half of
  // it (the one that Ended the half).
  int32_t Cursor = 0;
  uint64_t HalfPut[2] = {0, 0};
  // The picture shown last, and its version then.
  const TSurface* Last = nullptr;
  uint64_t LastVersion = 0;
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
