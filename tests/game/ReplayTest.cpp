// Replays: the file's records, a recorded run played back, divergence, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "CaseName.h"
#include "Fixture.h"
#include "platform/Pad.h"
#include "screens/Screens.h"
#include "shell/Options.h"
#include "shell/RecorderPlayer.h"

using namespace zxtest;
using replay::TCheckpoint;
using replay::TReader;
using replay::TRecord;
using replay::TTag;
using replay::TWriter;

namespace {

// Every record of a replay. The texts they point to live in the reader, which stays alive here
// until the next call.
std::vector<TRecord> ReadAll(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
  static std::unique_ptr<TReader> reader;
  reader = std::make_unique<TReader>();
  std::vector<TRecord> out;
  if (!reader->Open(bytes)) {
    if (error) *error = reader->Error();
    return out;
  }
  TRecord r;
  while (reader->Next(r)) out.push_back(r);
  if (error) *error = reader->Error();
  return out;
}

// The bytes of the header a recording starts with: version 2, with its rules id, program and
// platform after the digest.
size_t WrittenHeaderSize() {
  TWriter w;
  w.OpenInMemory(0);
  return w.Bytes().size();
}

// One of every record, as the writer puts them down.
std::vector<uint8_t> EveryRecord() {
  TWriter w;
  w.OpenInMemory(0x1122334455667788ull);
  w.Seed(0xDEADBEEF);
  w.Exists("PALYAK.DAT", false);
  w.Text("StartUp.Ini", {'l', 'i', 'v', 'e', 's', ' ', '3', '\r', '\n'});
  w.Text("StartUp.Ini", {'l', 'i', 'v', 'e', 's', ' ', '3', '\r', '\n'});  // the same text again
  w.TextError("MY.DAT", IoAccessDenied, "File access denied");
  w.Simple(TTag::FocusGained);
  w.Frame(16);
  w.Keys(2, {32, 37}, true, -700);
  w.FrameRate(61);
  w.Frame(16);
  w.Simple(TTag::FontTimer);
  w.Checkpoint(TTag::Checkpoint, TCheckpoint{600, 65535, 32, 9, 0xFEDCBA9876543210ull});
  w.Checkpoint(TTag::End, TCheckpoint{601, 7, 1, 5, 42});
  w.Flush();
  return w.Bytes();
}

TEST(ReplayFile, EveryRecordReadsBackAsWritten) {
  std::string error;
  const std::vector<TRecord> rs = ReadAll(EveryRecord(), &error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(rs.size(), 13u);
  EXPECT_EQ(rs[0].Tag, TTag::Seed);
  EXPECT_EQ(rs[0].Seed, 0xDEADBEEFu);
  EXPECT_EQ(rs[1].Tag, TTag::Missing);
  EXPECT_EQ(rs[1].Name, "PALYAK.DAT");
  ASSERT_EQ(rs[2].Tag, TTag::Text);
  EXPECT_EQ(std::string(rs[2].Text->begin(), rs[2].Text->end()), "lives 3\r\n");
  ASSERT_EQ(rs[3].Tag, TTag::Text);
  EXPECT_EQ(rs[3].Text, rs[2].Text) << "a text seen before is stored once";
  EXPECT_EQ(rs[4].Tag, TTag::TextError);
  EXPECT_EQ(rs[4].Code, IoAccessDenied);
  EXPECT_EQ(rs[4].Message, "File access denied");
  EXPECT_EQ(rs[5].Tag, TTag::FocusGained);
  EXPECT_EQ(rs[6].Tag, TTag::Frame);
  EXPECT_EQ(rs[6].Delta, 16u);
  ASSERT_EQ(rs[7].Tag, TTag::KeysJoystick);
  EXPECT_EQ(rs[7].Update, 2u);
  EXPECT_EQ(rs[7].KeysChanged, (std::vector<uint8_t>{32, 37}));
  EXPECT_EQ(rs[7].JoystickX, -700);
  EXPECT_EQ(rs[8].FrameRate, 61);
  EXPECT_EQ(rs[9].Tag, TTag::FrameRun) << "a frame at the last delta is part of a run";
  EXPECT_EQ(rs[9].Frames, 1u);
  EXPECT_EQ(rs[10].Tag, TTag::FontTimer);
  EXPECT_EQ(rs[11].State, (TCheckpoint{600, 65535, 32, 9, 0xFEDCBA9876543210ull}));
  EXPECT_EQ(rs[12].Tag, TTag::End);
  EXPECT_EQ(rs[12].State.Frame, 601u);
}

TEST(ReplayFile, QuietFramesCostAByteForSixtyFour) {
  TWriter w;
  w.OpenInMemory(0);
  w.Frame(16);
  const size_t before = w.Bytes().size();
  for (int i = 0; i < 64 * 100; ++i) w.Frame(16);
  w.Flush();
  EXPECT_EQ(w.Bytes().size() - before, 100u);
  uint64_t frames = 0;
  for (const TRecord& r : ReadAll(w.Bytes())) frames += r.Frames;
  EXPECT_EQ(frames, 1u + 64 * 100);
}

// A recording killed at any byte reads as whole up to its last complete record.
TEST(ReplayFile, ACutRecordingReadsUpToItsLastWholeRecord) {
  const std::vector<uint8_t> bytes = EveryRecord();
  size_t lastCount = 0;
  for (size_t cut = WrittenHeaderSize(); cut <= bytes.size(); ++cut) {
    std::string error;
    const auto rs = ReadAll(
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), &error);
    EXPECT_EQ(error, "") << "cut at " << cut;
    EXPECT_GE(rs.size(), lastCount) << "cut at " << cut;
    lastCount = rs.size();
  }
  EXPECT_EQ(lastCount, 13u);
}

struct DamageCase {
  const char* What;
  std::vector<uint8_t> Records;  // after a valid header
  const char* Expect;            // part of the error ("{header}": the first record's offset)
};

class ReplayDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ReplayDamage, IsRefusedWithTheOffset) {
  TWriter w;
  w.OpenInMemory(0);
  std::vector<uint8_t> bytes = w.Bytes();
  bytes.insert(bytes.end(), GetParam().Records.begin(), GetParam().Records.end());
  std::string error;
  ReadAll(bytes, &error);
  // "{header}" stands for the offset of the first record.
  std::string expect = GetParam().Expect;
  if (const size_t at = expect.find("{header}"); at != std::string::npos)
    expect.replace(at, 8, std::to_string(w.Bytes().size()));
  EXPECT_NE(error.find(expect), std::string::npos) << error;
  EXPECT_EQ(replay::Validate(bytes), error);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ReplayDamage,
    ::testing::Values(
        DamageCase{"unknown tag", {0x30}, "damaged at byte {header}: unknown record 0x30"},
        DamageCase{"text id from nowhere", {0x07, 0x01, 'A', 0x05}, "value 5 above its limit 0"},
        DamageCase{
            "a text too big", {0x07, 0x01, 'A', 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "above its limit"},
        DamageCase{"a name too long", {0x05, 0x80, 0x02}, "value 256 above its limit 255"},
        DamageCase{"an endless number",
                   {0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
                   "longer than 64 bits"},
        DamageCase{"a joystick off its scale", {0x0A, 0x00, 0x00, 0xE0, 0x0F}, "joystick position 1008"},
        DamageCase{"key code 0", {0x09, 0x00, 0x01, 0x00}, "key code 0"}),
    ByWhat());

// The reader holds one piece of a file at a time. At each piece's end, a record cut there reads
// as the end of the recording, and a damaged record beyond it is named at its own offset.
TEST(ReplayFile, PastThePieceReadFirstRecordsAndFaultsKeepTheirOffsets) {
  const std::string golden =
      ReadFileBytes(std::filesystem::path(ZX_SOURCE_DIR) / "tests/replay/capsules.zxr");
  const std::vector<uint8_t> bytes(golden.begin(), golden.end());
  ASSERT_GT(bytes.size(), 2 * TReader::Piece + 100);
  std::vector<size_t> starts;
  TReader reader;
  ASSERT_TRUE(reader.Open(bytes));
  for (TRecord r; starts.push_back(reader.Offset()), reader.Next(r);) {
  }
  ASSERT_EQ(starts.back(), bytes.size());
  for (size_t edge : {TReader::Piece, 2 * TReader::Piece}) {
    SCOPED_TRACE("piece edge " + std::to_string(edge));
    const size_t k =
        static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), edge) - starts.begin());
    // Cut at the edge: every record before the one that crosses it, and no fault.
    std::string error;
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(edge));
    EXPECT_EQ(ReadAll(cut, &error).size(), starts[k] == edge ? k : k - 1);
    EXPECT_EQ(error, "");
    // The first record from the edge on damaged: named where it starts, the ones before read.
    std::vector<uint8_t> damaged = bytes;
    damaged[starts[k]] = 0x30;
    EXPECT_EQ(ReadAll(damaged, &error).size(), k);
    EXPECT_EQ(error, "damaged at byte " + std::to_string(starts[k]) + ": unknown record 0x30");
  }
}

// A recording says which rules it was played under, and which program on which platform made it;
// a file of version 1 has none of that and stands for rules 1.
TEST(ReplayFile, TheHeaderCarriesTheRulesIdProgramAndPlatform) {
  TReader reader;
  const std::vector<uint8_t> bytes = EveryRecord();
  ASSERT_TRUE(reader.Open(bytes)) << reader.Error();
  EXPECT_EQ(reader.FormatVersion(), 2);
  EXPECT_EQ(reader.Rules(), replay::RulesId);
  EXPECT_EQ(reader.Program(), replay::ProgramVersion());
  EXPECT_EQ(reader.Platform(), replay::RecordingPlatform());
  EXPECT_EQ(reader.ArchiveDigest(), 0x1122334455667788ull);
  EXPECT_EQ(reader.Offset(), WrittenHeaderSize());

  const std::string golden = ReadFileBytes(std::filesystem::path(ZX_SOURCE_DIR) / "tests/replay/keys.zxr");
  const std::vector<uint8_t> old(golden.begin(), golden.end());
  ASSERT_TRUE(reader.Open(old)) << reader.Error();
  EXPECT_EQ(reader.FormatVersion(), 1);
  EXPECT_EQ(reader.Rules(), 1u);
  EXPECT_EQ(reader.Program(), "");
  EXPECT_EQ(reader.Offset(), replay::HeaderSize);
  // The golden replays were recorded with the archive this program ships.
  EXPECT_EQ(reader.ArchiveDigest(), replay::ReleasedArchiveDigest);
}

TEST(ReplayFile, ForeignBytesAreNoReplay) {
  EXPECT_EQ(replay::Validate({}), "not a replay file");
  EXPECT_EQ(replay::Validate({'P', 'W', 'A', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
            "not a replay file");
  std::vector<uint8_t> later = EveryRecord();
  later[8] = 3;
  EXPECT_EQ(replay::Validate(later), "replay version 3, this game reads versions 1 and 2");
}

TEST(ReplayFile, ARecordingNeverReplacesAFile) {
  TempDir dir;
  WriteFileBytes("mine.zxr", "the player's own");
  replay::TRecorder recorder;
  std::string error;
  EXPECT_FALSE(recorder.Open("mine.zxr", 0, error));
  EXPECT_EQ(error,
            "mine.zxr: cannot create the replay file: a file of that name exists, and a recording never "
            "replaces one");
  EXPECT_EQ(ReadFileBytes("mine.zxr"), "the player's own");
  std::error_code noLinks;
  std::filesystem::create_symlink("elsewhere.txt", "link.zxr", noLinks);
  // Where the runtime makes no links (Windows') there is no link to follow.
  if (!noLinks) {
    EXPECT_FALSE(recorder.Open("link.zxr", 0, error));
    EXPECT_FALSE(std::filesystem::exists("elsewhere.txt")) << "the link was followed";
  }
  EXPECT_TRUE(recorder.Open("new.zxr", 0, error)) << error;
}

TEST(ReplayArchive, TheDigestSeesOnlyWhatTheGameReads) {
  WadBuilder a;
  a.Add("PALETTA", "p").Add("PALYAK", "l").Add("CHARSET", "c").Add("SPRITES", "s");
  WadBuilder b = a;
  b.Add("SOUND01", "extra");
  WadBuilder c = a;
  c.Entries[1].Data = "L";
  auto digest = [](const WadBuilder& w) {
    const std::string s = w.Build();
    return replay::ArchiveDigest(std::vector<uint8_t>(s.begin(), s.end()));
  };
  EXPECT_EQ(digest(a), digest(b));
  EXPECT_NE(digest(a), digest(c));
  EXPECT_NE(replay::ArchiveDigest({}), digest(a));
}

// The digest and the picture hash are FNV-1a over bytes laid out the same on every machine: the
// numbers among them are little-endian.
TEST(ReplayArchive, TheDigestAndThePictureHashReadTheirNumbersAsLittleEndianBytes) {
  auto fnv = [](const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    return h;
  };
  using namespace std::string_literals;
  WadBuilder w;
  w.Add("PALETTA", "pal").Add("PALYAK", std::string(300, 'l')).Add("CHARSET", "c").Add("SPRITES", "");
  const std::string wad = w.Build();
  EXPECT_EQ(replay::ArchiveDigest(std::vector<uint8_t>(wad.begin(), wad.end())),
            fnv("PALETTA\0"s + "\x03\0\0\0"s + "pal" + "PALYAK\0"s + "\x2c\x01\0\0"s + std::string(300, 'l') +
                "CHARSET\0"s + "\x01\0\0\0"s + "c" + "SPRITES\0"s + "\0\0\0\0"s));
  const uint32_t pixels[2] = {0x00112233, 0x00A0B0C0};
  EXPECT_EQ(replay::PictureHash(pixels, 2), fnv("\x33\x22\x11\0\xC0\xB0\xA0\0"s));
}

// A run on the off-screen platform, recorded, then played back.
class ReplayRun : public ::testing::Test {
 protected:
  ReplayRun() {
    std::filesystem::copy_file(ZX_WAD_PATH, Dir.Path() / "ZOLBA_PC.WAD");
    WriteFileBytes(Dir.Path() / "StartUp.Ini", "lives 3\r\n");
  }

  // Records frames of play; script(frame) sets the keys (and the mouse) before each frame. With
  // mouse the mouse steers the paddle.
  // With screens, the player's screens are attached after the recorder, as the program does.
  std::vector<uint8_t> Record(int frames, const std::function<void(int, TOffscreenBackend&)>& script,
                              bool mouse = false, const TScreenSettings* screens = nullptr) {
    uint64_t digest = 0;
    std::string error;
    EXPECT_TRUE(replay::WorkingArchiveDigest(digest, error)) << error;
    replay::TRecorder recorder;
    recorder.OpenInMemory(digest);
    recorder.FixSeed(12345);  // the same run every time
    zxharness::TOffscreenGame game;
    game.Start(&recorder, std::nullopt, false);
    recorder.Attach(*game.App, *game.Form);
    std::unique_ptr<TScreens> attached;
    if (screens) {
      attached = std::make_unique<TScreens>(*game.App, *game.Form, *screens);
      attached->Attach();
    }
    if (mouse) game.Form->SteerWithMouse();
    EXPECT_TRUE(game.App->ShowMainForm(WindowCaption));
    for (int n = 0; n < frames && !game.App->Terminated(); ++n) {
      script(n, *game.Off);
      game.RunFrame();
    }
    Shown = replay::StateOf(*game.Form, 0);
    recorder.Finish();
    game.Form.reset();
    game.App->CloseMainForm();
    return recorder.Bytes();
  }

  // Every record of a replay, with the offset it starts at and the frames up to its end.
  struct TPlaced {
    size_t Offset;
    uint64_t FramesTo;
    TRecord Record;
  };
  static std::vector<TPlaced> Records(const std::vector<uint8_t>& bytes) {
    std::vector<TPlaced> out;
    TReader reader;
    EXPECT_TRUE(reader.Open(bytes));
    uint64_t frames = 0;
    for (;;) {
      const size_t at = reader.Offset();
      TRecord r;
      if (!reader.Next(r)) break;
      frames += r.Frames;
      out.push_back({at, frames, std::move(r)});
    }
    return out;
  }

  // The virtual-key codes whose state the recording's key records change.
  static std::set<int> KeysChanged(const std::vector<uint8_t>& bytes) {
    std::set<int> out;
    for (const TPlaced& p : Records(bytes))
      if (p.Record.Tag == TTag::Keys || p.Record.Tag == TTag::KeysJoystick)
        out.insert(p.Record.KeysChanged.begin(), p.Record.KeysChanged.end());
    return out;
  }

  replay::TPlayResult Play(const std::vector<uint8_t>& bytes, bool verify, std::string* out = nullptr) {
    std::unique_ptr<TApplication> app;
    replay::TPlayOptions options;
    options.Verify = verify;
    options.PrintLevelStarts = true;
    std::string lines;
    auto result = replay::Play(
        bytes,
        [&]() -> TApplication& {
          app = std::make_unique<TApplication>(std::make_unique<TOffscreenBackend>(), "zolbarix");
          return *app;
        },
        options, lines);
    if (out) *out = lines;
    return result;
  }

  // Verifies the recording and checks that it ends as the recorded run did; gives the lines
  // printed on the way.
  std::string VerifiedToTheSameEnd(const std::vector<uint8_t>& bytes) {
    std::string lines;
    const auto result = Play(bytes, true, &lines);
    EXPECT_EQ(result.ExitCode, 0) << result.Message;
    EXPECT_TRUE(result.RecordedEnd);
    char expected[200];
    std::snprintf(expected, sizeof expected, "score %u lives %u level %u picture %016llx", Shown.Score,
                  Shown.Lives, Shown.Level, static_cast<unsigned long long>(Shown.Picture));
    EXPECT_NE(result.EndLine.find(expected), std::string::npos) << result.EndLine << " vs " << expected;
    return lines;
  }

  // The settings name a level file of the player's, MY.DAT: one level "OWN" whose first rows
  // are these, the rest empty.
  static void OwnLevelFile(const std::vector<std::string>& rows) {
    WriteFileBytes("StartUp.Ini", "level_file_name MY.DAT\r\n");
    std::string level = "1,OWN,N\r\n";
    for (size_t i = 0; i < 16; ++i) level += (i < rows.size() ? rows[i] : "..............") + "\r\n";
    WriteFileBytes("MY.DAT", level);
  }

  // Space to start, then the paddle left and right in turns, Escape at the end.
  static void Player(int n, TOffscreenBackend& off) {
    off.SetKey(VkSpace, n >= 100 && n < 104);
    off.SetKey(37, n > 110 && (n / 90) % 2 == 0);
    off.SetKey(39, n > 110 && (n / 90) % 2 == 1);
    off.SetKey(VkP, n >= 700 && n < 703);
    if (n == 740) off.SetKey(VkP, true);
    if (n == 745) off.SetKey(VkP, false);
    off.SetKey(VkEscape, n >= 1500);
  }

  TempDir Dir;
  TCheckpoint Shown;
};

TEST_F(ReplayRun, PlaysBackToTheStateAndPictureTheRunShowed) {
  const auto bytes = Record(2000, Player);
  const std::string lines = VerifiedToTheSameEnd(bytes);
  EXPECT_EQ(lines.substr(0, 39), "frame 0 level 1 name - score 0 lives 3\n");
  EXPECT_NE(lines.find("frame 101 level 1 name START score 0 lives 3\n"), std::string::npos) << lines;
}

// The mouse reaches the game as keys only: a run steered and fired with the mouse plays back to
// the same end on a platform without one.
TEST_F(ReplayRun, ARunSteeredWithTheMousePlaysBackWithoutOne) {
  const auto bytes = Record(
      1600,
      [&](int n, TOffscreenBackend& off) {
        // A click on the title starts; then the pointer swings from side to side.
        const int32_t x = n < 100 ? 300 : (n / 150) % 2 ? 80 : 420;
        off.SetMouse(x, 300, n >= 60 && n < 64);
        off.SetKey(VkEscape, n >= 1500);
      },
      true);
  const std::string lines = VerifiedToTheSameEnd(bytes);
  EXPECT_NE(lines.find("name START"), std::string::npos) << "the click started a game: " << lines;
  // The recording holds the arrows the pointer gave, and no key of its own.
  EXPECT_EQ(KeysChanged(bytes), (std::set<int>{SteerLeftCode, SteerRightCode, SteerFireCode, VkEscape}));
}

// A pad reaches the game as keys only: a run played with one, plugged out and in again on the
// way, plays back to the same end on a platform that has none.
TEST_F(ReplayRun, ARunPlayedWithAPadPlaysBackWithoutOne) {
  const auto bytes = Record(1600, [&](int n, TOffscreenBackend& off) {
    off.Pad.Attached = n < 600 || n >= 900;
    off.Pad.Buttons[PadA] = n >= 60 && n < 64;
    off.Pad.Buttons[PadDpLeft] = n > 110 && n < 500 && (n / 90) % 2 == 0;
    off.Pad.Buttons[PadDpRight] = n > 550 && n < 1000;  // held while the pad is away
    off.Pad.StickX = n >= 1000 && (n / 120) % 2 ? -900 : 0;
    off.Pad.Buttons[PadStart] = n == 1300 || n == 1340;
    off.SetKey(VkEscape, n >= 1500);
  });
  const std::string lines = VerifiedToTheSameEnd(bytes);
  EXPECT_NE(lines.find("name START"), std::string::npos) << "A started a game: " << lines;
  // The buttons and the stick are in it as the keys they gave.
  EXPECT_EQ(KeysChanged(bytes), (std::set<int>{SteerLeftCode, SteerRightCode, SteerFireCode, VkP, VkEscape}));
}

// The help opened on the title before the game (its second page too), the options visited and
// the question's setting changed there, F1 pressed in play, the
// question before Escape answered N and later Y: the recording verifies to the end the run
// showed, and it holds no frame of the screens: the same game played without them ends on the
// same frame, with the same score and picture.
TEST_F(ReplayRun, AGameThatVisitedTheScreensPlaysBackAsIfItNeverHad) {
  WriteFileBytes("StartUp.Ini", "unlim_lives ON\r\n");  // still in play at the Escape
  // The game's own keys by the game's frame.
  const auto game = [](int g, TOffscreenBackend& off) {
    off.SetKey(VkSpace, g >= 100 && g < 104);
    off.SetKey(37, g > 110 && (g / 90) % 2 == 0);
    off.SetKey(39, g > 110 && (g / 90) % 2 == 1);
    off.SetKey(VkEscape, g >= 1401 && g < 1405);
  };
  // The same game with the screens' frames laid between its frames.
  int g = 0, helpLeft = 0, optionsLeft = 0, askLeft = 0;
  bool yes = false;
  const auto visits = [&](int, TOffscreenBackend& off) {
    if (optionsLeft > 0) {
      // Down the rows to the settings, one changed (not written: there is no preferences file).
      off.ReleaseAllKeys();
      off.SetKey(40, optionsLeft % 10 == 0 && optionsLeft > 130);  // to the scale
      off.SetKey(39, optionsLeft == 50);
      off.SetKey(VkEscape, optionsLeft == 1);
      --optionsLeft;
      return;
    }
    if (helpLeft > 0 || askLeft > 0) {
      off.ReleaseAllKeys();
      int& left = helpLeft > 0 ? helpLeft : askLeft;
      if (helpLeft > 0) off.SetKey(39, left == 150);
      off.SetKey(helpLeft > 0 ? VkEscape : yes ? 'Y' : 'N', left == 1);
      --left;
      return;
    }
    game(g, off);
    off.SetKey(HelpKeyCode, g == 50 || g == 500);
    off.SetKey(OptionsKeyCode, g == 70);
    if (g == 50) helpLeft = 300;
    if (g == 70) optionsLeft = 250;
    if (g == 1300 || g == 1400) {
      off.SetKey(VkEscape, true);
      askLeft = 200;
      yes = g == 1400;
    }
    ++g;
  };
  const auto plain = Record(3000, game);
  const TCheckpoint plainEnd = Shown;
  TScreenSettings screens;
  screens.ConfirmQuit = true;
  screens.Options.ConfirmQuit = true;
  const auto visited = Record(3000, visits, false, &screens);
  EXPECT_EQ(g, 1402) << "the run did not end at the Escape after Y";
  VerifiedToTheSameEnd(visited);
  EXPECT_EQ(Shown.Score, plainEnd.Score);
  EXPECT_EQ(Shown.Picture, plainEnd.Picture);
  EXPECT_EQ(Play(visited, true).EndLine, Play(plain, true).EndLine);
}

TEST_F(ReplayRun, OneChangedInputIsReportedAsDiverging) {
  auto bytes = Record(2000, Player);
  // The first press of the left arrow becomes a press of a key the game does not use.
  size_t key = 0;
  uint64_t changedAt = 0;
  for (const TPlaced& p : Records(bytes)) {
    const TRecord& r = p.Record;
    if (r.Tag != TTag::Keys) continue;
    const auto left = std::find(r.KeysChanged.begin(), r.KeysChanged.end(), 37);
    if (left == r.KeysChanged.end()) continue;
    key = p.Offset + 3 + static_cast<size_t>(left - r.KeysChanged.begin());
    changedAt = p.FramesTo;
    break;
  }
  ASSERT_NE(key, 0u) << "the player presses the left arrow";
  ASSERT_EQ(bytes[key], 37);
  bytes[key] = 'A';
  const auto result = Play(bytes, true);
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_EQ(result.Message.rfind("replay diverges at frame ", 0), 0u) << result.Message;
  const uint64_t frame = std::stoull(result.Message.substr(25));
  EXPECT_GE(frame, changedAt);
  EXPECT_LE(frame, changedAt + replay::CheckpointEvery);
  EXPECT_NE(result.Message.find("expected score"), std::string::npos) << result.Message;
}

TEST_F(ReplayRun, CarriesThePlayersFilesAndWritesNoneOfThem) {
  OwnLevelFile({"11111111111111"});
  const auto bytes = Record(300, Player);
  // The player's files change after the recording: playback still sees what the run saw.
  WriteFileBytes("StartUp.Ini", "lives 1\r\n");
  WriteFileBytes("MY.DAT", "theirs");
  std::string lines;
  const auto result = Play(bytes, true, &lines);
  EXPECT_EQ(result.ExitCode, 0) << result.Message;
  EXPECT_NE(lines.find("name OWN"), std::string::npos) << lines;
  EXPECT_EQ(ReadFileBytes("MY.DAT"), "theirs");
  EXPECT_EQ(ReadFileBytes("StartUp.Ini"), "lives 1\r\n");
}

// The built-in levels are read from a private copy of the archive's entry: the recording keeps
// them under the level file's name, and no file of that name appears.
TEST_F(ReplayRun, RecordsTheBuiltInLevelsUnderTheLevelFilesName) {
  const auto bytes = Record(300, Player);
  TReader reader;
  ASSERT_TRUE(reader.Open(bytes));
  int reads = 0;
  for (TRecord r; reader.Next(r);) {
    if (r.Tag == TTag::TextError) ADD_FAILURE() << r.Name << ": " << r.Message;
    if (r.Tag != TTag::Text || r.Name == "StartUp.Ini") continue;
    EXPECT_EQ(r.Name, "PALYAK.DAT");
    ASSERT_TRUE(r.Text);
    EXPECT_EQ(std::string(r.Text->begin(), r.Text->begin() + 2), "1,") << "level 1's header";
    ++reads;
  }
  EXPECT_GE(reads, 1);
  EXPECT_FALSE(std::filesystem::exists("PALYAK.DAT"));
  EXPECT_EQ(Play(bytes, true).ExitCode, 0);
}

// Cut just before a file the game reads between frames (the next level's walls): the recording
// ends there, it does not go another way.
TEST_F(ReplayRun, ARecordingCutShortBeforeAFileReadStillPlaysAndSaysSo) {
  OwnLevelFile({"..............", "......1......."});
  auto bytes = Record(2000, Player);
  size_t lastRead = 0;
  int reads = 0;
  for (const TPlaced& p : Records(bytes))
    if (p.Record.Tag == TTag::Text && p.Record.Name == "MY.DAT") {
      lastRead = p.Offset;
      ++reads;
    }
  ASSERT_GE(reads, 2) << "the level file is read at the start and again for a later level";
  bytes.resize(lastRead);
  const auto result = Play(bytes, true);
  EXPECT_EQ(result.ExitCode, ExitUnchecked) << result.Message;
  EXPECT_FALSE(result.RecordedEnd);
  EXPECT_NE(result.Message.find("cut short"), std::string::npos) << result.Message;
}

// A replay whose end cannot be checked plays to its last record, but --verify does not call it
// verified: its own exit status, and the message says why. Played without --verify it is fine.
struct UncheckedEnd {
  const char* What;
  // The recording of a short run, made into the case's file; firstFrame is the offset of its
  // first frame record.
  std::function<std::vector<uint8_t>(std::vector<uint8_t>, size_t firstFrame)> Make;
};

class ReplayEndUnchecked : public ReplayRun, public ::testing::WithParamInterface<UncheckedEnd> {};

TEST_P(ReplayEndUnchecked, IsNotVerified) {
  const auto recorded = Record(1300, Player);
  size_t firstFrame = 0;
  for (const TPlaced& p : Records(recorded))
    if (p.FramesTo > 0) {
      firstFrame = p.Offset;
      break;
    }
  const auto bytes = GetParam().Make(recorded, firstFrame);
  const auto verified = Play(bytes, true);
  EXPECT_EQ(verified.ExitCode, ExitUnchecked) << verified.Message;
  EXPECT_FALSE(verified.RecordedEnd);
  EXPECT_NE(verified.Message.find("no end record"), std::string::npos) << verified.Message;
  EXPECT_EQ(Play(bytes, false).ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReplayEndUnchecked,
    ::testing::Values(UncheckedEnd{"CutShort",
                                   [](std::vector<uint8_t> b, size_t) {
                                     b.resize(b.size() - 30);
                                     return b;
                                   }},
                      // The file ends inside the end record: the reader stops before it.
                      UncheckedEnd{"TheEndRecordCut",
                                   [](std::vector<uint8_t> b, size_t) {
                                     b.resize(b.size() - 4);
                                     return b;
                                   }},
                      // Runs of 64 quiet frames after the start-up and nothing else (as many as
                      // stay on the title screen: a demo started by the run is a divergence).
                      UncheckedEnd{"NothingButFrameRuns",
                                   [](std::vector<uint8_t> b, size_t firstFrame) {
                                     b.resize(firstFrame);
                                     b.insert(b.end(), 70, 0x7F);
                                     return b;
                                   }}),
    ByWhat());

}  // namespace

// --- The recorder's file, and the reader's -------------------------------------------------

namespace recorded {

// A recording to a name that is no good, as the program makes it: the start-up recorded in memory,
// then the file. Each case leaves every file as it was and no recording behind.
struct BadRecordName {
  const char* What;
  std::function<void()> Make;
  const char* Name;
  const char* Said;
};

class RecorderRefuses : public ::testing::TestWithParam<BadRecordName> {
 protected:
  RecorderRefuses() {
    std::filesystem::copy_file(ZX_WAD_PATH, Dir.Path() / "ZOLBA_PC.WAD");
    WriteFileBytes(Dir.Path() / "StartUp.Ini", "level_file_name MY.DAT\r\n");
  }
  ~RecorderRefuses() override { ClearFileFault(); }
  TempDir Dir;
};

TEST_P(RecorderRefuses, TheNameSayingWhy) {
  replay::TRecorder recorder;
  recorder.OpenInMemory(0);
  zxharness::TOffscreenGame game;
  game.Start(&recorder, std::nullopt, false);
  GetParam().Make();
  const auto before = std::filesystem::exists("MY.DAT") ? ReadFileBytes("MY.DAT") : std::string();
  std::string error;
  EXPECT_FALSE(recorder.MoveToFile(GetParam().Name, replay::TRecorder::GameFiles(*game.Form), error));
  ClearFileFault();
  EXPECT_NE(error.find(GetParam().Said), std::string::npos) << error;
  EXPECT_EQ(error.rfind(std::string(GetParam().Name) + ": ", 0), 0u) << error;
  EXPECT_EQ(ReadFileBytes("StartUp.Ini"), "level_file_name MY.DAT\r\n");
  if (!before.empty()) {
    EXPECT_EQ(ReadFileBytes("MY.DAT"), before);
  }
  EXPECT_FALSE(std::filesystem::is_regular_file("r.zxr"))
      << "a failed start leaves nothing to block the next";
  // The next start with a good name records.
  ClearFileFault();
  EXPECT_TRUE(recorder.MoveToFile("ok.zxr", replay::TRecorder::GameFiles(*game.Form), error)) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecorderRefuses,
    ::testing::Values(
        BadRecordName{"TheLog", [] {}, "LOG_FILE.TXT", "a file the game itself reads or writes"},
        BadRecordName{"TheSettings", [] {}, "StartUp.Ini", "a file the game itself reads or writes"},
        BadRecordName{"TheDefaultLevelFile", [] {}, "PALYAK.DAT", "a file the game itself reads or writes"},
        BadRecordName{"TheSettingsLevelFile", [] { WriteFileBytes("MY.DAT", "mine"); }, "MY.DAT",
                      "a file the game itself reads or writes"},
        BadRecordName{"TheArchiveByAPath", [] {}, "./ZOLBA_PC.WAD", "a file the game itself reads or writes"},
#ifndef _WIN32  // no links the runtime can make
        BadRecordName{"ALinkToTheSettings",
                      [] { std::filesystem::create_symlink("StartUp.Ini", "link.zxr"); }, "link.zxr",
                      "a file the game itself reads or writes"},
#endif
        BadRecordName{"AFolder", [] { std::filesystem::create_directory("r.zxr"); }, "r.zxr",
                      "it is a folder"},
        BadRecordName{"ADiskFullAtTheStart", [] { InjectFileFault(TFileOp::Write, ENOSPC, 0); }, "r.zxr",
                      "No space left on device"}),
    [](const ::testing::TestParamInfo<BadRecordName>& info) { return std::string(info.param.What); });

TEST(RecorderDiskFull, IsSaidWhenItHappensAndPlayGoesOn) {
  TempDir dir;
  std::filesystem::copy_file(ZX_WAD_PATH, dir.Path() / "ZOLBA_PC.WAD");
  WriteFileBytes("StartUp.Ini", "");
  replay::TRecorder recorder;
  recorder.OpenInMemory(0);
  zxharness::TOffscreenGame game;
  game.Start(&recorder, std::nullopt, false);
  std::string error;
  ASSERT_TRUE(recorder.MoveToFile("r.zxr", replay::TRecorder::GameFiles(*game.Form), error)) << error;
  recorder.Attach(*game.App, *game.Form);
  ASSERT_TRUE(game.App->ShowMainForm(WindowCaption));
  game.Form->LoadFontNow();  // the font now: from here on only the recording writes
  InjectFileFault(TFileOp::Write, ENOSPC, 10);
  testing::internal::CaptureStderr();
  for (int n = 0; n < 130; ++n) ASSERT_TRUE(game.RunFrame());
  const std::string said = testing::internal::GetCapturedStderr();
  ClearFileFault();
  EXPECT_TRUE(recorder.Failed());
  EXPECT_EQ(said,
            "zolbarix: " + FullPath("r.zxr") +
                ": the replay file could not be written further (No space left on device); play goes on, "
                "the recording ends there\n");
  EXPECT_FALSE(game.App->Terminated());
  testing::internal::CaptureStderr();
  recorder.Finish();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once";
}

// A replay file the reader refuses before it plays, naming the whole path and why, without
// waiting on it or taking its size in memory.
struct BadReplayFile {
  const char* What;
  std::function<void()> Make;
  const char* Said;
};

class ReplayFileRefused : public ::testing::TestWithParam<BadReplayFile> {
 protected:
  TempDir Dir;
};

TEST_P(ReplayFileRefused, BeforeItPlays) {
  GetParam().Make();
  replay::TFileSource source;
  std::string error;
  if (source.Open("x.zxr", error)) {
    // A file that opens is read through for its faults before anything of it plays.
    bool made = false;
    std::string lines;
    const auto result = replay::Play(
        source,
        [&made]() -> TApplication& {
          made = true;
          throw std::logic_error("played");
        },
        replay::TPlayOptions{}, lines);
    EXPECT_FALSE(made);
    EXPECT_EQ(result.ExitCode, 1);
    error = FullPath("x.zxr") + ": " + result.Message;
  }
  EXPECT_EQ(error.rfind(FullPath("x.zxr") + ": ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().Said), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReplayFileRefused,
    ::testing::Values(
        BadReplayFile{"Missing", [] {}, "cannot read the replay file: No such file or directory"},
#ifndef _WIN32  // no FIFOs, and no links the runtime can make
        BadReplayFile{"Fifo", [] { ASSERT_EQ(::mkfifo("x.zxr", 0600), 0); }, "is a FIFO"},
        BadReplayFile{"LinkToDevZero", [] { std::filesystem::create_symlink("/dev/zero", "x.zxr"); },
                      "is a character device"},
#endif
        BadReplayFile{"Folder", [] { std::filesystem::create_directory("x.zxr"); }, "Is a directory"},
        BadReplayFile{"SparseOverAGigabyte",
                      [] {
                        WriteFileBytes("x.zxr", "");
                        std::filesystem::resize_file("x.zxr", (1u << 30) + 1);
                      },
                      "larger than a replay file can be"},
        BadReplayFile{"ZerosAfterAGoodHeader",
                      [] {
                        std::vector<uint8_t> head = EveryRecord();
                        std::string bytes(head.begin(), head.begin() + WrittenHeaderSize());
                        WriteFileBytes("x.zxr", bytes);
                        std::filesystem::resize_file("x.zxr", 64u << 20);
                      },
                      "damaged at byte "}),
    [](const ::testing::TestParamInfo<BadReplayFile>& info) { return std::string(info.param.What); });

}  // namespace recorded

// Cut within its header or the files it carries, before its first frame: a recording is cut
// short (exit 1), not a run that went another way.
TEST_F(ReplayRun, ARecordingCutBeforeItsFirstFrameIsCutShort) {
  OwnLevelFile({"11111111111111"});
  const auto bytes = Record(100, Player);
  size_t firstFrame = 0;
  for (const TPlaced& p : Records(bytes))
    if (p.Record.Tag == TTag::Frame || p.Record.Tag == TTag::FrameRun) {
      firstFrame = p.Offset;
      break;
    }
  ASSERT_GT(firstFrame, 40u);
  for (size_t cut : {WrittenHeaderSize(), size_t{50}, firstFrame / 2, firstFrame - 20}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    const auto result = Play(head, true);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Message.rfind("cut short: the recording ends at byte ", 0), 0u) << result.Message;
  }
}

TEST_F(ReplayRun, HeadlessPlaybackWritesNothing) {
  const auto bytes = Record(300, Player);
  std::filesystem::remove("LOG_FILE.TXT");
  std::vector<std::string> before;
  for (const auto& e : std::filesystem::directory_iterator("."))
    before.push_back(e.path().filename().string());
  std::unique_ptr<TApplication> app;
  replay::TPlayOptions options;
  options.Verify = true;
  options.WriteNothing = true;
  std::string lines;
  const auto result = replay::Play(
      bytes,
      [&]() -> TApplication& {
        app = std::make_unique<TApplication>(std::make_unique<TOffscreenBackend>(), "zolbarix");
        return *app;
      },
      options, lines);
  EXPECT_EQ(result.ExitCode, 0) << result.Message;
  std::vector<std::string> after;
  for (const auto& e : std::filesystem::directory_iterator("."))
    after.push_back(e.path().filename().string());
  EXPECT_EQ(after, before);
}
