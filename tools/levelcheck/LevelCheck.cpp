/*
 * Checks the text of the game's 32 levels and reports what the game would misread or the player
 * could not finish. CheckLevels has ReadLines split the bytes by the game's line rules, then
 * passes the lines to CheckLevel once per level, which tests the header and the rows and builds
 * the grid for WalledOffCells. Faults in the content become problems of their level; remarks on
 * the file as a whole become notes, which do not count as problems. FormatReport turns the result
 * into text.
 */
#include "LevelCheck.h"

#include "data/Strings.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace levelcheck {
namespace {

// Names one byte for a message, so that blanks and control bytes can be seen: 7 becomes byte 0x07.
// The parameter is unsigned because c >> 4 indexes the digit table, and a negative char would
// point outside it.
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
    constexpr std::size_t kShown = 24;
    const bool cut = s.size() > kShown;
    // Cut before escaping, so the limit counts characters of the source; the output can be longer,
    // as an escaped byte takes four.
    if (cut) s = s.substr(0, kShown);
    std::string out = "\"";
    for (unsigned char c : s) {
        // Quotes and backslashes are escaped too, so the closing quote and the \x sequences cannot
        // be mistaken for text.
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

// A zero is no brick and no cell code at all, so CheckLevel reports it as a bad cell.
bool IsBreakable(char c) { return c >= '1' && c <= '9'; }
bool IsCellCode(char c) { return c == 'F' || c == '.' || IsBreakable(c); }
// Bricks count as open because the ball can break its way through them. F, unknown characters and
// missing cells block it.
bool IsOpen(char c) { return c == '.' || IsBreakable(c); }

}  // namespace

std::size_t FileReport::ProblemCount() const {
    std::size_t n = 0;
    for (const auto& level : levels) n += level.problems.size();
    return n;
}

// Reads until the end of the input, a byte 26, or the first byte after maxLines lines. Lines end
// at CR or CR LF, and at LF alone only when the options say so.
TextLines ReadLines(std::istream& in, std::size_t maxLines, ReadOptions options) {
    TextLines result;
    std::streambuf* buf = in.rdbuf();
    Line current;
    bool pendingCr = false;   // the previous byte ended a line at CR
    bool lineOpen = false;    // bytes of an unfinished line were read
    auto finishLine = [&] {
        result.lines.push_back(std::move(current));
        // A fresh Line resets the length and the line feed mark, which the move alone need not do.
        current = Line{};
        lineOpen = false;
    };
    if (buf == nullptr) return result;
    while (true) {
        int ci = buf->sbumpc();
        if (ci == std::char_traits<char>::eof()) break;
        auto c = static_cast<unsigned char>(ci);
        if (c == 26) {
            // Only peeks at the next byte. A 26 that is the very last byte cuts nothing off and is
            // not noted.
            if (buf->sgetc() != std::char_traits<char>::eof()) result.endMarker = true;
            break;
        }
        // Must come before the line limit: otherwise the LF that completes the last allowed CR LF
        // would be taken for text after it.
        if (pendingCr) {
            pendingCr = false;
            if (c == '\n') continue;  // CR LF is one line end
        }
        // Tested with a further byte in hand, so a file that ends exactly at the limit does not
        // set moreAfter.
        if (result.lines.size() >= maxLines) {
            result.moreAfter = true;
            break;
        }
        if (c == '\r') {
            finishLine();
            pendingCr = true;
            continue;
        }
        if (c == '\n') {
            if (options.lfEndsLine) {
                finishLine();
                continue;
            }
            // The line feed stays in the line as an ordinary character, and the mark lets
            // CheckLevel explain why the lines ran together.
            current.loneLineFeed = true;
        }
        lineOpen = true;
        // Storage stops at a limit but length goes on counting, so a huge line costs little memory
        // and is still reported with its true length.
        if (current.text.size() < kStoredLineLength) current.text += static_cast<char>(c);
        ++current.length;
    }
    // A last line without a line end counts as well, while a final CR opens no empty line after
    // it.
    if (lineOpen && result.lines.size() < maxLines) finishLine();
    result.linesInFile = result.lines.size();
    return result;
}

// The game's own string helpers, so that the checker reads a header exactly as the game does.
std::string TrimBlanks(std::string_view s) { return ::TrimBlanks(std::string(s)); }

// Fields count from 1: in number,NAME,enemy the name is field 2. The leading :: selects the game's
// helper; without it TrimBlanks above would call itself. n must fit in a byte.
std::string FieldOf(std::string_view s, char delimiter, int n) {
    return ::FieldOf(std::string(s), std::string(1, delimiter), static_cast<uint8_t>(n));
}

// Flood fill from below the grid; returns the (column, row) of each brick it did not reach. The
// grid must have kRows rows, though a row may be short or empty.
std::vector<std::pair<int, int>> WalledOffCells(const Grid& grid) {
    auto cell = [&](int c, int r) -> char {
        const std::string& row = grid[static_cast<std::size_t>(r - 1)];
        // A cell missing from a short row reads as a zero character, which is not open and so
        // stops the fill.
        return static_cast<std::size_t>(c) <= row.size() ? row[static_cast<std::size_t>(c - 1)] : '\0';
    };
    // Indexed row first and one larger each way, so that the numbering from 1 can be used
    // directly.
    std::array<std::array<bool, kColumns + 1>, kRows + 1> seen{};
    std::vector<std::pair<int, int>> stack;
    // The ball enters the grid from the open field below row 16. The gap between the top wall
    // and row 1 is open field too, but the ball gets there only through the grid: once any
    // cell of row 1 is reached, the whole of row 1 is reachable across the gap.
    auto visit = [&](int c, int r) {
        if (seen[r][c] || !IsOpen(cell(c, r))) return;
        // Marked when pushed and not when popped, so a cell enters the stack at most once.
        seen[r][c] = true;
        stack.emplace_back(c, r);
    };
    for (int c = 1; c <= kColumns; ++c) visit(c, kRows);
    bool gapReached = false;
    while (!stack.empty()) {
        auto [c, r] = stack.back();
        stack.pop_back();
        if (r == 1 && !gapReached) {
            gapReached = true;
            for (int gc = 1; gc <= kColumns; ++gc) visit(gc, 1);
        }
        // Only the four sides connect: two F cells touching at a corner leave no way through
        // between them.
        const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            int nc = c + dc[k], nr = r + dr[k];
            if (nc < 1 || nc > kColumns || nr < 1 || nr > kRows) continue;
            visit(nc, nr);
        }
    }
    std::vector<std::pair<int, int>> out;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            if (IsBreakable(cell(c, r)) && !seen[r][c]) out.emplace_back(c, r);
    return out;
}

namespace {

// The part of a line the game sees: its first 255 characters.
std::string Seen(const Line& l) { return l.text.substr(0, std::min(l.text.size(), kMaxLineLength)); }

// Checks one level, numbered from 1. lineFeedTold is shared by the calls for one file and must
// start out false.
LevelReport CheckLevel(int number, const std::vector<Line>& lines, std::size_t linesInFile, bool& lineFeedTold) {
    LevelReport rep;
    rep.number = number;
    // With a header and 16 rows to a level, level 1 starts at index 0 and level 3 at index 34.
    const std::size_t first = static_cast<std::size_t>(number - 1) * kLinesPerLevel;
    // Past the end of the file this gives an empty line, so a level cut off halfway is reported
    // row by row. The empty line is static because a reference to it is returned.
    auto lineAt = [&](int k) -> const Line& {  // k = 0 header, 1..16 rows
        static const Line kEmpty;
        std::size_t i = first + static_cast<std::size_t>(k);
        return i < lines.size() ? lines[i] : kEmpty;
    };
    auto add = [&](ProblemKind kind, int k, std::string msg) {
        rep.problems.push_back({kind, k < 0 ? 0 : static_cast<int>(first) + k + 1, std::move(msg)});
    };

    // One message stands for the whole level; going on would add one for the header and for every
    // row.
    if (first >= linesInFile) {
        add(ProblemKind::MissingLevel, -1,
            "the file ends before this level: the game finds no name, no enemy and no bricks");
        return rep;
    }

    for (int k = 0; k < kLinesPerLevel; ++k) {
        const Line& l = lineAt(k);
        // Said once for the file: every line of an LF file would say it again.
        if (l.loneLineFeed && !lineFeedTold) {
            lineFeedTold = true;
            add(ProblemKind::LoneLineFeed, k,
                "line feed without a carriage return: the game ends lines only at CR, so lines "
                "ended by LF alone run together (save with CR LF; --lf checks an LF source)");
        }
        if (l.length > kMaxLineLength)
            add(ProblemKind::LongLine, k,
                "is " + std::to_string(l.length) + " characters long; lines may hold at most 255");
    }

    const std::string header = Seen(lineAt(0));
    if (TrimBlanks(header).empty()) {
        add(ProblemKind::MissingHeader, 0, "header line is empty: expected <number>,<NAME>,<enemy>");
    } else {
        rep.name = TrimBlanks(FieldOf(header, ',', 2));
        rep.enemy = TrimBlanks(FieldOf(header, ',', 3));
        // The comparison is exact after trimming: a blank around the D does no harm, but a small d
        // is reported.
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

    Grid grid;
    for (int r = 1; r <= kRows; ++r) {
        const std::string seen = Seen(lineAt(r));
        std::string row = TrimBlanks(seen);
        // Trimming sees 255 characters at most, so the unseen rest is added back. A line of 300
        // whose visible part trims to 14 counts as 14 + 45 = 59.
        const std::size_t length = lineAt(r).length > seen.size()
                                       ? row.size() + (lineAt(r).length - seen.size())
                                       : row.size();
        const std::string where = "row " + std::to_string(r);
        if (length > kColumns)
            add(ProblemKind::LongRow, r,
                where + " has " + std::to_string(length) +
                    " characters after trimming; the game reads only the first 14");
        else if (length < kColumns)
            add(ProblemKind::ShortRow, r,
                where + " has " + std::to_string(length) +
                    " cells; 14 are needed (the game leaves the missing cells undefined)");
        std::string cells = row.substr(0, std::min<std::size_t>(row.size(), kColumns));
        std::string bad;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (IsCellCode(cells[c])) continue;
            if (!bad.empty()) bad += ", ";
            // Columns count from 1 after trimming, so an indented row is numbered from its first
            // cell.
            bad += "column " + std::to_string(c + 1) + " " + Printable(static_cast<unsigned char>(cells[c]));
        }
        if (!bad.empty())
            add(ProblemKind::BadCell, r, where + ": no cell code at " + bad + " (use F . 1-9)");
        for (char ch : cells)
            if (IsBreakable(ch)) {
                ++rep.bricks;
                // The digit is the number of hits the brick takes: F.12 adds two bricks and three
                // hits.
                rep.hits += ch - '0';
            }
        // Added even when short or empty, so that the grid has the full number of rows that
        // WalledOffCells indexes.
        grid.push_back(cells);
    }

    if (rep.bricks == 0)
        add(ProblemKind::NothingToBreak, -1, "has no breakable brick, so it can never be cleared");
    auto walled = WalledOffCells(grid);
    if (!walled.empty()) {
        std::string cells;
        for (std::size_t i = 0; i < walled.size(); ++i) {
            // Lists eight cells at most: with eleven the text ends in and 3 more.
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
                " brick(s) walled off by unbreakable ones, the ball can never reach them: column,row " +
                cells);
    }
    return rep;
}

}  // namespace

FileReport CheckLevels(std::istream& in, ReadOptions options) {
    FileReport report;
    // Reading stops after the last line the game uses; anything beyond only sets moreAfter.
    TextLines text = ReadLines(in, static_cast<std::size_t>(kLevels) * kLinesPerLevel, options);
    bool lineFeedTold = false;
    for (int n = 1; n <= kLevels; ++n)
        report.levels.push_back(CheckLevel(n, text.lines, text.linesInFile, lineFeedTold));
    if (text.moreAfter)
        report.notes.push_back("the file goes on after level 32; the game never reads that part");
    if (text.endMarker)
        report.notes.push_back("a byte 26 ends the text early; the game ignores everything after it");
    return report;
}

FileReport CheckLevelText(std::string_view text, ReadOptions options) {
    // The braces matter: with parentheses this line would declare a function.
    std::istringstream in{std::string(text)};
    return CheckLevels(in, options);
}

std::string FormatReport(const FileReport& report) {
    std::ostringstream out;
    for (const auto& level : report.levels) {
        // The extra blank before a single digit keeps the level numbers aligned.
        out << "level " << (level.number < 10 ? " " : "") << level.number << ": name "
            << Quoted(level.name) << ", enemy " << Quoted(level.enemy) << ", " << level.bricks
            << " breakable bricks, " << level.hits << " hits\n";
        for (const auto& p : level.problems) {
            out << "  problem";
            if (p.line) out << " (line " << p.line << ")";
            out << ": " << p.message << "\n";
        }
    }
    for (const auto& n : report.notes) out << "note: " << n << "\n";
    const std::size_t count = report.ProblemCount();
    out << report.levels.size() << " levels checked, " << count << (count == 1 ? " problem" : " problems")
        << "\n";
    return out.str();
}

}  // namespace levelcheck
