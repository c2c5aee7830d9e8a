// The presenters that send the changed tiles through a staging image (see Presenter.h).
#include <algorithm>

#include "platform/Presenter.h"

namespace {

bool SameLayout(const TLayout& a, const TLayout& b) {
  return a.Scale == b.Scale && a.Left == b.Left && a.Top == b.Top && a.Width == b.Width &&
         a.Height == b.Height && a.Area.Width == b.Area.Width && a.Area.Height == b.Area.Height;
}

}  // namespace

bool TStagedPresenter::Place(const TLayout& layout) {
  if (HaveStaging && SameLayout(layout, Layout)) {
    Redraw();
    return true;
  }
  Layout = layout;
  Tiles.Forget();
  if (layout.Width <= layout.Left || layout.Height <= layout.Top) return false;
  const int32_t s = layout.Scale, tile = TSurface::TileSize * s;
  Columns = std::min(DisplayTilesX, (layout.Width - layout.Left + tile - 1) / tile);
  Rows = std::min(DisplayTilesY, (layout.Height - layout.Top + tile - 1) / tile);
  // The staging image depends on the scale alone.
  if (!HaveStaging || s != StagingScale) {
    HaveStaging = false;
    Capacity = std::min(CapacityAtOne, std::max(2, BudgetAtOne * CapacityAtOne / (s * s)));
    if (!MakeStaging(tile, Capacity * tile)) return false;
    Cursor = 0;
    HalfPut[0] = HalfPut[1] = 0;
    HaveStaging = true;
    StagingScale = s;
  }
  Redraw();
  return true;
}

void TStagedPresenter::Redraw() {
  if (!HaveStaging) return;
  const TSurface* picture = Last && Last->Version() == LastVersion ? Last : nullptr;
  PaintAround(picture);
  // Without the picture shown last, the next one goes whole.
  Tiles.Forget();
  if (picture) {
    Changed.clear();  // after Forget the whole display goes
    Send(*picture, Changed);
  }
  Flush();
}

void TStagedPresenter::Show(const TSurface& picture) {
  Changed.clear();
  picture.TakeChanged(Changed);
  if (!HaveStaging) {
    // Nothing reaches the window now: the next picture goes whole.
    Tiles.Forget();
    Last = nullptr;
    return;
  }
  if (Send(picture, Changed)) Flush();
  Last = &picture;
  LastVersion = picture.Version();
  ++Shown_;
}

bool TStagedPresenter::Send(const TSurface& picture, const std::vector<TRect>& rects) {
  Tiles.Compare(rects, picture, Columns, Rows);
  Runs.clear();
  Tiles.TakeRuns(Runs);
  PlanStaging(Runs, Capacity, Cursor, Plan);
  if (Plan.empty()) return false;
  const TPixelTarget staging = Staging();
  if (!staging.Pixels) {
    Tiles.Forget();
    return false;
  }
  const int32_t s = Layout.Scale;
  constexpr int32_t tile = TSurface::TileSize;
  const TPixel* pixels = picture.Pixels();
  const size_t stride = static_cast<size_t>(picture.Width());
  for (const TStagedRun& step : Plan) {
    const int half = step.Slot < Capacity / 2 ? 0 : 1;
    // A half is written again only once the server has read what went from it the last time;
    // it was asked to tell when it had, a half of the ring ago, so it rarely has to be waited for.
    if (step.Enters && !Read(HalfPut[half])) Wait();
    // What the picture covers of the run (Compare marks only tiles it covers).
    const int32_t left = step.Run.Column * tile, top = step.Run.Top * tile;
    const int32_t right = std::min(left + tile, picture.Width());
    const int32_t bottom = std::min(step.Run.Bottom * tile, picture.Height());
    const int32_t row = step.Slot * tile * s;
    ScaleBlock(pixels + static_cast<size_t>(top) * stride + left, stride, right - left, bottom - top,
               staging.Pixels + static_cast<size_t>(row) * staging.Stride, staging.Stride, s);
    // The window clips what lies beyond it.
    const int32_t x = Layout.Left + left * s, y = Layout.Top + top * s;
    const int32_t width = std::min((right - left) * s, Layout.Width - x);
    const int32_t height = std::min((bottom - top) * s, Layout.Height - y);
    const uint64_t put = Put(row, width, height, x, y, step.Ends);
    if (step.Ends) HalfPut[half] = put;
    PixelsSent_ += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  }
  return true;
}

void TStagedPresenter::PaintAround(const TSurface* picture) {
  const TLayout& l = Layout;
  const int32_t s = l.Scale;
  const int32_t right = std::min(l.Width, l.Left + l.Area.Width * s);
  const int32_t bottom = std::min(l.Height, l.Top + l.Area.Height * s);
  const int32_t displayRight = std::min(right, l.Left + DisplayWidth * s);
  const int32_t displayBottom = std::min(bottom, l.Top + DisplayHeight * s);
  auto fill = [this](int32_t x0, int32_t y0, int32_t x1, int32_t y1, TPixel p) {
    if (x0 < x1 && y0 < y1) Fill(TRect{x0, y0, x1, y1}, p);
  };
  fill(0, 0, l.Width, l.Top, 0);
  fill(0, bottom, l.Width, l.Height, 0);
  fill(0, l.Top, l.Left, bottom, 0);
  fill(right, l.Top, l.Width, bottom, 0);
  fill(displayRight, l.Top, right, bottom, FacePixel);
  fill(l.Left, displayBottom, displayRight, bottom, FacePixel);
  // The display is black where the picture does not reach.
  const int32_t coveredRight =
      picture ? std::min(displayRight, l.Left + std::min(picture->Width(), DisplayWidth) * s) : l.Left;
  const int32_t coveredBottom =
      picture ? std::min(displayBottom, l.Top + std::min(picture->Height(), DisplayHeight) * s) : l.Top;
  fill(coveredRight, l.Top, displayRight, displayBottom, 0);
  fill(l.Left, coveredBottom, coveredRight, displayBottom, 0);
}
