// Inputs the fuzz targets (fuzz/) once crashed on, replayed the way the targets feed them, with
// what the game must do with each instead.
#include <string>
#include <vector>

#include "RulesFixture.h"

namespace zxtest {
namespace {

class FuzzRegressionTest : public RulesTest {
 protected:
  // What fuzz/fuzz_archive.cpp does with an input: open the archive, then read and extract every
  // entry of its directory by name. Errors and halts are expected; nothing else may happen.
  void ReplayArchive(const std::string& bytes) {
    F().CloseArchive();
    WriteFileBytes(Dir.Path() / ArchiveFileName, bytes);
    try {
      F().OpenArchive();
    } catch (const std::exception&) {
    }
    ASSERT_GE(F().ArchiveCount, 0);
    ASSERT_LE(F().ArchiveCount, ArchiveDirSlots);
    std::vector<std::string> names;
    for (int32_t k = 1; k <= F().ArchiveCount; ++k) names.push_back(F().ArchiveDir[k].Name);
    for (const std::string& name : names) {
      try {
        F().ReadEntry(name);
      } catch (const std::exception&) {
      } catch (const EProgramHalt&) {
      }
      try {
        F().ExtractEntry(name, "entry.out");
      } catch (const std::exception&) {
      } catch (const EProgramHalt&) {
      }
    }
    F().CloseArchive();
  }
};

// A header that ends inside the directory position, after a count far above the 300 slots: the
// count used to stay behind, and every later look-up walked past the directory.
const std::string CountThenCutShort(
    "PWAD\xff\x00"
    "ETT\x00\x00",
    11);

TEST_F(FuzzRegressionTest, AHeaderCutShortAfterAHugeCountLeavesNoDirectoryBehind) {
  WriteFileBytes(Dir.Path() / ArchiveFileName, CountThenCutShort);
  Start(false);
  EXPECT_TRUE(Form->FailedToStart());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], FileBox("Read beyond end of file.", "ZOLBA_PC.WAD"));
  EXPECT_EQ(F().ArchiveCount, 0);
  // With no directory every name is missing: the game's one fatal error, not a stray read.
  EXPECT_THROW(F().ReadEntry("PALETTA"), EProgramHalt);
}

TEST_F(FuzzRegressionTest, AHeaderCutShortAfterAFittingCountKeepsNoStaleCount) {
  Start(false);
  ASSERT_FALSE(Form->FailedToStart());
  ASSERT_GT(F().ArchiveCount, 0);
  // The real archive was open; a damaged one opened after it must not inherit its count.
  F().CloseArchive();
  WriteFileBytes(Dir.Path() / ArchiveFileName, std::string("PWAD\x02\x00\x00\x00\x0c\x00", 10));
  EXPECT_THROW(F().OpenArchive(), EInOutError);
  EXPECT_EQ(F().ArchiveCount, 0);
}

TEST_F(FuzzRegressionTest, EveryCrashInputOfTheArchiveTargetReplaysCleanly) {
  const std::vector<std::string> inputs = {
      CountThenCutShort,
  };
  Start(false);
  for (const std::string& input : inputs) {
    SCOPED_TRACE(testing::PrintToString(input));
    ReplayArchive(input);
  }
}

}  // namespace
}  // namespace zxtest
