// The screenshot key: the PNG file holds the picture the window shows, under a new name that
// never replaces anything, and a failure only says so on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../PngRead.h"
#include "Folder.h"
#include "OffscreenApp.h"
#include "platform/Png.h"

namespace {

namespace fs = std::filesystem;
using zxtest::FirstDifference;
using zxtest::ReadPngFile;

// 2026-12-18 20:15:00 local time, whatever the machine's zone.
std::time_t FixedTime() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 18;
  t.tm_hour = 20;
  t.tm_min = 15;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// A visible 640 x 400 display in a fresh working directory; every frame draws a picture of its
// own number, so two frames never look alike.
class ScreenshotTest : public ::testing::Test, public OffscreenApp {
 protected:
  ScreenshotTest() : Screen(App, 640, 400, true) {
    App.WallClock = FixedTime;
    App.ShowMainForm("test");
  }
  void DrawFrame() {
    ++Number;
    Screen.Surface().Fill(0x102030);
    Screen.Surface().FillRect({Number * 7 % 600, 10, Number * 7 % 600 + 33, 390}, 0xF0C010);
    Screen.Surface().FillRect({5, Number % 380, 635, Number % 380 + 3}, 0x20A0FF + Number);
  }
  void Frame() {
    DrawFrame();
    Screen.Flip();
  }
  // Presses F12 and runs one pass of the loop (no timer is due: the pass only takes the key).
  std::string PressF12() {
    Backend->ScreenshotPresses = 1;
    testing::internal::CaptureStderr();
    App.ProcessOnce();
    return testing::internal::GetCapturedStderr();
  }
  TSurface Saved(const std::string& name) {
    TSurface s;
    EXPECT_TRUE(ReadPngFile(name, s)) << name;
    return s;
  }

  zxharness::TWorkDir Work{"shot"};
  TDXDraw Screen;
  int Number = 0;
  const std::string First = ScreenshotName(FixedTime(), 1);
};

TEST(ScreenshotNames, CarryTheDateAndTimeAndACountAfterTheFirst) {
  const std::time_t t = FixedTime();
  EXPECT_EQ(ScreenshotName(t, 1), "zolbarix-20261218-201500.png");
  EXPECT_EQ(ScreenshotName(t, 2), "zolbarix-20261218-201500-2.png");
  EXPECT_EQ(ScreenshotName(t + 61, 12), "zolbarix-20261218-201601-12.png");
}

TEST_F(ScreenshotTest, SavesTheLastPresentedPictureAndNamesItOnStandardError) {
  Frame();
  Frame();
  const TSurface shown = Backend->LastPicture;
  // The line names the whole path, so a player finds the file wherever the game was started.
  EXPECT_EQ(PressF12(), "zolbarix: screenshot saved as " + (fs::current_path() / First).string() + "\n");
  EXPECT_EQ(FirstDifference(Saved(First), shown), "");
  EXPECT_EQ(Backend->Presents, 2) << "a screenshot presents nothing";
}

TEST_F(ScreenshotTest, APictureHalfDrawnWhenTheKeyCameWaitsForTheNextPresentedOne) {
  Frame();
  DrawFrame();  // a frame that stopped before its flip: the window still shows the one before
  EXPECT_EQ(PressF12(), "");
  EXPECT_FALSE(fs::exists(First));
  Screen.Flip();
  EXPECT_EQ(FirstDifference(Saved(First), Backend->LastPicture), "");
}

TEST_F(ScreenshotTest, NeverReplacesOrFollowsWhatTheNameHolds) {
  Frame();
  const fs::path outside = Work.Path().parent_path() / ("zolbarix-outside-" + std::to_string(::getpid()));
  std::ofstream(outside) << "keep";
  std::ofstream(First) << "mine";
  std::error_code noLinks;
  fs::create_symlink(outside, ScreenshotName(FixedTime(), 2), noLinks);
  // Where the runtime makes no links (Windows'), a file of the game's kind takes the name.
  if (noLinks) std::ofstream(ScreenshotName(FixedTime(), 2)) << "taken";
  fs::create_directory(ScreenshotName(FixedTime(), 3));
  Backend->ScreenshotPresses = 2;  // two presses in one pass: two files
  testing::internal::CaptureStderr();
  App.ProcessOnce();
  const std::string said = testing::internal::GetCapturedStderr();
  const fs::path here = fs::current_path();
  EXPECT_EQ(said, "zolbarix: screenshot saved as " + (here / ScreenshotName(FixedTime(), 4)).string() +
                      "\nzolbarix: screenshot saved as " + (here / ScreenshotName(FixedTime(), 5)).string() +
                      "\n");
  std::ifstream mine(First), kept(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
  EXPECT_EQ(FirstDifference(Saved(ScreenshotName(FixedTime(), 5)), Backend->LastPicture), "");
  kept.close();  // Windows removes no file that is open
  fs::remove(outside);
}

TEST_F(ScreenshotTest, AFolderThatCannotTakeTheFileOnlyGetsALineOnStandardError) {
  Frame();
  std::error_code kept;
  fs::remove_all(Work.Path(), kept);  // the working directory is gone
  if (kept) GTEST_SKIP() << "this system keeps a folder that a program works in";
  const std::string said = PressF12();
  EXPECT_EQ(said.rfind("zolbarix: screenshot not saved: " + First + ": ", 0), 0u) << said;
  EXPECT_TRUE(Backend->BoxTexts.empty());
  EXPECT_FALSE(App.Terminated());
  Frame();
  EXPECT_EQ(Backend->Presents, 2);
}

TEST(PngEncoding, KeepsEveryPixelAndRefusesAnImageWithoutOne) {
  TSurface s(3, 2);
  const TPixel colours[] = {0x000000, 0xFFFFFF, 0x123456, 0xFF0000, 0x00FF00, 0x0000FE};
  for (int i = 0; i < 6; ++i) s.FillRect({i % 3, i / 3, i % 3 + 1, i / 3 + 1}, colours[i]);
  zxharness::TWorkDir work("png");
  const fs::path file = "picture.png";
  const std::vector<uint8_t> png = EncodePng(ImageOfSurface(s));
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  TSurface back;
  ASSERT_TRUE(ReadPngFile(file.string(), back));
  EXPECT_EQ(FirstDifference(back, s), "");
  fs::remove(file);
  EXPECT_THROW(EncodePng(TPngImage{}), Exception);
  EXPECT_THROW(EncodePng(TPngImage{2, 2, false, std::vector<uint8_t>(11)}), Exception);
}

}  // namespace
