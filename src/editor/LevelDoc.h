// The level file as the editor holds it. Every line keeps its own bytes, so the levels that are
// not edited go back to disk exactly as they were read; an edited level is written as 17 lines
// with CR LF ends, keeping its header's first field and whatever follows the enemy field.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Font.h"
#include "formats/LevelFile.h"

constexpr int DocLevels = 32, DocLinesPerLevel = 17, DocColumns = 14, DocRows = 16;
constexpr int DocMaxName = 5;
// A level name may hold what the font can show.
constexpr const char* DocNameAlphabet = FontAlphabet;

// One level as the game sees it (formats/LevelFile.h): each row as the game reads it (blanks
// trimmed, at most 14 characters, so a short row is shorter), the trimmed name and the trimmed
// enemy field.
struct TDocLevel : levelfile::TLevelText {
  bool operator==(const TDocLevel&) const = default;

  // Sets a cell; the row becomes 14 proper codes first (what the game shows as empty is '.').
  void SetCell(int column, int row, char code);
  // A level of 16 empty rows, no name, no enemy.
  static TDocLevel Empty();
};

// Whether c is a cell code of the level file: "F", "." or "1" to "9".
bool IsCellCode(char c);

class TLevelDoc {
 public:
  // Takes the bytes of a level file (the game's line rules: a line ends at CR, optionally
  // followed by LF; the text ends at its first byte 26).
  void Load(const std::string& bytes);
  // The levels the document holds: those the file had, and any edited beyond them (1..32).
  int LevelCount() const;
  // The levels the file had when it was read.
  int FileLevels() const { return FileLevels_; }
  const TDocLevel& Level(int n) const { return Current[static_cast<size_t>(n - 1)]; }
  void SetLevel(int n, const TDocLevel& level);
  // Whether level n differs from what was read.
  bool Edited(int n) const;
  bool Changed() const;
  // The whole file as it is to be saved.
  std::string Bytes() const;

 private:
  struct TLine {
    std::string Content;
    std::string_view End;  // "\r\n", "\r", or "" for a last line without an end (literals)
  };
  std::vector<TLine> Lines;  // the lines the game reads (at most 32 levels' worth)
  std::string Tail;          // every byte after them, or from a byte 26 on
  int FileLevels_ = 0;
  // The levels as they are now, and each as it was read, kept aside by its first SetLevel (a
  // level never set is as it was read, so reading a file copies no level and asking whether an
  // untouched level was edited compares nothing).
  std::array<TDocLevel, DocLevels> Current;
  std::array<std::optional<TDocLevel>, DocLevels> Original;
};
