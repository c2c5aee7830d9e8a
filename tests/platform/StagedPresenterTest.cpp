// The presenter that keeps no picture of the window, against a window in memory whose server
// reads the staging image as late as it may: a put is carried out only when the presenter waits
// for the server or fills, when the test looks, or when the test lets the server catch up (as
// it does between two pictures). So a presenter that wrote the staging image again before the
// server had read it shows the wrong pixels. After every picture, redraw and change of layout
// the window must be exactly the picture at its scale, with the face strips and the black
// around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Presenter.h"

namespace {

constexpr int32_t Tile = TSurface::TileSize;

class TMemoryServer final : public TStagedPresenter {
 public:
  explicit TMemoryServer(int32_t capacity) : TStagedPresenter(capacity) {}

  // A new window size: whatever it held is lost.
  void Resize(int32_t w, int32_t h) {
    W = w;
    H = h;
    Window.assign(static_cast<size_t>(w) * h, Lost);
  }
  // Something covered the window and went: its pixels are lost.
  void Cover() { std::fill(Window.begin(), Window.end(), Lost); }
  // What the window shows once the server has caught up.
  const std::vector<uint32_t>& Shows() {
    CatchUp();
    return Window;
  }
  // The server catches up, and the completions it sent are read.
  void Deliver() { CatchUp(); }

  int32_t StagingW = 0, StagingH = 0;
  int Makes = 0, Waits = 0, Completions = 0, Puts = 0;
  static constexpr uint32_t Lost = 0xDEADBEEF;

 private:
  struct TPut {
    int32_t Top, Width, Height, X, Y;
    uint64_t Number;
    bool Notify;
  };
  void CatchUp() {
    for (const TPut& p : Queue) {
      for (int32_t y = 0; y < p.Height; ++y)
        std::copy_n(&Stage[static_cast<size_t>(p.Top + y) * StagingW], p.Width,
                    &Window[static_cast<size_t>(p.Y + y) * W + p.X]);
      if (p.Notify) Known = p.Number;
    }
    Queue.clear();
  }

  bool MakeStaging(int32_t width, int32_t height) override {
    CatchUp();
    StagingW = width;
    StagingH = height;
    Stage.assign(static_cast<size_t>(width) * height, 0x5A5A5A);
    ++Makes;
    return true;
  }
  TPixelTarget Staging() override { return TPixelTarget{Stage.data(), static_cast<size_t>(StagingW)}; }
  uint64_t Put(int32_t top, int32_t width, int32_t height, int32_t x, int32_t y, bool notify) override {
    EXPECT_TRUE(top >= 0 && width > 0 && height > 0 && width <= StagingW && top + height <= StagingH)
        << "a put of " << width << " x " << height << " from row " << top << " of the staging image";
    EXPECT_TRUE(x >= 0 && y >= 0 && x + width <= W && y + height <= H)
        << "a put of " << width << " x " << height << " at " << x << ", " << y;
    Queue.push_back(TPut{top, width, height, x, y, ++Number, notify});
    ++Puts;
    if (notify) ++Completions;
    return Number;
  }
  bool Read(uint64_t put) override { return put <= Known; }
  void Wait() override {
    CatchUp();
    Known = Number;
    ++Waits;
  }
  void Fill(const TRect& r, TPixel p) override {
    CatchUp();  // the server keeps the order of the requests
    EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= W && r.Bottom <= H);
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      std::fill(&Window[static_cast<size_t>(y) * W + r.Left], &Window[static_cast<size_t>(y) * W + r.Right],
                p);
  }
  void Flush() override {}

  int32_t W = 0, H = 0;
  std::vector<uint32_t> Window, Stage;
  std::vector<TPut> Queue;
  // The last put, and the last one the presenter can know the server has carried out.
  uint64_t Number = 0, Known = 0;
};

// The window as it must look: the face and the black around the display, and every pixel of the
// display the picture's pixel it covers (nullptr: the display black).
std::vector<uint32_t> Expected(const TLayout& l, const TSurface* picture) {
  std::vector<uint32_t> w(static_cast<size_t>(l.Width) * l.Height, 0);
  PaintFrame(TPixelTarget{w.data(), static_cast<size_t>(l.Width)}, l);
  if (!picture) return w;
  const int32_t s = l.Scale;
  const TPixel* pixels = picture->Pixels();
  for (int32_t y = l.Top; y < std::min(l.Height, l.Top + DisplayHeight * s); ++y)
    for (int32_t x = l.Left; x < std::min(l.Width, l.Left + DisplayWidth * s); ++x)
      w[static_cast<size_t>(y) * l.Width + x] =
          pixels[static_cast<size_t>((y - l.Top) / s) * DisplayWidth + (x - l.Left) / s];
  return w;
}

// The first place in which the window differs from what it must show, or "" when none.
std::string Difference(TMemoryServer& server, const TLayout& l, const TSurface* picture) {
  const std::vector<uint32_t>& got = server.Shows();
  const std::vector<uint32_t> want = Expected(l, picture);
  if (got.size() != want.size())
    return "the window is not " + std::to_string(l.Width) + " x " + std::to_string(l.Height);
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      char text[96];
      std::snprintf(text, sizeof text, "pixel (%zu, %zu) is %06X, not %06X", i % l.Width, i / l.Width, got[i],
                    want[i]);
      return text;
    }
  return "";
}

struct TLayoutCase {
  const char* What;
  int32_t Width, Height, Scale;
  bool Fullscreen;
  int32_t Capacity;
};

class StagedPresenterTest : public ::testing::TestWithParam<TLayoutCase> {
 protected:
  TLayout LayoutOf(const TLayoutCase& c) const {
    return CentredLayout(c.Width, c.Height, c.Scale, c.Fullscreen ? DisplayArea : ClientArea);
  }
};

// Pictures as play draws them (boxes here and there, the same box again, a sprite across tile
// rows), the window covered and uncovered, and the window changed to another layout: the window
// shows exactly the picture every time, only the tiles whose pixels changed are sent, and a
// picture that sends nothing asks for no completion.
TEST_P(StagedPresenterTest, TheWindowShowsExactlyThePicture) {
  const TLayoutCase& c = GetParam();
  const TLayout layout = LayoutOf(c);
  TMemoryServer server(c.Capacity);
  server.Resize(layout.Width, layout.Height);
  ASSERT_TRUE(server.Place(layout));
  EXPECT_EQ(Difference(server, layout, nullptr), "") << "before the first picture";
  // A column of whole tiles, never more than the capacity, nor more pixels than the budget of
  // capacity tiles at scale 1 or two tiles.
  const int32_t tileRows = Tile * layout.Scale;
  EXPECT_EQ(server.StagingW, tileRows);
  EXPECT_EQ(server.StagingH % tileRows, 0);
  EXPECT_LE(server.StagingH / tileRows, c.Capacity);
  EXPECT_LE(server.StagingW * server.StagingH,
            std::max(TStagedPresenter::BudgetAtOne * c.Capacity, 2 * tileRows * tileRows / Tile / Tile) *
                Tile * Tile);

  TSurface picture(DisplayWidth, DisplayHeight);
  TPixel* p = picture.Pixels();
  for (int32_t i = 0; i < DisplayWidth * DisplayHeight; ++i) p[i] = static_cast<TPixel>(0x10000 + i * 7);
  server.Show(picture);
  EXPECT_EQ(Difference(server, layout, &picture), "") << "the first picture";

  uint32_t random = 99;
  auto next = [&random](uint32_t n) { return (random = random * 1103515245u + 12345u) / 65536 % n; };
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const uint64_t sent = server.PixelsSent();
    const int completions = server.Completions;
    switch (frame % 4) {
      case 0: {  // a few boxes
        for (int k = 0; k < 3; ++k) {
          const int32_t x = static_cast<int32_t>(next(DisplayWidth)),
                        y = static_cast<int32_t>(next(DisplayHeight));
          picture.FillRect(
              TRect{x, y, x + 1 + static_cast<int32_t>(next(70)), y + 1 + static_cast<int32_t>(next(50))},
              next(0x1000000));
        }
        break;
      }
      case 1:  // nothing
        break;
      case 2: {  // one pixel
        const int32_t x = static_cast<int32_t>(next(DisplayWidth)),
                      y = static_cast<int32_t>(next(DisplayHeight));
        picture.FillRect(TRect{x, y, x + 1, y + 1}, picture.Pixel(x, y) ^ 0x010101);
        break;
      }
      case 3: {  // drawn again as it is: a tile's own pixels copied over it
        const TSurface copy = picture;
        picture.CopyRect(copy, TRect{64, 32, 160, 80}, 64, 32, false, 0);
        break;
      }
    }
    server.Show(picture);
    EXPECT_EQ(Difference(server, layout, &picture), "");
    const uint64_t tile = static_cast<uint64_t>(Tile) * Tile * layout.Scale * layout.Scale;
    if (frame % 4 == 1 || frame % 4 == 3) {
      EXPECT_EQ(server.PixelsSent(), sent) << "nothing changed, yet pixels were sent";
      EXPECT_EQ(server.Completions, completions);
    } else if (frame % 4 == 2 && layout.Width >= layout.Left + DisplayWidth * layout.Scale &&
               layout.Height >= layout.Top + DisplayHeight * layout.Scale) {
      EXPECT_EQ(server.PixelsSent() - sent, tile) << "one pixel changed";
    }
  }
  EXPECT_EQ(server.Shown(), 41u);

  // Uncovered: the whole window again, from the picture shown last.
  server.Cover();
  server.Redraw();
  EXPECT_EQ(Difference(server, layout, &picture), "") << "after the window was uncovered";
  // Drawn into since it was shown: the display goes black until the next picture, which goes
  // whole.
  picture.FillRect(TRect{0, 0, 8, 8}, 0xFFFFFF);
  server.Cover();
  server.Redraw();
  EXPECT_EQ(Difference(server, layout, nullptr), "") << "uncovered with the picture drawn into";
  server.Show(picture);
  EXPECT_EQ(Difference(server, layout, &picture), "") << "the picture after that";

  // The same layout again shows all again; another one is shown at once, and keeps its staging
  // image where the scale stays.
  server.Cover();
  ASSERT_TRUE(server.Place(layout));
  EXPECT_EQ(Difference(server, layout, &picture), "") << "placed again";
  const int makes = server.Makes;
  const TLayout other = CentredLayout(layout.Width + 50, layout.Height + 30, layout.Scale, layout.Area);
  server.Resize(other.Width, other.Height);
  ASSERT_TRUE(server.Place(other));
  EXPECT_EQ(Difference(server, other, &picture), "") << "in a larger window";
  EXPECT_EQ(server.Makes, makes);
  const TLayout scaled = CentredLayout(DisplayWidth * 3 + 20, DisplayHeight * 3, 3, DisplayArea);
  server.Resize(scaled.Width, scaled.Height);
  ASSERT_TRUE(server.Place(scaled));
  EXPECT_EQ(Difference(server, scaled, &picture), "") << "at scale 3";
  picture.FillRect(TRect{300, 200, 340, 230}, 0x00FF00);
  server.Show(picture);
  EXPECT_EQ(Difference(server, scaled, &picture), "") << "a picture at scale 3";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, StagedPresenterTest,
    testing::Values(TLayoutCase{"Scale1", ClientWidth, ClientHeight, 1, false, 128},
                    TLayoutCase{"Scale2", ClientWidth * 2, ClientHeight * 2, 2, false, 128},
                    TLayoutCase{"Scale3", ClientWidth * 3, ClientHeight * 3, 3, false, 128},
                    TLayoutCase{"FullscreenCentred", 1920, 1080, 2, true, 128},
                    TLayoutCase{"SmallStagingImage", ClientWidth, ClientHeight, 1, false, 7},
                    TLayoutCase{"SmallStagingImageScale2", ClientWidth * 2 + 9, ClientHeight * 2 + 5, 2,
                                false, 5},
                    TLayoutCase{"OneTileStagingImage", ClientWidth, ClientHeight, 1, false, 1},
                    // Parts of tiles beyond the window's edges.
                    TLayoutCase{"WindowSmallerThanTheDisplay", 500, 300, 1, false, 128},
                    TLayoutCase{"WindowSmallerThanTheDisplayScale2", 1001, 703, 2, false, 9}),
    [](const testing::TestParamInfo<TLayoutCase>& info) { return std::string(info.param.What); });

// A picture that takes more tiles than the staging image holds waits for the server each time
// it comes back to a half of it, and one that fits after the server caught up does not wait.
TEST(StagedPresenter, AFullStagingImageWaitsForTheServer) {
  TMemoryServer server(100);
  const TLayout layout = CentredLayout(ClientWidth, ClientHeight, 1);
  server.Resize(layout.Width, layout.Height);
  ASSERT_TRUE(server.Place(layout));
  TSurface picture(DisplayWidth, DisplayHeight);
  picture.FillRect(TRect{0, 0, DisplayWidth, DisplayHeight}, 0x334455);
  server.Show(picture);
  EXPECT_EQ(server.Waits, 9);         // 1,000 tiles through 100
  EXPECT_EQ(server.Completions, 20);  // one for each half filled
  EXPECT_EQ(server.PixelsSent(), static_cast<uint64_t>(DisplayWidth) * DisplayHeight);
  server.Deliver();
  picture.FillRect(TRect{0, 0, DisplayWidth, 2 * Tile}, 0x111111);  // 80 tiles
  server.Show(picture);
  EXPECT_EQ(server.Waits, 9);
  EXPECT_EQ(server.Completions, 21);
  EXPECT_EQ(Difference(server, layout, &picture), "");
}

// Play with little changing: a completion is asked for once a half of the staging ring has been
// filled, not for every picture. A server that catches up between pictures is never waited
// for; one that never does is waited for each time the ring comes back to a half, and the window
// is right all the same.
TEST(StagedPresenter, StillPicturesAskForACompletionOnlyOnceAHalfOfTheRingIsFull) {
  for (const bool catchesUp : {true, false}) {
    SCOPED_TRACE(catchesUp ? "a server that catches up" : "a server that never catches up");
    TMemoryServer server(16);  // halves of 8 tiles
    const TLayout layout = CentredLayout(ClientWidth, ClientHeight, 1);
    server.Resize(layout.Width, layout.Height);
    ASSERT_TRUE(server.Place(layout));
    TSurface picture(DisplayWidth, DisplayHeight);
    server.Show(picture);
    server.Deliver();
    const int waits = server.Waits, completions = server.Completions;
    // 1,000 pictures left the ring's cursor at row 8: the start of the second half.
    for (int frame = 0; frame < 40; ++frame) {
      const int32_t x = (frame * 37) % DisplayWidth, y = (frame * 23) % DisplayHeight;
      picture.FillRect(TRect{x, y, x + 1, y + 1}, 0x808000u + static_cast<TPixel>(frame));
      server.Show(picture);  // one tile
      if (catchesUp) server.Deliver();
    }
    EXPECT_EQ(server.Completions - completions, 5);      // 40 tiles, 8 to a half
    EXPECT_EQ(server.Waits - waits, catchesUp ? 0 : 2);  // one wait tells of both halves
    EXPECT_EQ(Difference(server, layout, &picture), "");
  }
}

}  // namespace
