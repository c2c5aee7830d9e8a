// What a replay proves, found by playing it: zolbarix --inspect FILE, the runs kept in runs/ and
// the hall of fame.
//
// Nothing is taken from the file's claims: the run is verified against its own checkpoints, and
// each game's start, end, score, level, lives and level file are read off the game itself as it
// plays the recorded input (the settings from the StartUp.Ini it embeds, as the game parsed them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "shell/RecorderPlayer.h"

namespace replay {

// The lives a game starts with when StartUp.Ini does not say.
constexpr uint8_t DefaultLives = 5;

// One game of a run: from the frame that left the title to the game over, the program's end or
// the recording's end.
struct TGameFacts {
  uint32_t Index = 0;  // 1 for the run's first game
  uint64_t FirstFrame = 0, LastFrame = 0;
  std::string End;  // "game-over", "quit" or "end-of-recording"
  uint16_t Score = 0;
  uint8_t Level = 0;
  uint8_t Lives = DefaultLives;  // at its start, from StartUp.Ini
  bool UnlimitedLives = false;
  uint32_t LevelSkips = 0;             // presses of keypad + or -
  std::string LevelFile = "built-in";  // or "sha256:<hex>" of the player's level file
  bool MixedLevelFiles = false;        // it read more than one player's level file
  bool Comparable = true;
  std::string Category;
};

// The facts of one game named as its category: "standard", "lives-N", "levels-<12 hex>" (with
// "-lives-N" when the lives differ too), "archive-<12 hex>" for another archive than the
// released one, "practice" for a game that skipped a level or had unlimited lives.
std::string CategoryOf(const TGameFacts& game, bool releasedArchive, uint64_t archiveDigest);

// Follows the games of a run frame by frame, in playback (--inspect) and in the window while a
// run is kept: Text sees every player's file the run reads, Frame the form after each frame.
class TGameWatch {
 public:
  // builtInLevels: the archive's level entry, which the built-in levels are read from.
  explicit TGameWatch(std::vector<uint8_t> builtInLevels) : BuiltIn(std::move(builtInLevels)) {}
  void Text(const std::string& name, const std::vector<uint8_t>& text);
  void Frame(const TGame& form, uint64_t frame);
  // The run has ended: a game still open ended with the program (its end record) or with the
  // recording.
  void Finish(bool programEnded);
  // Whether the last game ended (at a game over) in the frame Frame saw last.
  bool GameOverNow() const { return OverNow; }

  std::vector<TGameFacts> Games;
  std::string FirstLevelFile;
  uint8_t StartLives = DefaultLives;
  bool StartUnlimited = false;

 private:
  std::vector<uint8_t> BuiltIn;
  std::vector<std::string> FrameLevelFiles;
  bool SettingsRead = false;
  bool Open = false;
  bool OverNow = false;
  uint8_t Mode = 0;
  uint32_t GameOvers = 0;
  uint32_t SkipsAtStart = 0;
};

// Gives a game that has ended its comparability and its category.
void NameCategory(TGameFacts& game, bool releasedArchive, uint64_t archiveDigest);

// The archive's level entry (the built-in levels), empty when it has none.
std::vector<uint8_t> BuiltInLevels(const std::vector<uint8_t>& wad);

struct TInspection {
  std::string File;
  bool Verified = false;
  // "verified", "diverged", "damaged", "cut", "unknown-rules" or "unreadable".
  std::string Status = "unreadable";
  std::string Reason;  // empty when verified
  uint64_t DivergedAt = 0;
  int ExitStatus = 1;  // what --verify gives the same file
  bool HaveHeader = false;
  uint8_t FormatVersion = 0;
  uint32_t Rules = 0;
  std::string Program, Platform;  // version 2 only
  uint64_t ArchiveDigest = 0;
  bool ReleasedArchive = false;
  bool Played = false;  // the run was played (its settings and games below are known)
  std::string LevelFile = "built-in";
  uint8_t Lives = DefaultLives;
  bool UnlimitedLives = false;
  uint64_t Frames = 0;
  std::vector<TGameFacts> Games;
  std::string EndLine;  // the line --verify prints, when it played
};

// The header checks of --verify and --inspect: the file must be a replay of these rules made
// with the archive of the working directory. False with the reason (and the inspection's status).
bool CheckReplayHeader(TSource& source, TReader& header, std::string& reason, std::string& status);

// Plays the replay headless on the application makeApp builds, with the working directory's
// archive, and derives what it proves.
TInspection Inspect(const std::string& file, TSource& source, const std::function<TApplication&()>& makeApp);
TInspection Inspect(const std::string& file, const std::vector<uint8_t>& bytes,
                    const std::function<TApplication&()>& makeApp);
// Opens the file first (TFileSource); an unreadable file is an inspection too.
TInspection InspectFile(const std::string& file, const std::function<TApplication&()>& makeApp);

// The one-line JSON object of --inspect (docs/data-formats.md), with its closing newline.
std::string InspectionJson(const TInspection& facts);

}  // namespace replay
