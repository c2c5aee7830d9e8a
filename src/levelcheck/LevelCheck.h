// Level-file checker: reads a level file the way the game reads it and
// reports, level by level, what the game will see and what is wrong with it.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Font.h"
#include "formats/LevelFile.h"

namespace levelcheck {

inline constexpr std::string_view kFontAlphabet = FontAlphabet;  // the game's own (formats/Font.h)
inline constexpr int kLevels = levelfile::Levels;  // the game plays 32 levels, then starts again at 1
inline constexpr int kLinesPerLevel = levelfile::LinesPerLevel;  // header + 16 rows
inline constexpr int kColumns = levelfile::CellColumns;
inline constexpr int kRows = levelfile::CellRows;
inline constexpr int kMaxNameLength = 5;  // the panel shows five cells
inline constexpr std::size_t kMaxLineLength = levelfile::SeenLength;

// The game's line rules (formats/LevelFile.h): a line ends only at CR, unless LfEndsLine.
using ReadOptions = levelfile::TLineRules;
// One line as the game's text reader returns it; the checker keeps the first
// kStoredLineLength characters, `Length` is the real length.
using Line = levelfile::TLine;
inline constexpr std::size_t kStoredLineLength = levelfile::KeptLength;
using TextLines = levelfile::TLines;

// Splits the stream into lines with the game's rules, reading no further
// than `maxLines` lines (plus a peek to tell whether more follows).
TextLines ReadLines(std::istream& in, std::size_t maxLines, ReadOptions options);
// The same for a text in memory.
TextLines ReadLines(std::string_view text, std::size_t maxLines, ReadOptions options);

// The game's string helpers.
std::string TrimBlanks(std::string_view s);
std::string FieldOf(std::string_view s, char delimiter, int n);

enum class ProblemKind {
  MissingLevel,    // the file ends before this level
  MissingHeader,   // header line empty
  BadEnemy,        // field 3 is not D, C, T or N
  BadName,         // name has characters the font cannot show
  LongName,        // name longer than five characters
  LoneLineFeed,    // LF without CR: the line does not end where it seems to
  LongLine,        // longer than 255 characters
  BadCell,         // a character that is no cell code
  LongRow,         // more than 14 cells after trimming
  ShortRow,        // fewer than 14 cells after trimming
  NothingToBreak,  // no breakable brick
  WalledOff,       // breakable bricks the ball can never reach
};

struct Problem {
  ProblemKind kind;
  int line = 0;  // line number in the file, from 1; 0 for the whole level
  std::string message;
};

struct LevelReport {
  int number = 0;
  std::string name;
  std::string enemy;
  int bricks = 0;  // breakable bricks
  int hits = 0;    // hits needed to clear the level
  std::vector<Problem> problems;
};

struct FileReport {
  std::vector<LevelReport> levels;
  std::vector<std::string> notes;  // worth knowing, but not wrong
  std::size_t ProblemCount() const;
};

FileReport CheckLevels(std::istream& in, ReadOptions options = {});
FileReport CheckLevelText(std::string_view text, ReadOptions options = {});

// The grid of one level as cell codes, row 1 first; cells the row does not
// give are '\0'.
using Grid = std::vector<std::string>;
// Breakable cells that cannot be reached from the open field, as
// (column, row) pairs counted from 1.
std::vector<std::pair<int, int>> WalledOffCells(const Grid& grid);

std::string FormatReport(const FileReport& report);

}  // namespace levelcheck
