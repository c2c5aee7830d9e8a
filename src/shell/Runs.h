// The runs kept in runs/ of the player's folder (keep_runs = on, --keep-runs) and the hall of
// fame made of them (--hall).
//
// Every run of the window game is recorded into runs/ under its start time. An index,
// runs/index.txt, keeps for each run what playing it proved (its verdict and its games, redone
// when the file or the rules change) and whether the game itself wrote it: only those files are
// ever removed. The index is never trusted: every line carries its own check, a line that fails
// it is dropped and its run verified again, and a dropped line's run counts as the player's own.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/Inspect.h"

namespace replay {

constexpr const char* RunsFolder = "runs";
constexpr const char* RunsIndexName = "runs/index.txt";
// The bound of runs/: every run holding one of the ten best games of its category, and the last
// fifty runs; older runs the game made go.
constexpr size_t BestKept = 10;
constexpr size_t LastKept = 50;

// One game of a run as the index keeps it.
struct TRunGame {
  uint16_t Score = 0;
  uint8_t Level = 0;
  std::string Category;
  std::string End;
  bool operator==(const TRunGame&) const = default;
};

// One run of runs/ as the index keeps it.
struct TRunEntry {
  std::string Name;   // the file's name in runs/
  bool Made = false;  // the game wrote it
  uint64_t Size = 0;
  uint64_t Digest = 0;  // FNV-1a of the file's bytes
  uint32_t Rules = 0;   // the rules id it was verified under (0: not yet)
  std::string Status;   // as --inspect says it; "verified" ranks
  std::string Reason;
  std::vector<TRunGame> Games;
  bool operator==(const TRunEntry&) const = default;
};

// The pieces of runs/'s own small files (the index, the record of the runs sent): a number of
// digits only, at most max; 16 lower-case hex digits; a text split at each BY; a line's check.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t& v);
bool ParseHex64(const std::string& text, uint64_t& v);
std::vector<std::string> Split(const std::string& text, char by);
uint64_t LineCheck(const std::string& text);
// Writes one of them whole; false, with a line on standard error (AFTER at its end), when it
// cannot.
bool WriteRunsText(const char* name, const std::string& text, const char* after = "");

// Reads the index; lines that are damaged are left out and counted in dropped. Never fails.
std::vector<TRunEntry> ParseRunIndex(const std::vector<uint8_t>& bytes, size_t& dropped);
std::string FormatRunIndex(const std::vector<TRunEntry>& entries);

// Whether a name is one the game gives a run: YYYYMMDD-HHMMSS.zxr or YYYYMMDD-HHMMSS-N.zxr.
bool IsRunName(const std::string& name);
// The name of a run started at that local time, the n-th of that second (n from 1).
std::string RunName(const std::tm& start, int n);

// Plays a run of runs/ and says what it proves.
using TInspector = std::function<TInspection(const std::string& path)>;

// The folder's index as it stands on disk, damaged lines left out.
std::vector<TRunEntry> LoadRunIndex(size_t* dropped = nullptr);
// Writes the index whole; false (with a line on standard error) when it cannot be written.
bool SaveRunIndex(const std::vector<TRunEntry>& entries);

// Brings the index up to the folder: every replay in runs/ whose entry is missing, damaged, of
// another size or content, or verified under other rules is inspected again; entries of files
// no longer there go. Writes the index when it changed. Gives the entries, sorted by name.
std::vector<TRunEntry> RefreshRuns(const TInspector& inspect);

// The names of the runs the bound removes: made by the game, holding none of the ten best
// games of any category, older than the last fifty runs the game made.
std::vector<std::string> RunsBeyondBound(const std::vector<TRunEntry>& entries);
// Removes them from the folder and the index.
void ApplyRunBound(std::vector<TRunEntry>& entries);

// The place a game of this score takes among the verified games of its category (1 for the best);
// extra: games of the run still being played that ended before it.
size_t PlaceAmong(const std::vector<TRunEntry>& entries, const std::vector<TRunGame>& extra,
                  const std::string& category, uint16_t score, size_t& count);

// The hall of fame, as --hall prints it.
std::string HallText(const std::vector<TRunEntry>& entries);

// A run of the window game kept in runs/: its file, the games followed as they are played, the
// line on standard error at each game over, and at the end the folder brought to its bound.
class TKeptRun {
 public:
  // Before the window object is made: follows the run's reads of the player's files.
  void Watch(TRecorder& recorder, uint64_t archiveDigest);
  // After the start-up: makes runs/ and the run's file under a free name of its start time and
  // notes in the index that the game wrote it. False, with a line on standard error, when it
  // cannot: the game is then played without being kept.
  bool Start(TRecorder& recorder, const std::vector<std::string>& gameFiles);
  // After the window has closed: a run that holds no game is removed again; any other is
  // verified into the index, and the folder is brought to its bound.
  void Finish(const TInspector& inspect);
  // The run's file name in runs/; empty before Start.
  const std::string& FileName() const { return Name; }

 private:
  void GameOver(const TGameFacts& game);

  std::unique_ptr<TGameWatch> Games;
  uint64_t Digest = 0;
  std::string Name;  // in runs/, once made
  std::vector<TRunEntry> Index;
  std::vector<TRunGame> Ended;  // this run's games over so far
};

}  // namespace replay
