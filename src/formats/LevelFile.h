// The level file, read as the game reads it: 17 lines a level, a header "x,NAME,ENEMY" and 16
// rows of cell codes. The game loads one level from it, the level checker judges every level and
// line, the editor keeps every line's bytes to write them back: all three read it here. Bytes in,
// lines and levels out; nothing here opens a file or knows the window object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace levelfile {

inline constexpr int Levels = 32;         // the game plays 32 levels, then starts again at 1
inline constexpr int LinesPerLevel = 17;  // the header and 16 rows
inline constexpr int CellColumns = 14;
inline constexpr int CellRows = 16;
// The game reads a line by its first 255 characters.
inline constexpr std::size_t SeenLength = 255;
// What the checker keeps of a line by default: enough to show what is wrong with a long one.
inline constexpr std::size_t KeptLength = 1024;

struct TLineRules {
  // The game ends a line only at CR (CR LF counts as one end). Our own sources keep LF line ends
  // in the repository; with this set a lone LF also ends a line.
  bool LfEndsLine = false;
  // How many characters of each line are kept; Length is always the real length.
  std::size_t Kept = KeptLength;
};

// One line as the game's text reader returns it, with what ended it.
struct TLine {
  std::string Text;  // its first Kept characters
  std::size_t Length = 0;
  std::string_view End;       // "\r\n", "\r", "\n" (with LfEndsLine), or "" for a last line without one
  bool LoneLineFeed = false;  // holds an LF that does not follow a CR
  // The part of the line the game sees.
  std::string_view Seen() const { return std::string_view(Text).substr(0, SeenLength); }
};

struct TLines {
  std::vector<TLine> Lines;     // at most the lines asked for
  std::size_t LinesInFile = 0;  // lines that are really there before the end of the text
  bool MoreAfter = false;       // text goes on past the last line read
  bool EndMarker = false;       // the text was ended by a byte 26 with bytes after it
  std::size_t Used = 0;         // the bytes read: the lines and their ends; a byte 26 and what
                                // follows it, or what lies past the last line read, is not
};

// Splits a text into lines with the game's rules, a piece at a time: a stream comes in the
// pieces its buffer holds, a text in memory in one. Each line is found with memchr rather than
// byte by byte.
class TLineSplitter {
 public:
  TLineSplitter(std::size_t maxLines, TLineRules rules) : MaxLines(maxLines), Rules(rules) {}

  // Reads the next piece; false once reading has stopped (at a byte 26, or at a byte past the
  // last line asked for). A byte 26 that is the last of its piece leaves the caller to tell
  // whether bytes follow it (MarkerEndsPiece, then Finish).
  bool Feed(std::string_view piece);
  bool MarkerEndsPiece() const { return MarkerEndsPiece_; }
  // The lines read; bytesAfterMarker tells of bytes after a byte 26 that ended the last piece.
  TLines Finish(bool bytesAfterMarker);

 private:
  void FinishLine(std::string_view end);

  std::size_t MaxLines;
  TLineRules Rules;
  TLines Result;
  TLine Current;
  bool PendingCr = false;         // the previous piece ended a line at CR
  bool LineOpen = false;          // bytes of an unfinished line were read
  bool MarkerEndsPiece_ = false;  // reading stopped at a byte 26 that ended its piece
};

// The first maxLines lines of a text in memory.
TLines SplitLines(std::string_view text, std::size_t maxLines, TLineRules rules = {});

// The n-th field of a header (from 1), cut at its commas as the game cuts it (FieldOf).
std::string HeaderField(std::string_view header, int n);

// One level as the game sees it.
struct TLevelText {
  std::string Name;   // the header's second field, trimmed
  std::string Enemy;  // its third field, trimmed: "N", "D", "C", "T", or what the game does not know
  // Each row trimmed, as long as it is; the game reads its first 14 cells.
  std::array<std::string, CellRows> Rows;
  bool operator==(const TLevelText&) const = default;
  // The code of a cell, counted from 1; '\0' where the row does not reach.
  char Cell(int column, int row) const;
};

// The first line of level n; the game reads level 0 as level 1.
std::size_t FirstLineOf(int n);
// Level n of the lines (from 1, any number the game may ask for; lines past the end are empty).
TLevelText LevelOf(const TLines& lines, int n);
// Only level n of a text in memory: the lines up to its end are read, the game's way.
TLevelText ReadLevelText(std::string_view text, int n);

// The hits a cell code needs: 1 to 9 for a breakable brick, 0 for "F" (unbreakable), "." and
// every code the game does not know (empty).
inline int CellHits(char code) { return code >= '1' && code <= '9' ? code - '0' : 0; }
inline bool IsBreakable(char code) { return code >= '1' && code <= '9'; }
// The enemy of an enemy field: 0 none ("N"), 1 "D", 2 "C", 3 "T"; -1 for a field the game does
// not know (it then keeps the enemy it had).
int EnemyOf(std::string_view field);

}  // namespace levelfile
