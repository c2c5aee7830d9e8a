// A display: the visible game screen, or the hidden surface that holds the font, with the
// drawing context the game fills boxes through.
#pragma once

#include <functional>

#include "platform/Surface.h"

class TApplication;

// The brush and the filled rectangle of a display's drawing context.
class TCanvas {
 public:
  explicit TCanvas(TSurface& s) : Target(s) {}
  struct {
    TColor Color = 0;
  } Brush;
  void FillRect(const TRect& r) { Target.FillRect(r, ColorToPixel(Brush.Color)); }
  // Ends drawing through the canvas. Software surfaces need nothing; kept because the frame
  // order calls it.
  void Release() {}

 private:
  TSurface& Target;
};

// A display: the visible game screen, or the hidden one that holds the font.
class TDXDraw {
 public:
  TDXDraw(TApplication& app, int32_t width, int32_t height, bool visible);
  TDXDraw(const TDXDraw&) = delete;
  TDXDraw& operator=(const TDXDraw&) = delete;
  ~TDXDraw();

  // True once initialised (when the window is first shown) and until finalised.
  bool CanDraw() const { return Initialized; }
  TSurface& Surface() { return Surface_; }
  TCanvas Canvas;
  void Fill(TColor c) { Surface_.Fill(ColorToPixel(c)); }
  // Presents the back surface: the visible display hands it to the backend (waiting for the
  // vertical blank where there is one); a hidden display only counts the call.
  void Flip();
  int32_t FlipCount() const { return FlipCount_; }

  // Surface size; setting either re-creates the surface.
  void SetSurfaceWidth(int32_t w) { Surface_.SetSize(w, Surface_.Height()); }
  void SetSurfaceHeight(int32_t h) { Surface_.SetSize(Surface_.Width(), h); }
  // Re-creates the surface at the bitmap's size and copies the bitmap in.
  void LoadSurfaceFromBmp(const uint8_t* data, size_t size);
  // Hides the mouse pointer over the display (visible display only).
  void HideCursor();

  // Called by the application when the window is shown / destroyed.
  void Initialize();
  void Finalize();
  std::function<void()> OnInitialize;
  std::function<void()> OnFinalize;
  bool Visible;

 private:
  TApplication& App;
  bool Initialized = false;
  TSurface Surface_;
  int32_t FlipCount_ = 0;
};
