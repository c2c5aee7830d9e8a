/*
 * Drives the application object with an offscreen backend that records message boxes, captions and
 * the state of the window, so that tests can read them and can also feed in a close or quit
 * request. Most tests use a fixture that is itself such an application, so App and Backend are
 * shared within a test and new for the next. Displays and timers attach themselves to the App they
 * are built with, and ShowMainForm, Run or ProcessOnce then calls their handlers. Recorded boxes
 * pile up in order, which is why tests look at the last one or at the whole list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "OffscreenApp.h"
#include "base/Files.h"

namespace {

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstPeriodWithTheRestInLowerCase) {
  // Slash and backslash both end the directory part, and periods before the last of them do not
  // count: "/opt/Game.Dir/PLAY" gives "Play". The first letter keeps its case, so "zOLBA" becomes
  // "zolba".
  const std::pair<const char*, const char*> cases[] = {
      {"zolbarix", "zolbarix"},
      {"ZOLBA.EXE", "Zolba"},
      {"./build/run/zolbarix", "zolbarix"},
      {"/usr/games/ZolBarix.bin.old", "Zolbarix"},
      {"/opt/Game.Dir/PLAY", "Play"},
      {"C:\\Games\\Zolba.Dir\\ZOLBARIX.EXE", "Zolbarix"},
      {"zOLBA", "zolba"},
      {"C.X", "C"},
      {".hidden", ""},
      {"", ""},
  };
  for (auto [path, title] : cases) {
    OffscreenApp a(path);
    EXPECT_EQ(a.App.Title(), title) << path;
  }
}

// The path given here yields the title "Zolbarix", which the tests below expect as the caption of
// the box and at the start of each line on standard error.
class ApplicationTest : public ::testing::Test, public OffscreenApp {
 protected:
  ApplicationTest() : OffscreenApp("/usr/games/ZOLBARIX.EXE") {}
};

TEST_F(ApplicationTest, ErrorBoxAddsAPeriodWhenTheLastCharacterSortsAfterIt) {
  // The last character is compared with the period by its code, 46. "!", ")" and "-" are 33, 41
  // and 45, so nothing is added; "/" is 47 and gets a period, as digits and letters do. An empty
  // message stays empty.
  const std::pair<const char*, const char*> cases[] = {
      {"File not found", "File not found."},
      {"Read beyond end of file", "Read beyond end of file."},
      {"I/O error 103", "I/O error 103."},
      {"Image 'nyitokep' not found", "Image 'nyitokep' not found."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"(see above)", "(see above)"},
      {"a-", "a-"},
      {"path/", "path/."},
      {"Nem tal\xC3\xA1lom : bejegyz\xC3\xA9s", "Nem tal\xC3\xA1lom : bejegyz\xC3\xA9s."},
      {"", ""},
  };
  for (auto [message, shown] : cases) {
    // Only one capture of standard error can run at a time, so each has to be fetched before the
    // next one starts.
    testing::internal::CaptureStderr();
    App.ShowException(Exception(message));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zolbarix: " + std::string(message) + "\n") << message;
    ASSERT_FALSE(Backend->BoxTexts.empty());
    EXPECT_EQ(Backend->BoxTexts.back(), shown) << message;
    EXPECT_EQ(Backend->BoxCaptions.back(), "Zolbarix");
  }
}

TEST_F(ApplicationTest, StandardErrorNamesTheFileAndWhatFailedWhileTheBoxKeepsTheMessage) {
  // The arguments are the message, the file and the detail. On standard error the detail takes the
  // place of the message when there is one, and the file goes in front when it is named; the box
  // is built from the message alone.
  const struct {
    Exception Error;
    const char* Line;
  } cases[] = {
      {Exception("File not found", "StartUp.Ini", ""), "Zolbarix: StartUp.Ini: File not found\n"},
      {Exception("File not found", "", "no such thing"), "Zolbarix: no such thing\n"},
      {Exception("I/O error 131", "ZOLBA_PC.WAD", "entry SPRITES lies outside the file (offset -100)"),
       "Zolbarix: ZOLBA_PC.WAD: entry SPRITES lies outside the file (offset -100)\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    App.ShowException(c.Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Line);
    EXPECT_EQ(Backend->BoxTexts.back(), std::string(c.Error.what()) + ".");
  }
  // A file error keeps the game's text as its first line and names the file's whole path on the
  // next: where nobody sees standard error the box alone tells which file.
  testing::internal::CaptureStderr();
  App.ShowException(EInOutError(IoFileNotFound, "StartUp.Ini", "cannot open: No such file or directory"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Zolbarix: StartUp.Ini: cannot open: No such file or directory\n");
  EXPECT_EQ(Backend->BoxTexts.back(),
            BoxNamesTheFile ? "File not found.\n" + FullPath("StartUp.Ini") : std::string("File not found."));
  testing::internal::CaptureStderr();
  // ShowMessage puts its first text in the box as it stands: "Nem" gets no period, though
  // ShowException would add one.
  App.ShowMessage("Nem", "ZOLBA_PC.WAD: Nem (explained)");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zolbarix: ZOLBA_PC.WAD: Nem (explained)\n");
  EXPECT_EQ(Backend->BoxTexts.back(), "Nem");
}

TEST_F(ApplicationTest, GuardShowsAnErrorAndEndsTheHandlerButLetsAHaltThrough) {
  std::vector<int> steps;
  testing::internal::CaptureStderr();
  App.Guard([&] {
    steps.push_back(1);
    throw Exception("File not found");
    steps.push_back(2);
  });
  // A standard exception that the program did not define gets the same treatment, its what() text
  // going to the box and to standard error.
  App.Guard([&] { throw std::out_of_range("index"); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zolbarix: File not found\nZolbarix: index\n");
  EXPECT_EQ(steps, std::vector<int>{1});
  EXPECT_EQ(Backend->BoxTexts, (std::vector<std::string>{"File not found.", "index."}));

  App.Guard([&] { steps.push_back(3); });
  EXPECT_EQ(steps, (std::vector<int>{1, 3}));
  EXPECT_EQ(Backend->BoxTexts.size(), 2u);

  // A halt travels as an exception, so Guard has to let it pass or the program could not end from
  // inside a handler. ADD_FAILURE is reached only if it was held back.
  try {
    App.Guard([&] { App.Halt(0); });
    ADD_FAILURE() << "the halt was swallowed";
  } catch (const EProgramHalt& h) {
    EXPECT_EQ(h.ExitCode, 0);
  }
  EXPECT_EQ(Backend->BoxTexts.size(), 2u);
}

TEST_F(ApplicationTest, ShowingTheWindowInitialisesEveryDisplayOnceAndClosingFinalisesThem) {
  TDXDraw screen(App, 640, 400, true);
  TDXDraw charset(App, 65, 61, false);
  std::vector<std::string> calls;
  screen.OnInitialize = [&] { calls.push_back("screen init"); };
  charset.OnInitialize = [&] { calls.push_back("charset init"); };
  screen.OnFinalize = [&] { calls.push_back("screen final"); };
  EXPECT_FALSE(screen.CanDraw());
  ASSERT_TRUE(App.ShowMainForm("Zolbarix for PC"));
  EXPECT_EQ(Backend->Caption, "Zolbarix for PC");
  EXPECT_TRUE(Backend->WindowOpen);
  EXPECT_TRUE(screen.CanDraw());
  EXPECT_TRUE(charset.CanDraw());
  App.CloseMainForm();
  EXPECT_FALSE(screen.CanDraw());
  EXPECT_FALSE(Backend->WindowOpen);
  // The displays start in the order they were built. charset has no OnFinalize, so closing adds
  // just one entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"screen init", "charset init", "screen final"}));
}

TEST_F(ApplicationTest, AnErrorWhileInitialisingIsShownAndTheOtherDisplaysStillStart) {
  TDXDraw screen(App, 640, 400, true);
  TDXDraw charset(App, 65, 61, false);
  screen.OnInitialize = [] { throw Exception("File access denied"); };
  testing::internal::CaptureStderr();
  ASSERT_TRUE(App.ShowMainForm("Zolbarix for PC"));
  // The text is dropped on purpose; the call is here to end the capture.
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(charset.CanDraw());
  EXPECT_EQ(Backend->BoxTexts, std::vector<std::string>{"File access denied."});
}

TEST_F(ApplicationTest, RunEndsOnTerminateFromAHandlerOrOnTheCloseBox) {
  TDXTimer timer(App);
  timer.Interval = 16;
  int frames = 0;
  timer.OnTimer = [&](int32_t) {
    if (++frames == 5) App.Terminate();
  };
  App.Run();
  EXPECT_EQ(frames, 5);
  EXPECT_TRUE(App.Terminated());
  // Once terminated, the application refuses another turn by returning false, which is also how a
  // caller with its own loop learns to stop.
  EXPECT_FALSE(App.ProcessOnce());

  OffscreenApp other;
  TDXTimer otherTimer(other.App);
  int otherFrames = 0;
  otherTimer.OnTimer = [&](int32_t) {
    // The close box is only a flag in the backend, which the loop picks up by itself; no handler
    // calls Terminate here, and still no fourth frame runs.
    if (++otherFrames == 3) other.Backend->CloseBoxPressed = true;
  };
  other.App.Run();
  EXPECT_EQ(otherFrames, 3);
  EXPECT_TRUE(other.App.Terminated());
}

TEST_F(ApplicationTest, CtrlQEndsTheLoopOrGoesToWhoeverAsksFirst) {
  TDXTimer timer(App);
  timer.Interval = 16;
  int frames = 0;
  timer.OnTimer = [&](int32_t) {
    if (++frames == 4) ++Backend->QuitPresses;
  };
  App.Run();
  EXPECT_EQ(frames, 4);
  EXPECT_TRUE(App.Terminated());

  // With a handler (the level editor's question) the press goes there, once, and the loop goes
  // on until the handler ends it.
  OffscreenApp other;
  TDXTimer otherTimer(other.App);
  int asked = 0, otherFrames = 0;
  other.App.OnQuitRequest = [&] { ++asked; };
  otherTimer.OnTimer = [&](int32_t) {
    ++otherFrames;
    // Two presses are waiting at once, and each must reach the handler, so asked ends at 2. The
    // handler does not terminate, so the loop runs on to frame 6.
    if (otherFrames == 2) other.Backend->QuitPresses = 2;
    if (otherFrames == 6) other.App.Terminate();
  };
  other.App.Run();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(otherFrames, 6);
}

TEST_F(ApplicationTest, AComponentDestroyedByAHandlerIsNotCalledAgain) {
  // Held by a pointer so that the other timer's handler can destroy it while the application is
  // still going through its components.
  auto doomed = std::make_unique<TDXTimer>(App);
  TDXTimer killer(App);
  int doomedCalls = 0;
  killer.OnTimer = [&](int32_t) { doomed.reset(); };
  doomed->OnTimer = [&](int32_t) { ++doomedCalls; };
  // Both are due at 1 ms; whichever runs first, the doomed one never runs after its end.
  for (int i = 0; i < 10; ++i) App.ProcessOnce();
  EXPECT_EQ(doomed, nullptr);
  // The count is 1 if this timer ran before the other one in the turn when both were due, and 0 if
  // it was destroyed first.
  EXPECT_LE(doomedCalls, 1);
}

}  // namespace
