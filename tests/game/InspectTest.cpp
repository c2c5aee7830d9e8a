// What --inspect derives from a run: each golden replay's games and categories, runs recorded
// here with the settings and keys that change a category, and the runs that prove nothing
// (diverging, cut, damaged, of other rules).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CaseName.h"
#include "Fixture.h"
#include "InspectRun.h"
#include "formats/Digests.h"
#include "shell/Inspect.h"
#include "shell/Options.h"

namespace {

using zxtest::CaseName;
using zxtest::Golden;
using zxtest::InspectRun;
using zxtest::ReadFileBytes;
using zxtest::StartThen;
using zxtest::WriteFileBytes;

// ------------------------------------------------------------------ the golden replays

struct GoldenCase {
  std::string File;
  uint8_t Lives;  // of the run's first game
  bool Unlimited;
  // Each game: how it ended, its score and its category.
  std::vector<std::tuple<std::string, uint16_t, std::string>> Games;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.File; }

class GoldenInspect : public InspectRun, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenInspect, DerivesTheGamesItReallyHolds) {
  const GoldenCase& c = GetParam();
  const replay::TInspection facts = Inspect(Golden(c.File));
  ASSERT_TRUE(facts.Verified) << facts.Reason;
  EXPECT_EQ(facts.Status, "verified");
  EXPECT_EQ(facts.ExitStatus, 0);
  EXPECT_EQ(facts.FormatVersion, 1);
  EXPECT_EQ(facts.Rules, 1u);
  EXPECT_TRUE(facts.ReleasedArchive);
  EXPECT_EQ(facts.Lives, c.Lives);
  EXPECT_EQ(facts.UnlimitedLives, c.Unlimited);
  ASSERT_EQ(facts.Games.size(), c.Games.size());
  for (size_t k = 0; k < c.Games.size(); ++k) {
    const auto& [end, score, category] = c.Games[k];
    EXPECT_EQ(facts.Games[k].End, end) << "game " << k + 1;
    EXPECT_EQ(facts.Games[k].Score, score) << "game " << k + 1;
    EXPECT_EQ(facts.Games[k].Category, category) << "game " << k + 1;
    EXPECT_LT(facts.Games[k].FirstFrame, facts.Games[k].LastFrame);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inspect, GoldenInspect,
    ::testing::Values(GoldenCase{"gameover.zxr", 5, false, {{"game-over", 41, "standard"}}},
                      // Unlimited lives and a keypad skip: practice, whatever its score.
                      GoldenCase{"capsules.zxr", 5, true, {{"quit", 89, "practice"}}},
                      GoldenCase{"keys.zxr", 5, false, {{"quit", 17, "practice"}}},
                      // One life on the built-in levels, then two on a level file of the player's.
                      GoldenCase{
                          "levelfile.zxr",
                          1,
                          false,
                          {{"game-over", 9, "lives-1"}, {"game-over", 17, "levels-cdfb1d5eb1a4-lives-2"}}}),
    [](const auto& info) { return CaseName(info.param.File); });

// ------------------------------------------------------------------ runs recorded here

struct RecordedCase {
  std::string Name;
  std::string Settings;
  int Frames;
  std::function<void(int, TGame&, TOffscreenBackend&)> Script;
  std::string End;       // of the one game; empty: the run holds no game
  std::string Category;  // "levels-" is followed by the level file's digest
};

void PrintTo(const RecordedCase& c, std::ostream* os) { *os << c.Name; }

class RecordedInspect : public InspectRun, public ::testing::WithParamInterface<RecordedCase> {};

TEST_P(RecordedInspect, NamesTheCategoryOfWhatWasPlayed) {
  const RecordedCase& c = GetParam();
  const std::string mine = "1,MINE,N\r\n11111111111111\r\n";
  if (c.Category == "levels-") WriteFileBytes(Dir.Path() / "PALYAK.DAT", mine);
  const replay::TInspection facts = Inspect(Record(c.Settings, c.Frames, c.Script));
  ASSERT_TRUE(facts.Verified) << facts.Reason;
  if (c.End.empty()) {
    EXPECT_TRUE(facts.Games.empty());
    return;
  }
  ASSERT_EQ(facts.Games.size(), 1u);
  const replay::TGameFacts& g = facts.Games[0];
  EXPECT_EQ(g.End, c.End);
  EXPECT_EQ(g.FirstFrame, 61u);  // the frame that read Space
  std::string category = c.Category;
  if (category == "levels-") {
    const std::string digest = replay::Sha256Hex(reinterpret_cast<const uint8_t*>(mine.data()), mine.size());
    category += digest.substr(0, 12);
    EXPECT_EQ(g.LevelFile, "sha256:" + digest);
    EXPECT_EQ(facts.LevelFile, g.LevelFile);
  } else {
    EXPECT_EQ(g.LevelFile, "built-in");
  }
  EXPECT_EQ(g.Category, category);
  EXPECT_EQ(g.Comparable, category != "practice");
}

INSTANTIATE_TEST_SUITE_P(
    Inspect, RecordedInspect,
    ::testing::Values(
        // The paddle never moves: every ball is lost, five lives and the game is over.
        RecordedCase{"five_lives_to_game_over", "", 8000, StartThen(), "game-over", "standard"},
        RecordedCase{"lives_1", "lives 1\r\n", 3000, StartThen(), "game-over", "lives-1"},
        RecordedCase{"keypad_plus", "lives 1\r\n", 3000,
                     StartThen([](int n, TGame&, TOffscreenBackend& off) { off.SetKey(VkAdd, n == 100); }),
                     "game-over", "practice"},
        // The recording ends in play: the program's end ends the game.
        RecordedCase{"unlimited_lives", "unlim_lives ON\r\n", 600, StartThen(), "quit", "practice"},
        RecordedCase{"escape_in_play", "", 400,
                     StartThen([](int n, TGame&, TOffscreenBackend& off) { off.SetKey(VkEscape, n == 300); }),
                     "quit", "standard"},
        RecordedCase{"a_level_file_of_the_player", "", 8000, StartThen(), "game-over", "levels-"},
        RecordedCase{"title_only", "", 300, [](int, TGame&, TOffscreenBackend&) {}, "", ""}),
    [](const auto& info) { return info.param.Name; });

// ------------------------------------------------------------------ runs that prove nothing

TEST_F(InspectRun, ABitFlippedInTheLastFramesDiverges) {
  auto bytes = Golden("gameover.zxr");
  // The score of the end record, a few bytes before the file's end: the run reaches another.
  bytes[bytes.size() - 11] ^= 1;
  const replay::TInspection facts = Inspect(bytes);
  EXPECT_FALSE(facts.Verified);
  EXPECT_EQ(facts.Status, "diverged");
  EXPECT_EQ(facts.ExitStatus, 3);
  EXPECT_EQ(facts.DivergedAt, 5426u);
  EXPECT_NE(facts.Reason.find("expected end frame 5426"), std::string::npos) << facts.Reason;
}

TEST_F(InspectRun, ARunWithoutItsEndIsCutAndItsGameEndsWithTheRecording) {
  auto bytes = Record("", 400, StartThen());
  bytes.resize(bytes.size() - 19);  // the end record: tag, frame, score, level, lives, hash
  const replay::TInspection facts = Inspect(bytes);
  EXPECT_FALSE(facts.Verified);
  EXPECT_EQ(facts.Status, "cut");
  EXPECT_EQ(facts.ExitStatus, ExitUnchecked) << "what --verify gives it";
  ASSERT_EQ(facts.Games.size(), 1u);
  EXPECT_EQ(facts.Games[0].End, "end-of-recording");
}

TEST_F(InspectRun, OtherRulesAndDamageAreNamed) {
  const auto bytes = Record("", 200, StartThen());
  // Another rules id in the header: the byte after the digest.
  auto otherRules = bytes;
  otherRules[replay::HeaderSize] = 99;
  replay::TInspection facts = Inspect(otherRules);
  EXPECT_EQ(facts.Status, "unknown-rules");
  EXPECT_EQ(facts.Rules, 99u);
  EXPECT_EQ(facts.ExitStatus, 1);
  EXPECT_NE(facts.Reason.find("rules 99"), std::string::npos) << facts.Reason;

  auto damaged = bytes;
  damaged.push_back(0x3F);  // no record has this tag
  facts = Inspect(damaged);
  EXPECT_EQ(facts.Status, "damaged");
  EXPECT_EQ(facts.ExitStatus, 1);

  const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + replay::HeaderSize + 2);
  facts = Inspect(header);
  EXPECT_EQ(facts.Status, "cut");
  EXPECT_EQ(facts.ExitStatus, 1);
  EXPECT_TRUE(facts.Games.empty());
}

TEST(InspectDigest, Sha256OfKnownTexts) {
  const auto hex = [](const std::string& s) {
    return replay::Sha256Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_EQ(hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the block, a second one follows.
  EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
