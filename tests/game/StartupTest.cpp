// Start-up and shut-down: the files the game leaves, the delayed font, the colour table and the
// start-up errors.
#include <filesystem>
#include <functional>
#include <map>

#include "Fixture.h"
#include "base/Files.h"
#include "game/Palette.h"

namespace zxtest {
namespace {

namespace fs = std::filesystem;

class StartupTest : public GameTest {
 protected:
  // Runs the message loop on the manual clock until it reaches ms.
  void RunUntil(uint64_t ms) {
    // Ends early when ProcessOnce returns false, so the clock can then be short of ms; the last
    // step may also carry it past ms.
    while (Backend().Clock < ms && App->ProcessOnce()) {
    }
  }
  // An archive made of the real entries with some replaced or left out.
  void ArchiveWith(const std::map<std::string, std::string>& replaced, const std::string& without = "") {
    WadBuilder w;
    for (const char* name : {"PALETTA", "PALYAK", "CHARSET", "SPRITES"}) {
      if (name == without) continue;
      auto it = replaced.find(name);
      w.Add(name, it != replaced.end() ? it->second : RealEntry(name));
    }
    WriteFileBytes(Dir.Path() / "ZOLBA_PC.WAD", w.Build());
  }
};

TEST_F(StartupTest, AStartLeavesOnlyTheLogBehind) {
  // A long old log makes the exact comparison below show that the start replaces the file instead
  // of appending to it.
  WriteFileBytes(Dir.Path() / LogFileName, std::string(5000, 'x'));
  Start();
  EXPECT_FALSE(Form->FailedToStart());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(ReadFileBytes(Dir.Path() / LogFileName), "Zolbarix PC log file.\r\n\r\n");
  // Looked for while the form still exists, so the files have to go during the start and not at
  // shut-down.
  for (const char* gone : {"Sprites.DXG", "Plusi.PAL", "PALYAK.DAT", "CHARSET.BMP"})
    EXPECT_FALSE(fs::exists(Dir.Path() / gone)) << gone;
  EXPECT_EQ(Backend().Caption, "Zolbarix for PC");
  EXPECT_TRUE(Backend().CursorHidden);
  EXPECT_EQ(Form->Mode(), ModeTitle);
  EXPECT_EQ(Form->FrameTimer().Interval, 16u);
  Form.reset();
  EXPECT_EQ(ReadFileBytes(Dir.Path() / LogFileName), "Zolbarix PC log file.\r\n\r\n");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartupTest, TheFontArrivesAboutASecondAfterStart) {
  Start();
  RunUntil(990);
  EXPECT_FALSE(Form->FontLoaded());
  // With a frame interval of 16 ms, 990 ms holds about 61 frames, so a count above 50 leaves some
  // room.
  EXPECT_GT(Backend().Presents, 50) << "title frames run meanwhile";
  RunUntil(1020);
  EXPECT_TRUE(Form->FontLoaded());
  EXPECT_FALSE(Form->FontTimer().Enabled());
  EXPECT_FALSE(fs::exists(Dir.Path() / "CHARSET.BMP"));
  RunUntil(3000);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartupTest, TheTitleScreenShowsThePictureAndThePanel) {
  Start();
  Frame();
  EXPECT_TRUE(SpriteAt("eletekszama", 528, 96));
  EXPECT_EQ(ShownPixel(34 * 16 + 1, 1), ColorToPixel(Form->Colour(ColourLabelBox))) << "the SCORE box";
  // Away from the panel the title picture shows.
  const TPictureCollectionItem& title = Form->Sprites().Items.Find("nyitokep");
  EXPECT_EQ(ShownPixel(100, 200), title.Picture.Pixel(100, 200));
  EXPECT_TRUE(title.Picture.Indexed()) << "shown, the picture is still kept as colour indexes";
}

TEST_F(StartupTest, ColoursAreTakenFromTheirFourBytes) {
  std::string pal = RealEntry("PALETTA");
  // Four bytes a colour put offset 200 at colour 50. Read low byte first, 00 00 FF 00 is
  // 0x00FF0000, and since blue is the third byte the pixel becomes 0x0000FF.
  pal.replace(200, 4, std::string("\x00\x00\xff\x00", 4));
  // Colour 113: the low byte FF is red, and the 7F in the top byte must not reach the pixel.
  pal.replace(4 * 113, 4, std::string("\xff\x00\x00\x7f", 4));
  pal += "trailing bytes are ignored";
  ArchiveWith({{"PALETTA", pal}});
  Start();
  EXPECT_EQ(Form->Colour(ColourLabelBox), 0x00FF0000u);
  EXPECT_EQ(ColorToPixel(Form->Colour(ColourLabelBox)), 0x0000FFu) << "pure blue";
  EXPECT_EQ(ColorToPixel(Form->Colour(ColourValueBox)), 0xFF0000u) << "byte 3 is ignored: pure red";
}

TEST_F(StartupTest, AShortColourTableIsAReadError) {
  // 1000 bytes hold 250 whole colours, 0 to 249, so the data runs out at colour 250; four bytes of
  // 0x10 give the 0x10101010 expected below.
  ArchiveWith({{"PALETTA", std::string(1000, '\x10')}});
  Start(false);
  EXPECT_TRUE(Form->FailedToStart());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], FileBox("Read beyond end of file.", "Plusi.PAL"));
  EXPECT_EQ(Form->Colour(249), 0x10101010u) << "the colours before the failure stay";
  EXPECT_EQ(Form->Colour(250), 0u);
}

TEST_F(StartupTest, StartUpErrorsAreShownOnceAndStopTheStart) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;
  };
  // The last case takes the log's name with a directory, so no file of that name can be opened for
  // writing.
  const std::vector<Case> cases = {
      {"no settings file", [this] { fs::remove(Dir.Path() / "StartUp.Ini"); }, "File not found."},
      {"a damaged sprite collection",
       [this] {
         ArchiveWith({{"SPRITES", RealEntry("SPRITES").substr(0, 5000)}});
       },
       "Sprite collection"},
      {"a log file that cannot be made", [this] { fs::create_directory(Dir.Path() / LogFileName); },
       "File access denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an emptied folder, so the missing settings, cut archive or log
    // directory of one case cannot affect the next.
    for (const auto& e : fs::directory_iterator(Dir.Path())) fs::remove_all(e.path());
    fs::copy_file(ZX_WAD_PATH, Dir.Path() / "ZOLBA_PC.WAD");
    Settings("");
    // Runs after the archive and settings are in place, because a case may remove or overwrite
    // them.
    c.arrange();
    Start(false);
    EXPECT_TRUE(Form->FailedToStart());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(c.message), std::string::npos) << Boxes()[0];
    EXPECT_FALSE(fs::exists(Dir.Path() / "Sprites.DXG"));
    Form.reset();
    EXPECT_EQ(Boxes().size(), 1u) << "shut-down adds no second error";
  }
}

TEST_F(StartupTest, AnArchiveWithoutSpritesEndsTheProgramWithExitCodeZero) {
  ArchiveWith({}, "SPRITES");
  // Starts at a value other than 0, so a start that throws no EProgramHalt fails the check.
  int code = -1;
  try {
    Start(false);
  } catch (const EProgramHalt& h) {
    code = h.ExitCode;
  }
  EXPECT_EQ(code, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  // The accented letters are UTF-8 bytes. A hex escape takes in every hex digit after it, so a
  // letter a to f straight behind one would need the literal split.
  EXPECT_EQ(Boxes()[0], "Nem tal\xC3\xA1lom a k\xC3\xB6vetkez\xC5\x91 bejegyz\xC3\xA9st : SPRITES");
}

TEST_F(StartupTest, ADamagedFontIsShownAndEndsTheProgram) {
  ArchiveWith({{"CHARSET", "BM this is no bitmap"}});
  Start();
  // The damaged entry does not show until here, since the font is read by this later step and not
  // by Start().
  LoadFont();
  EXPECT_FALSE(Form->FontLoaded());
  EXPECT_TRUE(App->Terminated());
  EXPECT_TRUE(Form->FailedToStart());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Bitmap image is not valid.");
  EXPECT_FALSE(fs::exists(Dir.Path() / "CHARSET.BMP"));
}

TEST_F(StartupTest, AFontLoadBeforeTheDisplayIsReadyLeavesNoFileAndNoMessage) {
  Start(false);
  LoadFont();
  EXPECT_FALSE(Form->FontLoaded());
  EXPECT_EQ(TemporaryFileCount(), 0u);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace zxtest
