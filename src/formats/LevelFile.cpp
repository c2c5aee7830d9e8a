/*
 * Splits a level text into lines and picks one level's header fields and rows out of them.
 * TLineSplitter::Feed carries PendingCr, LineOpen and Current from call to call, so a line or a CR
 * LF pair may straddle two pieces. FinishLine moves the finished line into Result, and Finish
 * hands Result over, after which the splitter is spent. SplitLines runs that sequence for a text
 * in memory. LevelOf then indexes the lines from FirstLineOf on, and ReadLevelText splits no
 * further than the level's last line.
 */
#include "formats/LevelFile.h"

#include <algorithm>
#include <cstring>

#include "formats/Strings.h"

namespace levelfile {
namespace {
// The first c in p[from, to), or to.
std::size_t Find(const char* p, std::size_t from, std::size_t to, char c) {
  const void* at = std::memchr(p + from, c, to - from);
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - p) : to;
}
}  // namespace

bool TLineSplitter::Feed(std::string_view piece) {
  const char* p = piece.data();
  const std::size_t n = piece.size();
  if (n == 0) return true;
  const void* marker = std::memchr(p, 26, n);
  const std::size_t stop = marker ? static_cast<std::size_t>(static_cast<const char*>(marker) - p) : n;
  std::size_t i = 0;
  while (i < stop) {
    // The line was already stored with End "\r", since its LF may only come with the next piece.
    // Fed "AB\r" and then "\nCD", the second call corrects that End to "\r\n" and starts "CD".
    if (PendingCr) {
      PendingCr = false;
      if (p[i] == '\n') {  // CR LF is one line end
        Result.Lines.back().End = "\r\n";
        ++i;
        continue;
      }
    }
    // Tested after the LF step above, so the LF of the last line asked for still counts in Used.
    if (Result.Lines.size() >= MaxLines) {
      Result.MoreAfter = true;
      Result.Used += i;
      return false;
    }
    // The line goes on to the next CR (or LF, when that ends lines too), or past this piece.
    std::size_t e = Find(p, i, stop, '\r');
    if (Rules.LfEndsLine) e = Find(p, i, e, '\n');
    else if (Find(p, i, e, '\n') < e) Current.LoneLineFeed = true;
    if (e > i) {
      LineOpen = true;
      // The inner min keeps the unsigned subtraction from wrapping once Text is full; Length goes
      // on counting.
      const std::size_t room = Rules.Kept - std::min(Rules.Kept, Current.Text.size());
      Current.Text.append(p + i, std::min(room, e - i));
      Current.Length += e - i;
    }
    if (e == stop) break;
    PendingCr = p[e] == '\r';
    i = e + 1;
    FinishLine(PendingCr ? "\r" : "\n");
  }
  if (!marker) {
    Result.Used += n;
    return true;
  }
  Result.Used += stop;
  MarkerEndsPiece_ = stop + 1 == n;
  Result.EndMarker = stop + 1 < n;
  return false;
}

TLines TLineSplitter::Finish(bool bytesAfterMarker) {
  if (MarkerEndsPiece_ && bytesAfterMarker) Result.EndMarker = true;
  if (LineOpen && Result.Lines.size() < MaxLines) FinishLine("");
  Result.LinesInFile = Result.Lines.size();
  return std::move(Result);
}

void TLineSplitter::FinishLine(std::string_view end) {
  Current.End = end;
  Result.Lines.push_back(std::move(Current));
  Current = TLine{};
  LineOpen = false;
}

TLines SplitLines(std::string_view text, std::size_t maxLines, TLineRules rules) {
  TLineSplitter splitter(maxLines, rules);
  splitter.Feed(text);
  return splitter.Finish(false);
}

std::string HeaderField(std::string_view header, int n) {
  return FieldOf(std::string(header), ",", static_cast<uint8_t>(n));
}

char TLevelText::Cell(int column, int row) const {
  const std::string& r = Rows[static_cast<std::size_t>(row - 1)];
  return static_cast<std::size_t>(column) <= r.size() ? r[static_cast<std::size_t>(column - 1)] : '\0';
}

std::size_t FirstLineOf(int n) { return static_cast<std::size_t>(std::max(n, 1) - 1) * LinesPerLevel; }

TLevelText LevelOf(const TLines& lines, int n) {
  const std::size_t first = FirstLineOf(n);
  auto seen = [&](int k) {
    const std::size_t i = first + static_cast<std::size_t>(k);
    return i < lines.Lines.size() ? lines.Lines[i].Seen() : std::string_view();
  };
  TLevelText level;
  const std::string_view header = seen(0);
  level.Name = TrimBlanks(HeaderField(header, 2));
  level.Enemy = TrimBlanks(HeaderField(header, 3));
  for (int r = 1; r <= CellRows; ++r) level.Rows[static_cast<std::size_t>(r - 1)] = TrimBlanksView(seen(r));
  return level;
}

TLevelText ReadLevelText(std::string_view text, int n) {
  TLineRules rules;
  rules.Kept = SeenLength;
  return LevelOf(SplitLines(text, FirstLineOf(n) + LinesPerLevel, rules), n);
}

int EnemyOf(std::string_view field) {
  if (field == "N") return 0;
  if (field == "D") return 1;
  if (field == "C") return 2;
  if (field == "T") return 3;
  return -1;
}

}  // namespace levelfile
