// F12 on every screen of the game: each press saves the picture the window shows, and a run with
// presses goes frame for frame as the same run without them.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../PngRead.h"
#include "RulesFixture.h"

namespace zxtest {
namespace {

namespace fs = std::filesystem;

// What a run shows and where the game stands after every pass of the message loop.
struct TRun {
  std::vector<std::string> Steps;
  std::vector<fs::path> Files;  // the screenshots, in the order they were taken
  int Matched = 0;              // screenshots equal to the picture shown when F12 came
};

class ScreenshotGameTest : public RulesTest {
 protected:
  // Title screen, play, pause, play again: keys by pass number, with F12 every `every` passes
  // (0: never). The font loads after a second, as in the window.
  TRun Run(int every) {
    Settings("unlim_lives ON\r\n");
    Start();
    App->WallClock = [] { return std::time_t(1797624900); };
    TRun run;
    std::string shownBefore;
    for (int pass = 1; pass <= 420; ++pass) {
      Key(VkSpace, pass >= 120 && pass < 125);
      Key(VkP, (pass >= 250 && pass < 255) || (pass >= 330 && pass < 335));
      TSurface shown = Off->LastPicture;
      const bool press = every > 0 && pass % every == 0;
      if (press) Off->ScreenshotPresses = 1;
      testing::internal::CaptureStderr();
      App->ProcessOnce();
      const std::string said = testing::internal::GetCapturedStderr();
      if (press) {
        const std::string prefix = "zolbarix: screenshot saved as ";
        EXPECT_EQ(said.rfind(prefix, 0), 0u) << said;
        const fs::path file = said.substr(prefix.size(), said.size() - prefix.size() - 1);
        run.Files.push_back(file);
        TSurface saved;
        // The picture shown when the pass took the key, before the pass drew its own frame.
        if (ReadPngFile(file.string(), saved) && FirstDifference(saved, shown).empty()) ++run.Matched;
      }
      const TSurface& p = Off->LastPicture;
      uint64_t hash = 1469598103934665603ull;
      for (int32_t i = 0; i < p.Width() * p.Height(); ++i) hash = (hash ^ p.Pixels()[i]) * 1099511628211ull;
      std::ostringstream step;
      step << pass << ": clock " << Off->Clock << " mode " << int(Form->Mode()) << " level "
           << Form->CurrentLevel() << " score " << Form->CurrentScore() << " paddle " << F().Paddle.X
           << " ball " << F().Balls[1].X << "," << F().Balls[1].Y << " seed " << F().RandSeed << " presents "
           << Off->Presents << " picture " << hash;
      run.Steps.push_back(step.str());
    }
    return run;
  }
};

TEST_F(ScreenshotGameTest, EveryScreenSavesWhatItShowsAndPlaysOnAsWithoutTheKey) {
  const TRun quiet = Run(0);
  const TRun pressed = Run(7);
  ASSERT_EQ(quiet.Steps.size(), pressed.Steps.size());
  for (size_t i = 0; i < quiet.Steps.size(); ++i) ASSERT_EQ(pressed.Steps[i], quiet.Steps[i]);
  EXPECT_EQ(pressed.Files.size(), 60u);
  EXPECT_EQ(pressed.Matched, 60);
  // The run went through the title screen, play and the pause.
  bool title = false, play = false, pause = false;
  for (const std::string& s : quiet.Steps) {
    title = title || s.find(" mode 0 ") != std::string::npos;  // ModeTitle
    play = play || s.find(" mode 3 ") != std::string::npos;    // ModePlay
    pause = pause || s.find(" mode 7 ") != std::string::npos;  // ModePause
  }
  EXPECT_TRUE(title && play && pause);
  for (const fs::path& f : pressed.Files) EXPECT_TRUE(fs::exists(f)) << f;
}

}  // namespace
}  // namespace zxtest
