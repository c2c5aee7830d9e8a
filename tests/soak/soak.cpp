// soak [frames [seed]]: plays the game on the off-screen platform with random input (moving,
// firing, pausing, level keys, focus changes) from a fixed seed, with unlimited lives, and checks
// the game's bookkeeping after every frame:
//   - HitsLeft is the sum of the cells' Hits;
//   - BallsInPlay counts the active ball slots, BulletsInFlight the busy bullet slots;
//   - the paddle stays within 31 .. 479 - Width;
//   - GameMode is title, play or pause;
//   - no error box was shown;
//   - the resident memory does not grow after the warm-up.
// Prints the frames per second it reached. Exit status 0 when every check held, 1 otherwise.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Harness.h"
#include "game/Game.h"
#include "game/Staging.h"
#include "platform/Offscreen.h"
#include "platform/Platform.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro and Clang through __has_feature. The inner #if stays
// on a line of its own because a compiler without __has_feature could not parse the call.
#define ZX_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZX_SOAK_ASAN 1
#endif
#endif

namespace {

// Growth of the resident memory allowed after the warm-up.
constexpr int64_t AllowedGrowth = 4 << 20;
// Frames between two readings of the resident memory. The baseline is itself one of these
// readings, so a run of fewer than 5000 frames takes none.
constexpr uint64_t RssEvery = 5000;
constexpr uint64_t ProgressEvery = 1000000;

// The input script's own generator, apart from the game's.
struct TScriptRandom {
  // Any start value will do, 0 included: the odd step added on each call takes the state through
  // all 2^64 values before it repeats.
  uint64_t State;
  // The SplitMix64 generator: the state only counts on, and the shifts and multiplications
  // scramble a copy of it. Unsigned overflow is part of the method.
  uint64_t Next() {
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // True about once in n calls. n must not be 0, since Below divides by it.
  bool OneIn(uint32_t n) { return Below(n) == 0; }
};

// The second field of statm is the resident size in pages, hence the factor. If the file cannot be
// read, both numbers stay 0 and so does the result.
int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
}

// Tallies for the closing report; no check depends on them.
struct TCounts {
  uint64_t Title = 0, Play = 0, Pause = 0;
  uint64_t LevelKeys = 0, LevelsCleared = 0, BallsLost = 0, BrickHits = 0, BulletsFired = 0;
  uint64_t FirePaddles = 0, ThreeBalls = 0, WidePaddleFrames = 0, FocusLosses = 0;
  uint8_t HighestLevel = 1;
};

std::string Describe(const TGame& game, const TFieldView& f) {
  std::ostringstream s;
  // A stream prints a uint8_t as a character, so the small values are cast to int.
  s << "mode " << int(game.Mode()) << ", level " << int(game.CurrentLevel()) << ", score "
    << game.CurrentScore() << ", hits left " << game.HitsToClear() << ", balls in play " << int(f.BallsInPlay)
    << ", bullets in flight " << int(f.BulletsInFlight) << ", paddle kind " << int(f.Paddle.Kind) << " at "
    << f.Paddle.X << " width " << int(f.Paddle.Width);
  for (int i = 1; i <= 3; ++i) {
    const TFieldView::TBallView& b = f.Balls[static_cast<size_t>(i - 1)];
    s << "\n  ball " << i << ": active " << int(b.InPlay) << " x " << b.X << " y " << b.Y << " angle "
      << b.Angle << " speed " << b.Speed;
  }
  return s.str();
}

// The first broken rule, or an empty string.
std::string Check(const TGame& game, const TFieldView& f, TOffscreenBackend& off) {
  if (f.WallHits != game.HitsToClear())
    return "HitsLeft is " + std::to_string(game.HitsToClear()) + ", the cells hold " +
           std::to_string(f.WallHits) + " hits";
  int balls = 0;
  for (int i = 1; i <= 3; ++i) {
    const TFieldView::TBallView& b = f.Balls[static_cast<size_t>(i - 1)];
    if (b.InPlay) ++balls;
    // Idle slots are tested too, so a bad number is caught before its ball comes into play.
    if (!std::isfinite(b.X) || !std::isfinite(b.Y) || !std::isfinite(b.Speed))
      return "ball " + std::to_string(i) + " has a position or speed that is not a number";
  }
  if (balls != f.BallsInPlay)
    return "BallsInPlay is " + std::to_string(f.BallsInPlay) + ", " + std::to_string(balls) +
           " slots are active";
  if (f.BulletSlotsTaken != f.BulletsInFlight)
    return "BulletsInFlight is " + std::to_string(f.BulletsInFlight) + ", " +
           std::to_string(f.BulletSlotsTaken) + " slots are busy";
  // With a paddle 48 wide, for example, X may run from 31 to 431, both included.
  if (f.Paddle.X < 31 || f.Paddle.X > 479 - f.Paddle.Width)
    return "the paddle stands at " + std::to_string(f.Paddle.X) + " with width " +
           std::to_string(f.Paddle.Width);
  const uint8_t mode = game.Mode(), level = game.CurrentLevel();
  if (mode != ModeTitle && mode != ModePlay && mode != ModePause)
    return "GameMode is " + std::to_string(mode);
  if (level < 1 || level > 32) return "LevelNumber is " + std::to_string(level);
  if (!off.BoxTexts.empty()) return "an error was shown: " + off.BoxTexts.front();
  return {};
}

int Run(uint64_t frames, uint64_t seed) {
  // Declared before the game, so it is destroyed after it on every way out of this function.
  zxharness::TWorkDir work("soak");
  zxharness::PutGameFiles(ZX_WAD_PATH, "unlim_lives ON\r\n");

  zxharness::TOffscreenGame game;
  // The game gets the low 32 bits of the seed, the input script below all 64. Seeds that differ
  // only in the upper half start the game alike but give it other input.
  const bool shown = game.Start(nullptr, static_cast<uint32_t>(seed));
  TOffscreenBackend& off = *game.Off;
  TApplication& app = *game.App;
  TGame& form = *game.Form;
  // Tested before the window, so that the text of a start-up error is printed rather than the
  // general message.
  if (form.FailedToStart() || !off.BoxTexts.empty()) {
    std::fprintf(stderr, "soak: start-up failed: %s\n",
                 off.BoxTexts.empty() ? "?" : off.BoxTexts.front().c_str());
    return 1;
  }
  if (!shown) {
    std::fprintf(stderr, "soak: the window could not be shown\n");
    return 1;
  }
  form.LoadFontNow();
  if (!form.FontLoaded() || !form.HasUnlimitedLives()) {
    std::fprintf(stderr, "soak: the font or the settings did not load\n");
    return 1;
  }

  TScriptRandom rnd{seed};
  TCounts counts;
  enum { Still, GoLeft, GoRight, Follow } steer = Follow;
  // Frames each choice still has to run. At 0 a new one may be drawn; while a count runs, no
  // random number is spent on it.
  uint32_t steerFrames = 0, spaceFrames = 0, pFrames = 0, plusFrames = 0, minusFrames = 0, unfocused = 0;
  uint8_t level = form.CurrentLevel();
  uint16_t score = form.CurrentScore();
  // The field as the last frame left it.
  TFieldView field = form.Field();

  // A tenth of the run, at most 50000 frames: 10,000,000 frames give 50000, and 20,000 give 2000.
  const uint64_t warmUp = std::min<uint64_t>(frames / 10, 50000);
  // A baseline of -1 means that none has been taken yet.
  int64_t baseline = -1, highest = 0;
  const auto started = std::chrono::steady_clock::now();

  for (uint64_t n = 1; n <= frames; ++n) {
    // --- The player's hands for this frame.
    if (steerFrames == 0) {
      const uint32_t pick = rnd.Below(10);
      // Of ten picks, 0 to 5 follow the ball, 6 stands still, 7 goes left, and 8 and 9 go right.
      steer = pick < 6 ? Follow : pick < 7 ? Still : pick < 8 ? GoLeft : GoRight;
      // Following lasts 1 to 3000 frames, the other choices 1 to 90. The 1 added keeps the
      // decrement below from wrapping round.
      steerFrames = 1 + rnd.Below(steer == Follow ? 3000 : 90);
    }
    --steerFrames;
    bool left = false, right = false;
    if (steer == GoLeft) left = true;
    if (steer == GoRight) right = true;
    if (steer == Follow) {
      // Keep under the lowest ball.
      double target = -1, lowest = -1;
      // Y grows downwards, so the largest Y is the lowest ball. With no ball in play the target
      // stays -1 and neither arrow is pressed.
      for (const TFieldView::TBallView& b : field.Balls)
        if (b.InPlay && b.Y > lowest) {
          lowest = b.Y;
          target = b.X + 8;
        }
      const double middle = field.Paddle.X + field.Paddle.Width / 2.0;
      // Within 6 of the middle the paddle is left alone, so it does not jitter. With the middle at
      // 220, a target of 210 presses left, 215 nothing and 227 right.
      if (target >= 0 && target < middle - 6) left = true;
      if (target >= 0 && target > middle + 6) right = true;
    }
    // Both arrows are set on every frame, which also releases the one held before.
    off.SetKey(37, left);   // Left arrow
    off.SetKey(39, right);  // Right arrow

    if (spaceFrames == 0 && rnd.OneIn(form.Mode() == ModeTitle ? 20 : 30)) spaceFrames = 1 + rnd.Below(3);
    // The key is set before the count goes down, so a count of 1 holds it for exactly one frame.
    // The other keys below work the same way.
    off.SetKey(VkSpace, spaceFrames > 0);
    if (spaceFrames > 0) --spaceFrames;

    // The chance is 1 in 40 while paused and 1 in 4000 otherwise, so that the run does not spend
    // most of its frames paused.
    if (pFrames == 0 && rnd.OneIn(form.Mode() == ModePause ? 40 : 4000)) pFrames = 1 + rnd.Below(20);
    off.SetKey(VkP, pFrames > 0);
    if (pFrames > 0) --pFrames;

    if (plusFrames == 0 && rnd.OneIn(25000)) plusFrames = 1 + rnd.Below(5);
    off.SetKey(VkAdd, plusFrames > 0);
    if (plusFrames > 0) --plusFrames;
    if (minusFrames == 0 && rnd.OneIn(40000)) minusFrames = 1 + rnd.Below(5);
    off.SetKey(VkSubtract, minusFrames > 0);
    if (minusFrames > 0) --minusFrames;

    // The window is without focus for 1 to 60 frames, and each such stretch is counted once, at
    // its start.
    if (unfocused == 0 && rnd.OneIn(20000)) {
      unfocused = 1 + rnd.Below(60);
      ++counts.FocusLosses;
    }
    off.Focused = unfocused == 0;
    if (unfocused > 0) --unfocused;

    // Now and then a fire paddle, as if a capsule had been caught.
    if (form.Mode() == ModePlay && rnd.OneIn(6000)) {
      StageFirePaddle(form);
      ++counts.FirePaddles;
    }

    // --- One frame, run as the frame timer runs it.
    const uint8_t bulletsBefore = field.BulletsInFlight, ballsBefore = field.BallsInPlay;
    app.Guard([&form] { form.StepFrame(); });
    // This copy serves the checks and tallies below, then the steering and the before-values of
    // the next frame.
    field = form.Field();

    // --- The checks.
    const std::string broken = Check(form, field, off);
    if (!broken.empty()) {
      std::fprintf(stderr, "soak: frame %llu: %s\n%s\n", static_cast<unsigned long long>(n), broken.c_str(),
                   Describe(form, field).c_str());
      return 1;
    }

    switch (form.Mode()) {
      case ModeTitle: ++counts.Title; break;
      case ModePlay: ++counts.Play; break;
      // Only pause can get here, since Check has already refused any other mode.
      default: ++counts.Pause; break;
    }
    if (form.CurrentLevel() != level) {
      // Without a level key held, only a cleared wall moves the game on.
      if (!off.Keys[VkAdd] && !off.Keys[VkSubtract]) ++counts.LevelsCleared;
      else ++counts.LevelKeys;
      level = form.CurrentLevel();
      if (level > counts.HighestLevel) counts.HighestLevel = level;
    }
    // The cast takes the difference modulo 65536, so a score that wraps from 65535 to 1 adds 2.
    counts.BrickHits += static_cast<uint16_t>(form.CurrentScore() - score);
    score = form.CurrentScore();
    // A net figure: a ball lost in the same frame as another appears does not show. The bullets
    // are counted the same way.
    if (field.BallsInPlay < ballsBefore) counts.BallsLost += ballsBefore - field.BallsInPlay;
    if (field.BulletsInFlight > bulletsBefore) counts.BulletsFired += field.BulletsInFlight - bulletsBefore;
    if (field.BallsInPlay == 3) ++counts.ThreeBalls;
    if (field.Paddle.Kind == PaddleWide) ++counts.WidePaddleFrames;

    // The last frame is left out because the closing lines report it.
    if (n % ProgressEvery == 0 && n < frames) {
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      std::printf("soak: %llu frames, %.0f frames per second so far\n", static_cast<unsigned long long>(n),
                  s > 0 ? static_cast<double>(n) / s : 0.0);
      std::fflush(stdout);
    }
    if (n % RssEvery == 0) {
      const int64_t rss = ResidentBytes();
      // The first reading at or after the end of the warm-up becomes the baseline and is then
      // kept.
      if (n >= warmUp && baseline < 0) baseline = rss;
      // Readings from the warm-up count here too, so the highest may exceed the baseline without
      // any later growth.
      if (rss > highest) highest = rss;
#ifndef ZX_SOAK_ASAN
      // Growth of exactly 4 MiB still passes. AddressSanitizer holds back freed memory, which
      // would look like a leak, so its builds skip this test.
      if (baseline >= 0 && rss - baseline > AllowedGrowth) {
        std::fprintf(stderr, "soak: frame %llu: resident memory grew from %lld to %lld bytes\n",
                     static_cast<unsigned long long>(n), static_cast<long long>(baseline),
                     static_cast<long long>(rss));
        return 1;
      }
#endif
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("soak: %llu frames in %.2f s: %.0f frames per second\n",
              static_cast<unsigned long long>(frames), seconds,
              seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  // The three numbers add up to the frames played, as each frame is counted under one mode.
  std::printf("soak: frames in title %llu, play %llu, pause %llu\n",
              static_cast<unsigned long long>(counts.Title), static_cast<unsigned long long>(counts.Play),
              static_cast<unsigned long long>(counts.Pause));
  std::printf(
      "soak: walls cleared %llu, level keys %llu (highest level %d), brick hits %llu, balls lost %llu, "
      "bullets fired %llu, "
      "fire paddles given %llu, frames with three balls %llu, frames with the wide paddle %llu, "
      "focus losses %llu\n",
      static_cast<unsigned long long>(counts.LevelsCleared),
      static_cast<unsigned long long>(counts.LevelKeys), counts.HighestLevel,
      static_cast<unsigned long long>(counts.BrickHits), static_cast<unsigned long long>(counts.BallsLost),
      static_cast<unsigned long long>(counts.BulletsFired),
      static_cast<unsigned long long>(counts.FirePaddles), static_cast<unsigned long long>(counts.ThreeBalls),
      static_cast<unsigned long long>(counts.WidePaddleFrames),
      static_cast<unsigned long long>(counts.FocusLosses));
  std::printf("soak: resident memory after warm-up %lld bytes, highest %lld bytes%s\n",
              static_cast<long long>(baseline), static_cast<long long>(highest),
#ifdef ZX_SOAK_ASAN
              " (not checked under AddressSanitizer)"
#else
              ""
#endif
  );
  std::printf("soak: every check held\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t frames = 10'000'000, seed = 20240601;
  // Text that is not a number becomes 0, which is answered with the usage line below. A seed of 0
  // is accepted.
  if (argc > 1) frames = std::strtoull(argv[1], nullptr, 10);
  if (argc > 2) seed = std::strtoull(argv[2], nullptr, 10);
  if (frames == 0) {
    std::fprintf(stderr, "usage: soak [frames [seed]]\n");
    return 2;
  }
  try {
    return Run(frames, seed);
  } catch (const EProgramHalt& h) {
    std::fprintf(stderr, "soak: the game halted with exit code %d\n", h.ExitCode);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soak: %s\n", e.what());
  }
  // Reached after either handler, so a halt or an exception counts as a failed run.
  return 1;
}
