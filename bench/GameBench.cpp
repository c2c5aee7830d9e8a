// The cost of the game's frames, measured against the floor: one fill of the 640 x 400 back
// surface plus one full copy of it, the least any frame does (the frame handler fills the
// surface, and presenting it copies it out).
//
// Every game benchmark runs the real code on the off-screen platform with the real archive, in a
// working directory of its own; its flip does the window's work (the changed tiles into a
// window-sized picture), PlayFrameKeptCopy's the tests' (a full copy of every picture). After the benchmarks
// a table gives each one as a multiple of the floor.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Harness.h"
#include "game/Game.h"
#include "game/Staging.h"
#include "platform/ClientArea.h"
#include "platform/Offscreen.h"
#include "platform/Platform.h"
#include "platform/Presenter.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* FloorName = "Floor";

// A window in memory, shown the way the window shows a picture (TTilePresenter: the tiles whose
// pixels changed, joined into columns, copied into a window-sized picture).
class TMemoryPresenter final : public TTilePresenter {
 public:
  TMemoryPresenter() : Window(static_cast<size_t>(ClientWidth) * ClientHeight) { Place(TLayout{}); }
  bool Place(const TLayout& layout) override {
    Layout = layout;
    ShowWholeNext();
    PaintFrame(Target(), Layout);
    return true;
  }
  void Redraw() override {}

 private:
  TPixelTarget Target() override { return TPixelTarget{Window.data(), static_cast<size_t>(ClientWidth)}; }
  const TLayout& TargetLayout() const override { return Layout; }
  void Send(const std::vector<TRect>&) override {}

  std::vector<uint32_t> Window;
  TLayout Layout;
};

// The X11 window's way (TStagedPresenter: the tiles whose hash changed, scaled into a column of
// tiles); the puts and fills are the server's work, so they do nothing here.
class TMemoryStagedPresenter final : public TStagedPresenter {
 public:
  TMemoryStagedPresenter() { Place(TLayout{}); }

 private:
  bool MakeStaging(int32_t width, int32_t height) override {
    Staged.assign(static_cast<size_t>(width) * height, 0);
    Width = width;
    return true;
  }
  TPixelTarget Staging() override { return TPixelTarget{Staged.data(), static_cast<size_t>(Width)}; }
  uint64_t Put(int32_t, int32_t, int32_t, int32_t, int32_t, bool) override { return ++Puts; }
  bool Read(uint64_t) override { return true; }
  void Wait() override {}
  void Fill(const TRect&, TPixel) override {}
  void Flush() override {}

  std::vector<uint32_t> Staged;
  int32_t Width = 0;
  uint64_t Puts = 0;
};

// The off-screen platform whose flip does what the window's does. With KeepPictures it keeps a
// full copy of every picture instead, as the tests' flip does. With CountChanges it also counts
// the pixels that differ from the picture before, for the benchmarks that compare what is sent
// with what really changed.
class TBenchBackend : public TOffscreenBackend {
 public:
  void Present(const TSurface& picture) override {
    if (KeepPictures) {
      TOffscreenBackend::Present(picture);
      return;
    }
    if (Staged) StagedWindow.Show(picture);
    else Window.Show(picture);
    if (CountChanges) {
      const TPixel* p = picture.Pixels();
      const size_t n = static_cast<size_t>(picture.Width()) * picture.Height();
      if (Previous.size() == n) CountChanged(p, picture.Width(), picture.Height());
      Previous.assign(p, p + n);
    }
    ++Presents;
  }
  TMemoryPresenter Window;
  // With Staged the X11 window's way instead.
  TMemoryStagedPresenter StagedWindow;
  bool Staged = false;
  bool CountChanges = false;
  // The pixels that differ from the picture before, and the pixels of the tiles holding them.
  uint64_t PixelsChanged = 0, TilePixelsChanged = 0;

 private:
  void CountChanged(const TPixel* p, int32_t width, int32_t height) {
    constexpr int32_t tile = TSurface::TileSize;
    for (int32_t ty = 0; ty < height; ty += tile)
      for (int32_t tx = 0; tx < width; tx += tile) {
        uint64_t differ = 0;
        const int32_t bottom = std::min(ty + tile, height), right = std::min(tx + tile, width);
        for (int32_t y = ty; y < bottom; ++y)
          for (int32_t x = tx; x < right; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            differ += Previous[i] != p[i];
          }
        PixelsChanged += differ;
        if (differ > 0) TilePixelsChanged += static_cast<uint64_t>(right - tx) * (bottom - ty);
      }
  }
  std::vector<TPixel> Previous;
};

// One shown window object with the font loaded, in a private working directory.
struct TStage {
  zxharness::TWorkDir Work{"bench"};
  zxharness::TOffscreenGame Game;
  TBenchBackend* Off = nullptr;
  TApplication* App = nullptr;
  TGame* Form = nullptr;

  TStage() {
    zxharness::PutGameFiles(ZX_WAD_PATH, "lives 5\r\n");
    auto backend = std::make_unique<TBenchBackend>();
    backend->KeepPictures = false;
    Off = backend.get();
    Game.Start(nullptr, 12345, true, std::move(backend));
    App = Game.App.get();
    Form = Game.Form.get();
    Form->LoadFontNow();
  }
  // An error shown so far, or an empty string.
  std::string Error() const {
    if (Form->FailedToStart()) return "start-up failed";
    if (!Form->FontLoaded()) return "the font did not load";
    return Off->BoxTexts.empty() ? std::string() : Off->BoxTexts.front();
  }
};

TStage& Stage() {
  static TStage stage;
  return stage;
}

bool Ready(benchmark::State& state) {
  const std::string error = Stage().Error();
  if (!error.empty()) state.SkipWithError(error.c_str());
  return error.empty();
}

// The floor: what a frame costs that touches every pixel of the 640 x 400 picture twice, with
// one fill and one full copy, as plain memory work (the surfaces' tile bookkeeping would make
// both nearly free, which is the point of it, but no floor).
void Floor(benchmark::State& state) {
  std::vector<TPixel> back(640 * 400), shown(640 * 400);
  TPixel p = 0;
  for (auto _ : state) {
    std::fill(back.begin(), back.end(), p++);
    std::copy(back.begin(), back.end(), shown.begin());
    benchmark::DoNotOptimize(shown.data());
    benchmark::ClobberMemory();
  }
}

void PlayFrames(benchmark::State& state, bool keepPictures) {
  if (!Ready(state)) return;
  TGame& f = *Stage().Form;
  Stage().Off->KeepPictures = keepPictures;
  for (auto _ : state) {
    StageBusyField(f);
    f.StepFrame();
  }
  Stage().Off->KeepPictures = false;
  if (f.Mode() != ModePlay || !Stage().Error().empty()) state.SkipWithError("the frame did not stay in play");
}

void PlayFrame(benchmark::State& state) { PlayFrames(state, false); }
// The same with the tests' flip, which keeps a full copy of every picture.
void PlayFrameKeptCopy(benchmark::State& state) { PlayFrames(state, true); }

// Play on level 1 with nobody at the keys: the paddle stands still, the ball flies, bricks are
// hit and lost balls served again (unlimited lives). The counters give, per frame, the window
// pixels sent (sent_px), the pixels that really differ from the picture before (changed_px) and
// the pixels of the tiles that hold them (changed_tile_px, the least a presenter of whole tiles
// can send). StillFrame presents as the window surface does, StillFrameStaged as the X11 window.
template <class TWindow>
void StillFrames(benchmark::State& state, bool staged, TWindow& window) {
  if (!Ready(state)) return;
  TGame& f = *Stage().Form;
  TBenchBackend& off = *Stage().Off;
  off.Staged = staged;
  f.PlayLevel(1);
  // The first frames of the level go whole.
  for (int i = 0; i < 3; ++i) f.StepFrame();
  // Counted over a minute of frames before the timed ones, so that the counting costs them nothing.
  off.CountChanges = true;
  off.PixelsChanged = off.TilePixelsChanged = 0;
  const uint64_t sent = window.PixelsSent(), shown = window.Shown();
  for (int i = 0; i < 3750; ++i) f.StepFrame();
  off.CountChanges = false;
  const double frames = static_cast<double>(window.Shown() - shown);
  if (frames > 0) {
    state.counters["sent_px"] = static_cast<double>(window.PixelsSent() - sent) / frames;
    state.counters["changed_px"] = static_cast<double>(off.PixelsChanged) / frames;
    state.counters["changed_tile_px"] = static_cast<double>(off.TilePixelsChanged) / frames;
  }
  for (auto _ : state) f.StepFrame();
  off.Staged = false;
  if (f.Mode() != ModePlay || !Stage().Error().empty()) state.SkipWithError("the frame did not stay in play");
}

void StillFrame(benchmark::State& state) { StillFrames(state, false, Stage().Off->Window); }
void StillFrameStaged(benchmark::State& state) { StillFrames(state, true, Stage().Off->StagedWindow); }

void TitleFrame(benchmark::State& state) {
  if (!Ready(state)) return;
  TGame& f = *Stage().Form;
  for (auto _ : state) {
    f.StopPlay();
    f.StepFrame();
  }
  if (!Stage().Error().empty()) state.SkipWithError(Stage().Error().c_str());
}

void DrawPanel(benchmark::State& state) {
  if (!Ready(state)) return;
  TGame& f = *Stage().Form;
  for (auto _ : state) f.DrawPanel();
  if (!Stage().Error().empty()) state.SkipWithError(Stage().Error().c_str());
}

void LoadLevel32(benchmark::State& state) {
  if (!Ready(state)) return;
  TGame& f = *Stage().Form;
  for (auto _ : state) f.ShowLevel(32);
  if (f.HitsToClear() == 0 || !Stage().Error().empty()) state.SkipWithError("level 32 did not load");
}

BENCHMARK(Floor)->Name(FloorName)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayFrameKeptCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(StillFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(StillFrameStaged)->Unit(benchmark::kMicrosecond);
BENCHMARK(TitleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadLevel32)->Name("LoadLevel(32)")->Unit(benchmark::kMicrosecond);

// Shows the runs as usual, then each benchmark's time per call as a multiple of the floor's
// (the medians when the runs are repeated).
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      const double perCall = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      const std::string name = r.run_name.function_name;
      Entry& e = Times[name];
      if (median) {
        e.Seconds = perCall;
        e.FromMedian = true;
      } else if (!e.FromMedian) {
        e.Sum += perCall;
        ++e.Count;
        e.Seconds = e.Sum / e.Count;
      }
      if (std::find(Order.begin(), Order.end(), name) == Order.end()) Order.push_back(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto floor = Times.find(FloorName);
    if (floor == Times.end() || floor->second.Seconds <= 0) return;
    std::FILE* out = stdout;
    std::fprintf(out, "\n%-16s %14s %12s\n", "benchmark", "us per call", "x floor");
    for (const std::string& name : Order) {
      const double s = Times[name].Seconds;
      std::fprintf(out, "%-16s %14.2f %12.2f\n", name.c_str(), s * 1e6, s / floor->second.Seconds);
    }
    std::fflush(out);
  }

 private:
  struct Entry {
    double Seconds = 0, Sum = 0;
    int Count = 0;
    bool FromMedian = false;
  };
  std::map<std::string, Entry> Times;
  std::vector<std::string> Order;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter(::isatty(1) ? benchmark::ConsoleReporter::OO_ColorTabular
                                      : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
