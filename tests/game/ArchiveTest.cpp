// The resource archive: directory reading, exact-name lookup, extraction and its refusals.
#include <filesystem>
#include <functional>

#include "RulesFixture.h"

namespace zxtest {
namespace {

// Tests the archive reader by putting hand-made archives in front of a running game. Reopen starts
// the game on the real archive, closes that file, writes the bytes a WadBuilder made under the
// same name and opens it again. The tests then read or extract entries and compare ArchiveDir,
// ArchiveBuffer and the files in the test's folder. ErrorOf and HaltOf turn a raised error or a
// program halt into a plain value, so refusals can be checked like results.
class ArchiveTest : public RulesTest {
 protected:
  // Starts the game on the real archive, then swaps in another archive file.
  void Reopen(const std::string& wad) {
    // Start-up itself needs a usable archive, so the made-up one can only be swapped in
    // afterwards, and only once the game has closed the file it holds open.
    StartOnRealArchive();
    F().CloseArchive();
    WriteFileBytes(Dir.Path() / "ZOLBA_PC.WAD", wad);
    F().OpenArchive();
  }
  void StartOnRealArchive() {
    // Ends a game left from an earlier call, so that its archive is closed before the file is
    // removed; the looping tests come through here once per case.
    Form.reset();
    // Removed first: Windows' runtime takes any two files for the same one when asked to overwrite.
    std::filesystem::remove(Dir.Path() / "ZOLBA_PC.WAD");
    std::filesystem::copy_file(ZX_WAD_PATH, Dir.Path() / "ZOLBA_PC.WAD");
    Start(false);
  }
  // The message of the error an action raises, or "" when it raises none.
  template <class Action>
  std::string ErrorOf(Action action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  // The exit code of a halt the action causes, or -1 when it returns.
  template <class Action>
  int HaltOf(Action action) {
    // Only EProgramHalt is caught: any other error leaves the helper and fails the test. Since -1
    // means "returned", a halt with exit code 0 can still be told from no halt.
    try {
      action();
    } catch (const EProgramHalt& h) {
      return h.ExitCode;
    }
    return -1;
  }
  // The buffer may be longer than the entry read last, so the caller passes the length, normally
  // what ReadEntry returned. n must not exceed the buffer's size.
  std::string Buffer(int32_t n) {
    return std::string(reinterpret_cast<const char*>(F().ArchiveBuffer.data()), static_cast<size_t>(n));
  }
};

TEST_F(ArchiveTest, AnyIdentificationOpensAndTheDirectoryIsRead) {
  WadBuilder w;
  // The length 4 is given because the second byte is NUL; without it the string would end after
  // \xff.
  w.Identification = std::string("\xff\x00zz", 4);
  w.Add("ONE", "first").Add("TWO", "second entry");
  Reopen(w.Build());
  EXPECT_EQ(F().ArchiveCount, 2);
  EXPECT_EQ(F().ArchiveDir[1].Name, "ONE");
  EXPECT_EQ(F().ArchiveDir[2].Size, 12);
  // The first entry's data follows the header directly: four identification bytes and two
  // four-byte integers make 12.
  EXPECT_EQ(F().ArchiveDir[1].Offset, 12);
  const int32_t n = F().ReadEntry("TWO");
  EXPECT_EQ(Buffer(n), "second entry");
}

TEST_F(ArchiveTest, NulBytesInsideANameAreSkipped) {
  WadBuilder w;
  // The explicit length keeps the NULs. The reader must go on past the first one and join both
  // parts, giving "ABCD" and not "AB".
  w.Add(std::string("AB\0CD\0\0\0", 8), "x");
  Reopen(w.Build());
  EXPECT_EQ(F().ArchiveDir[1].Name, "ABCD");
  EXPECT_EQ(F().ReadEntry("ABCD"), 1);
}

TEST_F(ArchiveTest, TheLastRecordOfARepeatedNameWins) {
  WadBuilder w;
  // The two contents differ in length as well, so a length taken from one record and a position
  // from the other would show.
  w.Add("SAME", "old").Add("SAME", "newer");
  Reopen(w.Build());
  EXPECT_EQ(Buffer(F().ReadEntry("SAME")), "newer");
}

TEST_F(ArchiveTest, AnEmptyEntryWithAPositionIsFoundAndExtractsAnEmptyFile) {
  WadBuilder w;
  // Its length is 0 but its position is not, which sets it apart from a record with both at 0,
  // treated as missing in a later test.
  w.Add("EMPTY", "");
  w.Add("FULL", "content");
  Reopen(w.Build());
  EXPECT_EQ(F().ReadEntry("EMPTY"), 0);
  F().ExtractEntry("FULL", "out.bin");
  EXPECT_EQ(ReadFileBytes(Dir.Path() / "out.bin"), "content");
  EXPECT_EQ(Buffer(7), "content") << "the buffer still holds the extracted entry";
  // A file the game wrote itself in this run is replaced whole.
  F().ExtractEntry("EMPTY", "out.bin");
  EXPECT_EQ(ReadFileBytes(Dir.Path() / "out.bin"), "");
}

// A large entry (the sprites) written out is not held in memory for the rest of the run, and
// the next read still works; a small one stays in the buffer as before.
TEST_F(ArchiveTest, ALargeEntryWrittenOutIsNotKeptInTheBuffer) {
  // One byte over the limit, so the entry counts as large by the smallest margin.
  const std::string big(TForm1::ArchiveBufferKept + 1, 'b');
  WadBuilder w;
  w.Add("BIG", big).Add("SMALL", "small");
  Reopen(w.Build());
  {
    // The copy is read while its handle lives; the block ends that life before the next
    // extraction.
    const auto copy = F().ExtractTemporary("BIG", "Big.bin");
    EXPECT_EQ(ReadFileBytes(copy->Path()), big);
  }
  // Capacity is checked, not size: a buffer merely cleared would have size 0 and still hold its
  // memory.
  EXPECT_EQ(F().ArchiveBuffer.capacity(), 0u);
  F().ExtractEntry("BIG", "big.bin");
  EXPECT_EQ(ReadFileBytes(Dir.Path() / "big.bin"), big);
  EXPECT_EQ(F().ArchiveBuffer.capacity(), 0u);
  F().ExtractEntry("SMALL", "small.bin");
  EXPECT_EQ(Buffer(5), "small");
}

TEST_F(ArchiveTest, ExtractionNeverReplacesOrFollowsWhatThePlayerHas) {
  namespace fs = std::filesystem;
  WadBuilder w;
  w.Add("FULL", "content");
  Reopen(w.Build());
  const fs::path outside = Dir.Path() / "outside";
  fs::create_directory(outside);
  WriteFileBytes(Dir.Path() / "mine.bin", "the player's own");
  WriteFileBytes(outside / "target", "kept");
  std::error_code noLinks;
  fs::create_symlink(outside / "target", Dir.Path() / "link.bin", noLinks);
  // Tried only when the first link succeeded, so noLinks ends up set if either one failed.
  if (!noLinks) fs::create_symlink(outside / "none", Dir.Path() / "broken.bin", noLinks);
  // Where the runtime makes no links (Windows'), files of the player's take the names.
  if (noLinks)
    for (const char* name : {"link.bin", "broken.bin"}) WriteFileBytes(Dir.Path() / name, "the player's own");
  for (const char* name : {"mine.bin", "link.bin", "broken.bin"}) {
    SCOPED_TRACE(name);
    // Written out instead of using ErrorOf, because the error's type and its File member are
    // checked too.
    try {
      F().ExtractEntry("FULL", name);
      ADD_FAILURE() << "extracted over " << name;
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), "File access denied");
      EXPECT_EQ(e.File, name);
    }
  }
  EXPECT_EQ(ReadFileBytes(Dir.Path() / "mine.bin"), "the player's own");
  EXPECT_EQ(ReadFileBytes(outside / "target"), "kept");
  // Writing through the broken link would have created this file, even though nothing stood there
  // to be overwritten.
  EXPECT_FALSE(fs::exists(outside / "none"));
  EXPECT_EQ(TemporaryFileCount(), 0u);
  // The iterator does not descend, so outside/target is not counted, while a link counts as one
  // name even when its target does not exist.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Dir.Path())) ++files;
  EXPECT_EQ(files, 7u) << "archive, settings, log, the player's three names and the folder";
}

TEST_F(ArchiveTest, MissingEntriesEndTheProgramWithTheirMessage) {
  struct Case {
    const char* what;
    WadBuilder wad;
    const char* asked;
  };
  WadBuilder zeros;
  zeros.Add("ZERO", "data");
  // Changed after Add, so only the directory record is blanked; the name stays in it and must
  // still not be found.
  zeros.Entries[0].Offset = 0;
  zeros.Entries[0].Size = 0;
  WadBuilder named;
  named.Add("PALETTA", "x");
  std::vector<Case> cases = {
      {"a record holding position 0 and length 0", zeros, "ZERO"},
      {"names compare with their letter case", named, "paletta"},
      {"an archive of no entries", WadBuilder{}, "PALETTA"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen(c.wad.Build());
    // Boxes are counted from here, so the check holds whatever was shown earlier.
    const size_t before = Backend().BoxTexts.size();
    EXPECT_EQ(HaltOf([&] { F().ReadEntry(c.asked); }), 0);
    ASSERT_EQ(Backend().BoxTexts.size(), before + 1);
    EXPECT_EQ(Backend().BoxTexts.back(),
              std::string("Nem tal\xC3\xA1lom a k\xC3\xB6vetkez\xC5\x91 bejegyz\xC3\xA9st : ") + c.asked);
    Form.reset();
  }
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedWithAClearMessage) {
  struct Case {
    const char* what;
    // Runs on the builder before Build, so each case spoils one field of an otherwise sound
    // archive with entries A and B. The lengths 0x100000 and 100000 take different paths: the
    // first is refused for its size alone, the second passes that check and fails when the read
    // meets the end of the file.
    std::function<void(WadBuilder&)> damage;
    const char* asked;  // nullptr: the open itself fails
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a negative entry count", [](WadBuilder& w) { w.CountOverride = INT32_MIN; }, nullptr,
       "directory claims -2147483648 entries"},
      {"more entries than the directory holds", [](WadBuilder& w) { w.CountOverride = 301; }, nullptr,
       "directory claims 301 entries"},
      {"a directory past the end", [](WadBuilder& w) { w.DirOffsetOverride = 5000; }, nullptr,
       "Read beyond end of file"},
      {"a directory cut short", [](WadBuilder& w) { w.CountOverride = 3; }, nullptr,
       "Read beyond end of file"},
      {"a negative directory offset", [](WadBuilder& w) { w.DirOffsetOverride = -16; }, nullptr,
       "I/O error 131"},
      {"an entry longer than the buffer", [](WadBuilder& w) { w.Entries[0].Size = 0x100000; }, "A",
       "entry A claims 1048576 bytes"},
      {"an entry of negative length", [](WadBuilder& w) { w.Entries[0].Size = -1; }, "A",
       "entry A claims -1 bytes"},
      {"an entry past the end of the file", [](WadBuilder& w) { w.Entries[0].Size = 100000; }, "A",
       "Read beyond end of file"},
      {"an entry at a negative position", [](WadBuilder& w) { w.Entries[0].Offset = -5; }, "A",
       "I/O error 131"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WadBuilder w;
    w.Add("A", "abc").Add("B", "defg");
    c.damage(w);
    // Reopen is not used here, because OpenArchive may raise and must run inside ErrorOf, and the
    // same bytes are needed again for ReadArchiveDirectory.
    StartOnRealArchive();
    F().CloseArchive();
    const std::string wad = w.Build();
    WriteFileBytes(Dir.Path() / "ZOLBA_PC.WAD", wad);
    std::string error = ErrorOf([&] { F().OpenArchive(); });
    // The directory read from memory (the replay's digest, the tools) opens what the game opens.
    std::vector<TArchiveEntry> dir;
    // Both readers must agree: the one in memory returns true exactly when the game's open raised
    // nothing.
    EXPECT_EQ(ReadArchiveDirectory(reinterpret_cast<const uint8_t*>(wad.data()), wad.size(), dir),
              error.empty());
    if (c.asked) {
      ASSERT_EQ(error, "");
      ASSERT_EQ(dir.size(), 2u);
      // dir counts from 0 and ArchiveDir from 1, so dir[0] and ArchiveDir[1] are both entry A.
      EXPECT_EQ(dir[0].Size, F().ArchiveDir[1].Size);
      EXPECT_EQ(dir[0].Offset, F().ArchiveDir[1].Offset);
      EXPECT_FALSE(ArchiveEntryFits(dir[0], wad.size()));
      // Only A was damaged; a bad record must not make its neighbour unusable.
      EXPECT_TRUE(ArchiveEntryFits(dir[1], wad.size()));
      error = ErrorOf([&] { F().ReadEntry(c.asked); });
    }
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Holds after a refused open too: a claimed count of 301 must not stay behind, or a walk over
    // ArchiveDir would leave its slots.
    EXPECT_LE(F().ArchiveCount, ArchiveDirSlots);
    Form.reset();
  }
}

TEST_F(ArchiveTest, AMissingArchiveStopsStartUpWithoutALogFile) {
  std::filesystem::remove(Dir.Path() / "ZOLBA_PC.WAD");
  // A failed start-up does not throw: the error is shown in a box, and FailedToStart tells of it
  // afterwards.
  Start(false);
  EXPECT_TRUE(Form->FailedToStart());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], FileBox("File not found.", "ZOLBA_PC.WAD"));
  EXPECT_EQ(Backend().BoxCaptions[0], "zolbarix");
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() / LogFileName));
  EXPECT_FALSE(Form->FontTimer().Enabled());
  // Shut-down runs here with neither archive nor log open; trying to close them could add a second
  // box, which the next check would catch.
  Form.reset();
  EXPECT_EQ(Boxes().size(), 1u) << "shut-down closes only what start-up opened";
}

}  // namespace
}  // namespace zxtest
