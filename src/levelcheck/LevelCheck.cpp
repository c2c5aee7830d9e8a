/*
 * Checks the text of a level file and turns what it finds into a report that can be printed.
 * CheckLevels and CheckLevelText differ just in where the text comes from: both split it into
 * lines through ReadLines and hand them to CheckLines, which runs CheckLevel for the levels in
 * order. CheckLevel collects problems instead of stopping at the first, and while it reads the
 * rows it builds bit masks from which WalledOff works out the bricks the ball cannot reach. One
 * flag travels through the CheckLevel calls so that the line-feed problem is told once per file.
 * FormatReport then writes the finished report as text.
 */
#include "levelcheck/LevelCheck.h"

#include "formats/Strings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace levelcheck {
namespace {

// Takes an unsigned char so that c >> 4 stays within 0..15 as an index; byte 0x9F gives "byte
// 0x9F". An apostrophe goes between double quotes, since '\'' would be hard to read in a message.
std::string Printable(unsigned char c) {
  static const char* kHex = "0123456789ABCDEF";
  if (c >= 33 && c < 127) {
    if (c == '\'') return "\"'\"";
    return std::string("'") + static_cast<char>(c) + "'";
  }
  if (c == ' ') return "blank";
  if (c == '\t') return "tab";
  std::string s = "byte 0x";
  s += kHex[c >> 4];
  s += kHex[c & 15];
  return s;
}

// Quoted, with at most the first 24 characters shown.
std::string Quoted(std::string_view s) {
  // The cut comes before the escaping, so 24 counts source characters; if each of them needs \xNN,
  // 96 characters appear between the quotes. The dots stand outside the closing quote, so they
  // cannot be taken for part of the text.
  constexpr std::size_t kShown = 24;
  const bool cut = s.size() > kShown;
  if (cut) s = s.substr(0, kShown);
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static const char* kHex = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + (cut ? "\"..." : "\"");
}

using levelfile::IsBreakable;
// Whatever is neither '.' nor breakable stops the ball, 'F' included.
bool IsOpen(char c) { return c == '.' || IsBreakable(c); }

}  // namespace

// Notes are left out of the count; they concern the file, not a level.
std::size_t FileReport::ProblemCount() const {
  std::size_t n = 0;
  for (const auto& level : levels) n += level.problems.size();
  return n;
}

TextLines ReadLines(std::istream& in, std::size_t maxLines, ReadOptions options) {
  levelfile::TLineSplitter splitter(maxLines, options);
  std::streambuf* buf = in.rdbuf();
  // A stream may have no buffer at all, and sgetc below would then go through a null pointer.
  if (buf == nullptr) return splitter.Finish(false);
  constexpr auto eof = std::char_traits<char>::eof();
  std::array<char, 4096> piece;
  // What the buffer already holds, so that no read waits for more than a byte at a time would.
  while (buf->sgetc() != eof) {
    // in_avail may report 0 or -1 even though sgetc has just seen a byte, hence the lower limit of
    // 1 in the next line. The upper limit is the piece: with 10000 bytes held, 4096 are read and
    // the loop comes round again.
    const std::streamsize held = std::min<std::streamsize>(buf->in_avail(), piece.size());
    const std::streamsize got = buf->sgetn(piece.data(), std::max<std::streamsize>(held, 1));
    if (got <= 0) break;
    // When the splitter wants no more, the rest of the stream stays unread. The extra look at the
    // stream happens just when a marker ended the piece, because && stops early; otherwise it
    // could wait for input that nobody needs.
    if (!splitter.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got))))
      return splitter.Finish(splitter.MarkerEndsPiece() && buf->sgetc() != eof);
  }
  return splitter.Finish(false);
}

TextLines ReadLines(std::string_view text, std::size_t maxLines, ReadOptions options) {
  return levelfile::SplitLines(text, maxLines, options);
}

// The game's own string helpers, so that the checker reads a header exactly as the game does.
std::string TrimBlanks(std::string_view s) { return std::string(::TrimBlanksView(s)); }

std::string FieldOf(std::string_view s, char delimiter, int n) {
  // The leading :: is needed to reach the global helper instead of this function. The field number
  // is narrowed to 8 bits, so n must lie within 0..255.
  return ::FieldOf(std::string(s), std::string(1, delimiter), static_cast<uint8_t>(n));
}

namespace {

// A level's rows as bit masks, row 1 first: bit c stands for column c (1..14).
using RowMasks = std::array<std::uint32_t, kRows>;

// The breakable cells that the ball cannot reach, given the cells it can pass through (empty
// or breakable) and the breakable ones.
std::vector<std::pair<int, int>> WalledOff(const RowMasks& open, const RowMasks& breakable) {
  // reach[r] for rows 1..16, with a closed row on either side.
  std::array<std::uint32_t, kRows + 2> reach{};
  // The ball enters the grid from the open field below row 16. The gap between the top wall
  // and row 1 is open field too, but the ball gets there only through the grid: once any
  // cell of row 1 is reached, the whole of row 1 is reachable across the gap.
  reach[kRows] = open[kRows - 1];
  // Repeats until a whole pass adds nothing. It must end, because reach gains bits and never loses
  // them. Rows are taken from the top, so news from row 16 climbs one row per pass, while a way
  // down is followed within a single pass.
  for (bool grew = true; grew;) {
    grew = false;
    for (int r = 1; r <= kRows; ++r) {
      const std::uint32_t row = open[static_cast<std::size_t>(r - 1)];
      // The ball passes between rows in the same column, not diagonally. Rows 0 and 17 of reach
      // stay zero, so the outer rows need no special case. The loop below then spreads sideways:
      // with row = 1110 and x = 0010 in binary, x becomes 0110, then 1110, and the mask with row
      // stops it at closed cells.
      std::uint32_t x = reach[r] | ((reach[r - 1] | reach[r + 1]) & row);
      if (r == 1 && x != 0) x = row;
      // Along the row, as far as it is open.
      for (std::uint32_t wider; (wider = (x | x << 1 | x >> 1) & row) != x;) x = wider;
      if (x != reach[r]) {
        reach[r] = x;
        grew = true;
      }
    }
  }
  std::vector<std::pair<int, int>> out;
  // Takes the lowest set bit and then clears it, so the cells come out row by row with columns
  // rising. A remainder of binary 101000 gives columns 3 and 5.
  for (int r = 1; r <= kRows; ++r)
    for (std::uint32_t left = breakable[static_cast<std::size_t>(r - 1)] & ~reach[r]; left != 0;
         left &= left - 1)
      out.emplace_back(std::countr_zero(left), r);
  return out;
}

}  // namespace

std::vector<std::pair<int, int>> WalledOffCells(const Grid& grid) {
  RowMasks open{}, breakable{};
  for (std::size_t r = 0; r < open.size() && r < grid.size(); ++r)
    for (std::size_t c = 0; c < grid[r].size() && c < static_cast<std::size_t>(kColumns); ++c) {
      // Index c counts from 0 but masks count columns from 1, so bit 0 stays unused. Rows and
      // cells beyond the size of the field are ignored by the loop limits.
      if (IsOpen(grid[r][c])) open[r] |= 1u << (c + 1);
      if (IsBreakable(grid[r][c])) breakable[r] |= 1u << (c + 1);
    }
  return WalledOff(open, breakable);
}

namespace {

// The parts joined, in one allocation.
std::string Cat(std::initializer_list<std::string_view> parts) {
  // The parts are views, so temporaries such as std::to_string results must live until the call
  // returns; passed directly in the braces, they do.
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  for (std::string_view part : parts) out += part;
  return out;
}

LevelReport CheckLevel(int number, const TextLines& text, bool& lineFeedTold) {
  LevelReport rep;
  rep.number = number;
  const std::size_t first = levelfile::FirstLineOf(number);
  // A line past the end reads as empty, so a level cut off in the middle is still checked to its
  // last row. The empty line is static because a reference to it is returned.
  auto lineAt = [&](int k) -> const Line& {  // k = 0 header, 1..16 rows
    static const Line kEmpty;
    std::size_t i = first + static_cast<std::size_t>(k);
    return i < text.Lines.size() ? text.Lines[i] : kEmpty;
  };
  auto add = [&](ProblemKind kind, int k, std::string msg) {
    // Turns k into a line number of the file counted from 1: with first = 17, row 3 gives 17 + 3 +
    // 1 = 21. A negative k means the level as a whole and is stored as 0, which FormatReport
    // leaves out.
    rep.problems.push_back({kind, k < 0 ? 0 : static_cast<int>(first) + k + 1, std::move(msg)});
  };

  // Applies when not even the header line exists. Returning here avoids a further problem for the
  // header and for each of the 16 rows.
  if (first >= text.LinesInFile) {
    add(ProblemKind::MissingLevel, -1,
        "the file ends before this level: the game finds no name, no enemy and no bricks");
    return rep;
  }

  for (int k = 0; k < kLinesPerLevel; ++k) {
    const Line& l = lineAt(k);
    // Said once for the file: every line of an LF file would say it again.
    if (l.LoneLineFeed && !lineFeedTold) {
      lineFeedTold = true;
      add(ProblemKind::LoneLineFeed, k,
          "line feed without a carriage return: the game ends lines only at CR, so lines "
          "ended by LF alone run together (save with CR LF; --lf checks an LF source)");
    }
    if (l.Length > kMaxLineLength)
      add(ProblemKind::LongLine, k,
          Cat({"is ", std::to_string(l.Length), " characters long; lines may hold at most 255"}));
  }

  const levelfile::TLevelText level = levelfile::LevelOf(text, number);
  // A header of blanks counts as missing too. Name and enemy then stay empty in the report, and
  // their own checks are skipped.
  if (::TrimBlanksView(lineAt(0).Seen()).empty()) {
    add(ProblemKind::MissingHeader, 0, "header line is empty: expected <number>,<NAME>,<enemy>");
  } else {
    rep.name = level.Name;
    rep.enemy = level.Enemy;
    if (rep.enemy != "D" && rep.enemy != "C" && rep.enemy != "T" && rep.enemy != "N")
      add(ProblemKind::BadEnemy, 0,
          "enemy " + Quoted(rep.enemy) +
              " is none of D, C, T, N (the game then keeps the previous level's enemy)");
    std::string bad;
    for (unsigned char c : rep.name)
      if (kFontAlphabet.find(static_cast<char>(c)) == std::string_view::npos) {
        if (!bad.empty()) bad += ", ";
        bad += Printable(c);
      }
    if (!bad.empty())
      add(ProblemKind::BadName, 0,
          "name " + Quoted(rep.name) + " has characters the font cannot show: " + bad +
              " (use capitals, digits, '=' and blanks)");
    if (rep.name.size() > kMaxNameLength)
      add(ProblemKind::LongName, 0,
          "name " + Quoted(rep.name) + " is " + std::to_string(rep.name.size()) +
              " characters long; the panel has room for 5");
  }

  RowMasks open{}, breakable{};
  for (int r = 1; r <= kRows; ++r) {
    const Line& line = lineAt(r);
    const std::string_view seen = line.Seen();
    const std::string_view row = level.Rows[static_cast<std::size_t>(r - 1)];
    // Trimming sees just the part of the line that Seen returns, so the characters beyond it are
    // added back. If 255 of 300 characters are seen and 250 remain after trimming, the length is
    // 250 + 45 = 295.
    const std::size_t length =
        line.Length > seen.size() ? row.size() + (line.Length - seen.size()) : row.size();
    const std::string where = "row " + std::to_string(r);
    if (length > kColumns)
      add(ProblemKind::LongRow, r,
          Cat({where, " has ", std::to_string(length),
               " characters after trimming; the game reads only the first 14"}));
    else if (length < kColumns)
      add(ProblemKind::ShortRow, r,
          Cat({where, " has ", std::to_string(length),
               " cells; 14 are needed (the game reads the missing cells as empty)"}));
    // Cells past column 14 are neither checked nor counted as bricks, in line with the message
    // above.
    const std::string_view cells = row.substr(0, kColumns);
    std::string bad;
    std::uint32_t openRow = 0, breakableRow = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const char ch = cells[c];
      const std::uint32_t bit = 1u << (c + 1);
      if (IsBreakable(ch)) {
        ++rep.bricks;
        rep.hits += levelfile::CellHits(ch);
        openRow |= bit;
        breakableRow |= bit;
      } else if (ch == '.') {
        openRow |= bit;
      } else if (ch != 'F') {
        if (!bad.empty()) bad += ", ";
        bad += Cat({"column ", std::to_string(c + 1), " ", Printable(static_cast<unsigned char>(ch))});
      }
    }
    if (!bad.empty()) add(ProblemKind::BadCell, r, Cat({where, ": no cell code at ", bad, " (use F . 1-9)"}));
    open[static_cast<std::size_t>(r - 1)] = openRow;
    breakable[static_cast<std::size_t>(r - 1)] = breakableRow;
  }

  if (rep.bricks == 0) {
    // No brick, so none walled off either.
    add(ProblemKind::NothingToBreak, -1, "has no breakable brick, so it can never be cleared");
    return rep;
  }
  const auto walled = WalledOff(open, breakable);
  if (!walled.empty()) {
    std::string cells;
    for (std::size_t i = 0; i < walled.size(); ++i) {
      // Lists eight cells at most: 11 walled-off bricks give eight pairs and "and 3 more". The
      // message still opens with the full number, and together they count as one problem.
      if (i == 8) {
        cells += " and " + std::to_string(walled.size() - 8) + " more";
        break;
      }
      if (i) cells += ", ";
      cells += '(';
      cells += std::to_string(walled[i].first);
      cells += ',';
      cells += std::to_string(walled[i].second);
      cells += ')';
    }
    add(ProblemKind::WalledOff, -1,
        std::to_string(walled.size()) +
            " brick(s) walled off by unbreakable ones, the ball can never reach them: column,row " + cells);
  }
  return rep;
}

FileReport CheckLines(const TextLines& text) {
  FileReport report;
  report.levels.reserve(kLevels);
  // Lives outside the loop so that the first level with a lone line feed reports it and later ones
  // stay silent.
  bool lineFeedTold = false;
  for (int n = 1; n <= kLevels; ++n) report.levels.push_back(CheckLevel(n, text, lineFeedTold));
  if (text.MoreAfter)
    report.notes.push_back("the file goes on after level 32; the game never reads that part");
  if (text.EndMarker)
    report.notes.push_back("a byte 26 ends the text early; the game ignores everything after it");
  return report;
}

}  // namespace

FileReport CheckLevels(std::istream& in, ReadOptions options) {
  // The limit is exactly the lines that the levels take up, so text beyond it belongs to no level
  // and leads to the note about the file going on.
  return CheckLines(ReadLines(in, static_cast<std::size_t>(kLevels) * kLinesPerLevel, options));
}

FileReport CheckLevelText(std::string_view text, ReadOptions options) {
  return CheckLines(ReadLines(text, static_cast<std::size_t>(kLevels) * kLinesPerLevel, options));
}

std::string FormatReport(const FileReport& report) {
  std::string out;
  for (const auto& level : report.levels) {
    out += "level ";
    // Pads one-digit numbers so that the columns line up: "level  7" above "level 12".
    if (level.number < 10) out += ' ';
    out += Cat({std::to_string(level.number), ": name ", Quoted(level.name), ", enemy ", Quoted(level.enemy),
                ", ", std::to_string(level.bricks), " breakable bricks, ", std::to_string(level.hits),
                " hits\n"});
    for (const auto& p : level.problems) {
      out += "  problem";
      if (p.line) out += Cat({" (line ", std::to_string(p.line), ")"});
      out += Cat({": ", p.message, "\n"});
    }
  }
  for (const auto& n : report.notes) out += Cat({"note: ", n, "\n"});
  const std::size_t count = report.ProblemCount();
  out += std::to_string(report.levels.size()) + " levels checked, " + std::to_string(count) +
         (count == 1 ? " problem\n" : " problems\n");
  return out;
}

}  // namespace levelcheck
