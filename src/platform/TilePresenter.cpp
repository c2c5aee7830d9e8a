// What the presenters that write the window's pixels share: which tiles go to the window.
#include "platform/Presenter.h"

void TTilePresenter::Show(const TSurface& picture) {
  Changed.clear();
  picture.TakeChanged(Changed);
  Sent.clear();
  const TPixelTarget target = Target();
  if (!target.Pixels) {
    // Nothing reaches the window now: the next picture goes whole.
    Valid = false;
    return;
  }
  const TLayout& layout = TargetLayout();
  if (!Valid) {
    Changed.assign(1, TRect{0, 0, DisplayWidth, DisplayHeight});
    Valid = true;
  } else {
    // A tile drawn again may well come out as the window shows it already (text over the wall,
    // a still sprite across a tile row): only the tiles that differ are copied and sent.
    KeepChangedTiles(Changed, Kept, target, layout, picture);
    Changed.swap(Kept);
  }
  // Runs of consecutive tile rows go as one rectangle.
  JoinColumns(Changed);
  for (const TRect& r : Changed) {
    const TRect out = ScaleIntoWindow(target, layout, picture, r);
    if (out.Left >= out.Right) continue;
    Sent.push_back(out);
    PixelsSent_ += static_cast<uint64_t>(out.Right - out.Left) * static_cast<uint64_t>(out.Bottom - out.Top);
  }
  ++Shown_;
  Send(Sent);
}
