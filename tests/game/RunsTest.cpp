// runs/: the index that keeps each run's verdict (its damage never trusted), the folder's bound
// (the ten best of each category and the last fifty kept, nothing of the player's removed) and
// the hall of fame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CaseName.h"
#include "InspectRun.h"
#include "formats/Digests.h"
#include "shell/Runs.h"
#include "shell/SubmitRuns.h"

namespace replay {
void PrintTo(const TRunEntry& e, std::ostream* os) { *os << e.Name << " " << e.Status; }
}  // namespace replay

namespace {

namespace fs = std::filesystem;
using replay::TRunEntry;
using replay::TRunGame;
using zxtest::CaseName;
using zxtest::ReadFileBytes;
using zxtest::StartThen;
using zxtest::WriteFileBytes;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// An index line as the game writes it, its check made over whatever the fields say.
std::string Line(const std::string& body) {
  return body + "\t" + replay::Hex64(replay::Fnv1a(replay::FnvBasis, body.data(), body.size())) + "\n";
}

const std::vector<TRunEntry> Three = {
    {"20270104-210858.zxr",
     true,
     9563,
     0x24f4f0f9d0cdf81aull,
     1,
     "verified",
     "",
     {{33, 1, "standard", "game-over"}, {17, 3, "lives-3", "quit"}}},
    {"20270104-210858-2.zxr", true, 100, 7, 1, "diverged", "replay diverges at frame 50", {}},
    {"mine.zxr",
     false,
     7,
     8,
     1,
     "verified",
     "",
     {{90, 2, "levels-cdfb1d5eb1a4-lives-2", "end-of-recording"}}},
};

TEST(RunIndex, ReadsBackWhatItWrites) {
  size_t dropped = 9;
  EXPECT_EQ(replay::ParseRunIndex(Bytes(replay::FormatRunIndex(Three)), dropped), Three);
  EXPECT_EQ(dropped, 0u);
  // A reason's tabs and line ends cannot break its line.
  std::vector<TRunEntry> odd = {Three[1]};
  odd[0].Reason = "a\tb\nc";
  const auto back = replay::ParseRunIndex(Bytes(replay::FormatRunIndex(odd)), dropped);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Reason, "a b c");
}

struct DamageCase {
  std::string What;
  std::string Text;      // the whole index
  size_t Kept, Dropped;  // entries read, lines left out
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.What; }

class RunIndexDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(RunIndexDamage, LeavesOutWhatIsDamagedAndKeepsTheRest) {
  size_t dropped = 0;
  const auto entries = replay::ParseRunIndex(Bytes(GetParam().Text), dropped);
  EXPECT_EQ(entries.size(), GetParam().Kept);
  EXPECT_EQ(dropped, GetParam().Dropped);
  // Whatever was kept is one of the good lines.
  for (const TRunEntry& e : entries)
    EXPECT_NE(std::find(Three.begin(), Three.end(), e), Three.end()) << e.Name;
}

const std::string Good = replay::FormatRunIndex(Three);
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Index, RunIndexDamage,
    ::testing::Values(
        DamageCase{"whole", Good, 3, 0},
        // A forged score: the line's check no longer holds.
        DamageCase{"a score changed", Replaced(Good, "33:1:standard", "9933:1:standard"), 2, 1},
        DamageCase{"cut in its last line", Good.substr(0, Good.size() - 30), 2, 1},
        DamageCase{"another header", Replaced(Good, "zolbarix runs 1", "zolbarix runs 2"), 0, 4},
        DamageCase{"no header", Good.substr(Good.find('\n') + 1), 0, 3}, DamageCase{"empty", "", 0, 0},
        DamageCase{"binary", std::string("\0\xff\n\x01\t\t\n", 7), 0, 2},
        // Lines whose check holds but which say what the game never writes.
        DamageCase{"a name with a folder",
                   Good + Line("../x.zxr\t1\t5\t0000000000000000\t1\tverified\t-\t1:1:standard:quit"), 3, 1},
        DamageCase{"an unknown verdict",
                   Good + Line("a.zxr\t1\t5\t0000000000000000\t1\tgreat\t-\t1:1:standard:quit"), 3, 1},
        DamageCase{"a category of other letters",
                   Good + Line("a.zxr\t1\t5\t0000000000000000\t1\tverified\t-\t1:1:St andard:quit"), 3, 1},
        DamageCase{"a score over 65535",
                   Good + Line("a.zxr\t1\t5\t0000000000000000\t1\tverified\t-\t65536:1:standard:quit"), 3, 1},
        DamageCase{"a name twice",
                   Good + Line("mine.zxr\t1\t5\t0000000000000000\t1\tverified\t-\t1:1:standard:quit"), 3, 1}),
    [](const auto& info) { return CaseName(info.param.What); });

// ------------------------------------------------------------------ the bound

// A run started i minutes after a fixed time, made by the game, with one verified game.
TRunEntry MadeRun(int i, uint16_t score, const std::string& category) {
  std::tm t{};
  t.tm_year = 127;
  t.tm_mday = 1;
  t.tm_hour = i / 60;
  t.tm_min = i % 60;
  return {replay::RunName(t, 1), true, 1, 1, 1, "verified", "", {{score, 1, category, "game-over"}}};
}

TEST(RunBound, KeepsTheTenBestOfEachCategoryAndTheLastFifty) {
  std::vector<TRunEntry> entries;
  // 80 runs, standard and lives-3 in turn; the scores fall, but for a best lives-3 game among
  // the oldest runs.
  for (int i = 0; i < 80; ++i)
    entries.push_back(MadeRun(i, static_cast<uint16_t>(1000 - i), i % 2 ? "lives-3" : "standard"));
  entries[25].Games[0].Score = 5000;
  // Old runs that are not the game's to remove: the player's own under a run's name, and one of
  // the game's under a name it never gives.
  TRunEntry players = MadeRun(0, 1, "standard");
  players.Name = "20260101-000000.zxr";
  players.Made = false;
  TRunEntry odd = players;
  odd.Name = "old.zxr";
  odd.Made = true;
  entries.push_back(players);
  entries.push_back(odd);
  // One of the game's that no longer verifies, old: it goes.
  TRunEntry bad = MadeRun(90, 0, "standard");
  bad.Name = "20261231-000000.zxr";
  bad.Status = "diverged";
  entries.push_back(bad);

  const std::vector<std::string> beyond = replay::RunsBeyondBound(entries);
  std::set<std::string> expected = {bad.Name};
  // Runs 0..29 are older than the last fifty; the standard ones 0..18 and the lives-3 ones
  // 1..17 and 25 hold the ten best of their category.
  for (int i = 19; i < 30; ++i)
    if (i != 25) expected.insert(entries[static_cast<size_t>(i)].Name);
  EXPECT_EQ(std::set<std::string>(beyond.begin(), beyond.end()), expected);
}

// ------------------------------------------------------------------ the folder on disk

class RunsFolder : public zxtest::InspectRun {
 protected:
  RunsFolder() { fs::create_directory(Dir.Path() / "runs"); }
  static std::string Inside(const std::string& name) { return "runs/" + name; }
};

TEST_F(RunsFolder, TheBoundRemovesOnlyTheGamesOwnRuns) {
  std::vector<TRunEntry> entries;
  // Sixty runs: the ten oldest are older than the last fifty. The five oldest and the five
  // newest hold the best ten games; runs 5 to 9 go.
  for (int i = 0; i < 60; ++i) {
    entries.push_back(MadeRun(i, static_cast<uint16_t>(i < 5 ? 100 : 10 + i), "standard"));
    WriteFileBytes(Dir.Path() / "runs" / entries.back().Name, "x");
  }
  WriteFileBytes(Dir.Path() / "runs/20260101-000000.zxr", "the player's own, under a run's name");
  WriteFileBytes(Dir.Path() / "runs/notes.txt", "the player's own");
  replay::ApplyRunBound(entries);
  for (int i = 0; i < 60; ++i) {
    const std::string name = MadeRun(i, 0, "").Name;
    EXPECT_EQ(fs::exists(Dir.Path() / "runs" / name), i < 5 || i >= 10) << name;
  }
  EXPECT_TRUE(fs::exists(Dir.Path() / "runs/20260101-000000.zxr"));
  EXPECT_TRUE(fs::exists(Dir.Path() / "runs/notes.txt"));
  EXPECT_EQ(entries.size(), 55u);
  EXPECT_EQ(replay::LoadRunIndex(), entries);
}

TEST_F(RunsFolder, ADamagedIndexIsRebuiltFromTheRunsNeverTrusted) {
  const auto run = Record("lives 1\r\n", 3000, StartThen());
  const std::string name = "20270101-120000.zxr";
  WriteFileBytes(Dir.Path() / "runs" / name, std::string(run.begin(), run.end()));
  WriteFileBytes(Dir.Path() / "runs/scribbled.zxr", "not a replay");
  const uint64_t digest = replay::Fnv1a(replay::FnvBasis, run.data(), run.size());
  int inspected = 0;
  const replay::TInspector inspect = [&](const std::string& path) {
    ++inspected;
    return InspectFile(path);
  };
  struct Claim {
    std::string What, Index;
  };
  const std::string size = std::to_string(run.size());
  for (const Claim& c : {
           // Its check fails: the claim of 9999 is left out.
           Claim{"damaged", "zolbarix runs 1\n" + name + "\t1\t" + size + "\t" + replay::Hex64(digest) +
                                "\t1\tverified\t-\t9999:1:lives-1:game-over\t0000000000000000\n"},
           // Whole, but for another file than the one there now.
           Claim{"of other bytes", "zolbarix runs 1\n" + Line(name + "\t1\t" + size +
                                                              "\t0000000000000000\t1\tverified\t-\t"
                                                              "9999:1:lives-1:game-over")},
           // Whole, but verified under other rules.
           Claim{"of other rules",
                 "zolbarix runs 1\n" + Line(name + "\t1\t" + size + "\t" + replay::Hex64(digest) +
                                            "\t7\tverified\t-\t9999:1:lives-1:game-over")},
           Claim{"not a text", std::string("\xff\xfe\0", 3)},
       }) {
    SCOPED_TRACE(c.What);
    WriteFileBytes(Dir.Path() / "runs/index.txt", c.Index);
    inspected = 0;
    const std::vector<TRunEntry> entries = replay::RefreshRuns(inspect);
    EXPECT_EQ(inspected, 2);
    ASSERT_EQ(entries.size(), 2u);
    const TRunEntry& e = entries[0].Name == name ? entries[0] : entries[1];
    EXPECT_EQ(e.Status, "verified");
    ASSERT_EQ(e.Games.size(), 1u);
    EXPECT_NE(e.Games[0].Score, 9999);
    EXPECT_EQ(e.Games[0].Category, "lives-1");
    const TRunEntry& scribbled = entries[0].Name == name ? entries[1] : entries[0];
    EXPECT_NE(scribbled.Status, "verified");
    EXPECT_FALSE(scribbled.Made);
    // The index is whole again, and each run is verified only once.
    size_t dropped = 9;
    EXPECT_EQ(replay::ParseRunIndex(Bytes(ReadFileBytes(Dir.Path() / "runs/index.txt")), dropped), entries);
    EXPECT_EQ(dropped, 0u);
    inspected = 0;
    EXPECT_EQ(replay::RefreshRuns(inspect), entries);
    EXPECT_EQ(inspected, 0);
  }
  // The hall ranks the verified game and lists the other apart, with its reason.
  const std::string hall = replay::HallText(replay::LoadRunIndex());
  EXPECT_NE(hall.find("lives-1\n   1. score"), std::string::npos) << hall;
  EXPECT_NE(hall.find("runs/" + name), std::string::npos) << hall;
  EXPECT_NE(hall.find("Not verified, never ranked:\n  runs/scribbled.zxr: damaged: not a replay file"),
            std::string::npos)
      << hall;
}

TEST(RunNames, AreTheStartTimeAndNeverAnotherName) {
  std::tm t{};
  t.tm_year = 127, t.tm_mon = 0, t.tm_mday = 4, t.tm_hour = 21, t.tm_min = 5, t.tm_sec = 9;
  EXPECT_EQ(replay::RunName(t, 1), "20270104-210509.zxr");
  EXPECT_EQ(replay::RunName(t, 2), "20270104-210509-2.zxr");
  for (const char* name : {"20270104-210509.zxr", "20270104-210509-2.zxr", "20270104-210509-99999.zxr"})
    EXPECT_TRUE(replay::IsRunName(name)) << name;
  for (const char* name : {"20270104-210509-1.zxr", "20270104-210509-02.zxr", "20270104-210509.ZXR",
                           "2027010-210509.zxr", "20270104-210509-.zxr", "x20270104-210509.zxr", "mine.zxr"})
    EXPECT_FALSE(replay::IsRunName(name)) << name;
}

// ------------------------------------------------------------------ what submit = on sends

// The runs still to send to a server, from runs/'s index and the record of what servers took: a
// record that is damaged, of another server or of the file as it was before may cost the server a
// run it has already (it keeps it once), but never keeps a run from being sent.
struct SendCase {
  std::string What;
  std::string Record;              // runs/submitted.txt
  std::vector<std::string> Sends;  // the newest first
};
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.What; }

class RunsToSend : public ::testing::TestWithParam<SendCase> {};

const std::string Server = "http://127.0.0.1:8080";
const std::string First = "20270104-210858.zxr", Second = "20270104-211500.zxr";
// Two verified runs of the game's, one that does not verify, one of the player's own.
std::vector<TRunEntry> SendIndex() {
  std::vector<TRunEntry> index = Three;
  index.push_back(Three[0]);
  index.back().Name = Second;
  index.back().Digest = 99;
  return index;
}
const std::string Header = "zolbarix submitted 1\n";
std::string Took(const std::string& name, uint64_t size, uint64_t digest,
                 const std::string& server = Server) {
  return replay::FormatSubmitted({{name, size, digest, server, "17"}}).substr(Header.size());
}

TEST_P(RunsToSend, AreEveryVerifiedRunOfTheGamesNotTakenAsItIsNow) {
  size_t dropped = 0;
  const auto record = replay::ParseSubmitted(Bytes(GetParam().Record), dropped);
  std::vector<std::string> sends;
  for (const TRunEntry& e : replay::RunsToSubmit(SendIndex(), record, Server)) sends.push_back(e.Name);
  EXPECT_EQ(sends, GetParam().Sends);
}

INSTANTIATE_TEST_SUITE_P(
    Record, RunsToSend,
    ::testing::Values(
        SendCase{"none", "", {Second, First}},
        SendCase{"one taken", Header + Took(First, 9563, 0x24f4f0f9d0cdf81aull), {Second}},
        SendCase{
            "both taken", Header + Took(First, 9563, 0x24f4f0f9d0cdf81aull) + Took(Second, 9563, 99), {}},
        SendCase{"taken by another server",
                 Header + Took(First, 9563, 0x24f4f0f9d0cdf81aull, "http://example.org"),
                 {Second, First}},
        SendCase{"the file changed since", Header + Took(First, 9563, 1), {Second, First}},
        SendCase{"a line's run id forged",
                 Replaced(Header + Took(First, 9563, 0x24f4f0f9d0cdf81aull), "\t17\t", "\t18\t"),
                 {Second, First}},
        SendCase{"cut", (Header + Took(First, 9563, 0x24f4f0f9d0cdf81aull)).substr(0, 40), {Second, First}},
        SendCase{"another header",
                 Replaced(Header + Took(First, 9563, 0x24f4f0f9d0cdf81aull), "submitted 1", "submitted 2"),
                 {Second, First}}),
    [](const auto& info) { return CaseName(info.param.What); });

TEST(SubmittedRecord, ReadsBackWhatItWrites) {
  const std::vector<replay::TSubmitted> record = {
      {First, 9563, 0x24f4f0f9d0cdf81aull, Server, "17"},
      {Second, 1, 2, "https://scores.example.org", "18446744073709551615"}};
  size_t dropped = 9;
  EXPECT_EQ(replay::ParseSubmitted(Bytes(replay::FormatSubmitted(record)), dropped), record);
  EXPECT_EQ(dropped, 0u);
}

}  // namespace
