// Level checker: the game's line rules, its string helpers, each kind of
// problem, the reachability rule, and robustness on arbitrary bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "levelcheck/LevelCheck.h"

using namespace levelcheck;

namespace {

// Reads through a stream with room for 1000 lines and keeps just the text of each line, so cases
// built on it say nothing about line ends, lengths or the end marker.
std::vector<std::string> Lines(std::string_view text, bool lf = false) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> out;
    for (auto& l : ReadLines(in, 1000, {lf}).Lines) out.push_back(l.Text);
    return out;
}

// One clean level: three rows of one-hit bricks under an empty top row.
std::vector<std::string> CleanLevel() {
    std::vector<std::string> l = {"1,TEST,N"};
    // The header sits at index 0, so a row's number is also its index in the vector. Rows 2 to 4
    // hold 14 ones apiece, which makes 42 bricks and 42 hits; the counting tests below start from
    // that figure.
    for (int r = 1; r <= 16; ++r) l.push_back(r >= 2 && r <= 4 ? "11111111111111" : "..............");
    return l;
}

// The default of 32 copies of a 17-line level gives 544 lines. A mistake put into the level
// therefore shows up in every copy, and tests that want one level's findings have to pick it out
// of the report.
std::string Join(const std::vector<std::string>& lines, int levels = 32) {
    std::string s;
    for (int n = 0; n < levels; ++n)
        for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// Gathers the kinds into a set, so a mistake reported several times in level 1 counts once and the
// order of the reports does not matter. It reads levels[0] without a check, relying on a report
// having 32 levels whatever the text is, which AnyBytesGiveAReport tests.
std::set<ProblemKind> KindsOfLevel1(const std::string& text) {
    std::set<ProblemKind> kinds;
    const FileReport report = CheckLevelText(text);
    for (const auto& p : report.levels[0].problems) kinds.insert(p.kind);
    return kinds;
}

}  // namespace

TEST(LevelCheckLines, FollowTheGameLineRules) {
    struct Case {
        std::string text;
        bool lf;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"A\r\nB\r\n", false, {"A", "B"}},
        {"A\rB", false, {"A", "B"}},    // CR alone ends a line
        {"A\nB\r\n", false, {"A\nB"}},  // lone LF is an ordinary character
        {"A\nB\n", true, {"A", "B"}},   // ... unless asked to end lines there
        {"A\r\r\nB", false, {"A", "", "B"}},
        {"A\r\nB\x1A\r\nC\r\n", false, {"A", "B"}},  // byte 26 ends the text
        {"", false, {}},
        {"\r\n", false, {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text, c.lf), c.lines) << "text: " << c.text;
}

// Two of three lines are asked for, so the third must turn up as MoreAfter and not as a line. The
// first line also shows that Length counts all 2000 characters while Text stops at
// kStoredLineLength.
TEST(LevelCheckLines, StopAfterTheLinesTheGameReads) {
    std::istringstream in(std::string(2000, 'x') + "\r\nB\r\nC\r\n");
    TextLines t = ReadLines(in, 2, {});
    ASSERT_EQ(t.Lines.size(), 2u);
    EXPECT_EQ(t.Lines[0].Length, 2000u);
    EXPECT_EQ(t.Lines[0].Text.size(), kStoredLineLength);
    EXPECT_TRUE(t.MoreAfter);
}

namespace {

// A stream that hands out its text a byte at a time, as a pipe might: every line end, CR LF
// pair and byte 26 then falls on the edge of what the reader has been given.
class TrickleBuf : public std::streambuf {
public:
    explicit TrickleBuf(std::string text) : text_(std::move(text)) {}

protected:
    // The stream calls this when its get area is spent. It offers a get area of one byte and moves
    // at_ on, so the next call hands out the next byte. When a byte is still unread it is returned
    // again without moving, because underflow must not consume anything.
    int_type underflow() override {
        if (gptr() != egptr()) return traits_type::to_int_type(*gptr());
        if (at_ == text_.size()) return traits_type::eof();
        char* p = &text_[at_++];
        setg(p, p, p + 1);
        return traits_type::to_int_type(*p);
    }

private:
    // The get area points straight into this string, so it must not be changed or moved while a
    // stream reads from the buffer.
    std::string text_;
    std::size_t at_ = 0;
};

// The game's line rules read a byte at a time, the plainest way there is.
TextLines ByteByByte(const std::string& text, std::size_t maxLines, bool lf) {
    // This is the yardstick for ReadLines, so it must stay independent of it: it walks the text
    // once with two flags and shares no code with the readers under test beyond the result types.
    TextLines t;
    Line current;
    // pendingCr means a CR has just closed a line and an LF may still belong to it. open means the
    // current line has had a character since the last line end; without it "A\r\n" would give a
    // second, empty line, or a last line without an end would be lost.
    bool pendingCr = false, open = false;
    auto finish = [&](std::string_view end) {
        current.End = end;
        t.Lines.push_back(current);
        current = Line{};
        open = false;
    };
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // Byte 26 is tested before anything else, so it stops the reading even straight after a
        // CR. It counts as a marker when bytes follow it: "A\x1a" sets no marker, "\x1a\x1a" does.
        if (c == 26) {
            t.EndMarker = i + 1 < text.size();
            break;
        }
        // This has to come before the limit check, so that the LF of a CR LF pair goes with the
        // last line allowed. For "A\r\nB" and a limit of 1 the LF is taken, B then sets MoreAfter,
        // and 3 bytes are used.
        if (pendingCr) {
            pendingCr = false;
            if (c == '\n') {
                t.Lines.back().End = "\r\n";
                continue;
            }
        }
        if (t.Lines.size() >= maxLines) {
            t.MoreAfter = true;
            break;
        }
        if (c == '\r' || (c == '\n' && lf)) {
            finish(c == '\r' ? "\r" : "\n");
            pendingCr = c == '\r';
            continue;
        }
        // An LF gets this far when it neither ends lines nor follows a CR. It is flagged but still
        // stored and counted like any other character.
        if (c == '\n') current.LoneLineFeed = true;
        open = true;
        // The stored text is capped while Length goes on counting, so a line that is too long can
        // be reported with its true length.
        if (current.Text.size() < kStoredLineLength) current.Text += c;
        ++current.Length;
    }
    // The index where the loop stopped is the number of bytes used: the byte 26 or the first
    // character past the limit is not counted, and a text read to its end gives its full size.
    t.Used = i;
    if (open && t.Lines.size() < maxLines) finish("");
    t.LinesInFile = t.Lines.size();
    return t;
}

// Every fact of the lines read, the editor's (each line's end, the bytes used) among them.
std::string Describe(const TextLines& t) {
    // Folding all the facts into one string lets a single comparison cover them, and a failure
    // prints both sides. "A\r\nB" read whole becomes "2 used 4 [A|1|CRLF] [B|1|]".
    std::string s = std::to_string(t.LinesInFile) + (t.MoreAfter ? " more" : "") +
                    (t.EndMarker ? " marker" : "") + " used " + std::to_string(t.Used);
    for (const auto& l : t.Lines) {
        std::string end;
        for (char c : l.End) end += c == '\r' ? "CR" : "LF";
        s += " [" + l.Text + "|" + std::to_string(l.Length) + "|" + end + (l.LoneLineFeed ? "|LF]" : "]");
    }
    return s;
}

}  // namespace

TEST(LevelCheckLines, EveryWayOfReadingAgrees) {
    // Texts that end, break and stop in every way the rules know, then random ones of the same
    // bytes; each read with room for few lines and for all.
    std::vector<std::string> texts = {
        "",
        "\r",
        "\n",
        "\x1a",
        "\x1a\x1a",
        "A\x1a",
        "A\r\x1a",
        "A\r\x1a\n",
        "A\r\n\x1a",
        "\r\n\r\n",
        "A\r\r\nB",
        "A\n\rB\n",
        "A\r\nB\r",
        "A\r\nB\rC",
        "\n\n\r\n\n",
        "AB  \r\n  CD\nEF\r",
        std::string(1030, 'x') + "\r" + std::string(1024, 'y') + "\n\r",
        std::string(3000, '\n'),
    };
    // The seed is fixed, so the same 300 texts come up on every run and a failure can be repeated.
    std::mt19937 rng(99);
    const char alphabet[] = {'\r', '\n', 26, 'A', ' ', '1'};
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 39. The six-byte alphabet is half control bytes, so line ends and
        // byte 26 meet in many combinations even in such short texts.
        std::string t(rng() % 40, ' ');
        for (char& c : t) c = alphabet[rng() % sizeof alphabet];
        texts.push_back(t);
    }
    for (const std::string& text : texts)
        for (bool lf : {false, true})
            for (std::size_t maxLines : {0u, 1u, 2u, 3u, 544u}) {
                // The expected facts are worked out once for each text, line mode and limit, then
                // held against the three ways in: a string view, a stream over the whole text and
                // a stream that trickles. The limit of 544 is 32 levels of 17 lines.
                const std::string want = Describe(ByteByByte(text, maxLines, lf));
                const std::string shown = "text of " + std::to_string(text.size()) + " bytes, lf " +
                                          std::to_string(lf) + ", at most " + std::to_string(maxLines);
                EXPECT_EQ(Describe(ReadLines(std::string_view(text), maxLines, {lf})), want) << shown;
                std::istringstream whole(text);
                EXPECT_EQ(Describe(ReadLines(whole, maxLines, {lf})), want) << shown;
                // The buffer is used up by reading, so each comparison needs a new one, and it has
                // to be declared before the stream that points to it so that it outlives it.
                TrickleBuf trickle(text);
                std::istream bytes(&trickle);
                EXPECT_EQ(Describe(ReadLines(bytes, maxLines, {lf})), want) << shown;
            }
}

TEST(LevelCheckStrings, TrimAndFieldsAsTheGameDoes) {
    EXPECT_EQ(TrimBlanks("  A B  "), "A B");
    EXPECT_EQ(TrimBlanks("\tA "), "\tA");  // only code 32 is a blank
    EXPECT_EQ(TrimBlanks("   "), "");
    struct Case {
        std::string s;
        int n;
        std::string field;
    };
    // Field n exists when the string has at least n - 1 commas. ",A," has two, so its third field
    // is empty; "1,ONE" has one, so asking for the third gives back the whole string.
    const Case cases[] = {
        {"1,START,N", 1, "1"},     {"1,START,N", 2, "START"}, {"1,START,N", 3, "N"}, {"1,START,N,x", 3, "N"},
        {"NOCOMMA", 2, "NOCOMMA"}, {"1,ONE", 3, "1,ONE"},     {"1,,N", 2, ""},       {",A,", 3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FieldOf(c.s, ',', c.n), c.field) << c.s << " field " << c.n;
}

TEST(LevelCheckProblems, EachMistakeIsNamed) {
    struct Case {
        const char* what;
        int line;  // 0 = header, 1..16 = row
        std::string replacement;
        ProblemKind kind;
    };
    // "1,TEST" has no third field, so the whole header comes back as the enemy, which is why one
    // missing comma is reported as a bad enemy.
    const Case cases[] = {
        {"letter in a row", 3, "1111x111111111", ProblemKind::BadCell},
        {"tab in a row", 3, "\t1111111111111", ProblemKind::BadCell},
        {"15 cells", 2, "111111111111111", ProblemKind::LongRow},
        {"13 cells", 16, ".............", ProblemKind::ShortRow},
        {"empty header", 0, "   ", ProblemKind::MissingHeader},
        {"lower-case enemy", 0, "1,TEST,d", ProblemKind::BadEnemy},
        {"header with one comma", 0, "1,TEST", ProblemKind::BadEnemy},
        {"lower-case name", 0, "1,Test,N", ProblemKind::BadName},
        {"name with a dash", 0, "1,A-B,N", ProblemKind::BadName},
        {"six-letter name", 0, "1,SIXSIX,N", ProblemKind::LongName},
        {"line of 300", 5, std::string(300, '.'), ProblemKind::LongLine},
        {"lone LF", 5, "..............\n", ProblemKind::LoneLineFeed},
    };
    for (const auto& c : cases) {
        auto level = CleanLevel();
        level[static_cast<std::size_t>(c.line)] = c.replacement;
        // Only the expected kind has to be present, since one bad line may break several rules.
        // The clean level after the loop shows that the kinds come from the replacement and not
        // from the base level.
        EXPECT_TRUE(KindsOfLevel1(Join(level)).count(c.kind)) << c.what;
    }
    EXPECT_TRUE(KindsOfLevel1(Join(CleanLevel())).empty());
}

TEST(LevelCheckProblems, LevelWithNothingToBreak) {
    auto level = CleanLevel();
    // F cells cannot be broken and the rest of the grid is empty. Comparing whole sets also shows
    // that such rows raise no other kind of problem.
    for (int r = 2; r <= 4; ++r) level[static_cast<std::size_t>(r)] = "FFFFFF........";
    EXPECT_EQ(KindsOfLevel1(Join(level)), std::set{ProblemKind::NothingToBreak});
}

TEST(LevelCheckProblems, CountsBricksAndHits) {
    auto level = CleanLevel();
    // A digit is one brick that takes that many hits, so 9 and 2 add two bricks and 11 hits to the
    // 42 of the clean level.
    level[6] = "9.2...........";
    auto report = CheckLevelText(Join(level));
    EXPECT_EQ(report.levels[0].name, "TEST");
    EXPECT_EQ(report.levels[0].enemy, "N");
    EXPECT_EQ(report.levels[0].bricks, 42 + 2);
    EXPECT_EQ(report.levels[0].hits, 42 + 11);
}

TEST(LevelCheckProblems, MissingLevelsAndExtraText) {
    auto report = CheckLevelText(Join(CleanLevel(), 3));
    EXPECT_EQ(report.levels.size(), 32u);
    EXPECT_TRUE(report.levels[2].problems.empty());
    // With three levels given, levels 4 to 32 are missing at one problem apiece, which makes the
    // 29 expected below.
    ASSERT_EQ(report.levels[3].problems.size(), 1u);
    EXPECT_EQ(report.levels[3].problems[0].kind, ProblemKind::MissingLevel);
    EXPECT_EQ(report.ProblemCount(), 29u);

    // Text after the last level earns a note and not a problem, so it does not raise ProblemCount.
    auto longer = CheckLevelText(Join(CleanLevel(), 33));
    EXPECT_EQ(longer.ProblemCount(), 0u);
    EXPECT_EQ(longer.notes.size(), 1u);  // the 33rd level is never read
}

TEST(LevelCheckProblems, OnlyTheFirst255CharactersOfALineCountAsTheGameReadsThem) {
    // Whatever lies past character 255 the game never sees: an enemy there is missing, and
    // blanks that fill the first 255 leave the row empty.
    auto level = CleanLevel();
    // "1," and 253 letters fill exactly 255 characters, so the second comma and the D fall just
    // outside. What is left has one comma: the name is the 253 letters, and the enemy falls back
    // to the whole 255.
    level[0] = "1," + std::string(253, 'A') + ",D";
    // The 260 blanks push the ones of row 3 past the limit, so 14 of the 42 bricks vanish and 28
    // remain.
    level[3] = std::string(260, ' ') + "11111111111111";
    const FileReport report = CheckLevelText(Join(level));
    const LevelReport& first = report.levels[0];
    EXPECT_EQ(first.enemy, level[0].substr(0, 255)) << "no third field: the game's rule gives the whole line";
    EXPECT_EQ(first.name, std::string(253, 'A'));
    EXPECT_EQ(first.bricks, 28);
}

TEST(LevelCheckProblems, AnLfFileIsToldOfInOneShortLine) {
    std::string text;
    // These are the 544 lines of a full file, but LF is not a line end by default, so the checker
    // sees them joined into one very long line.
    for (int i = 0; i < 32 * 17; ++i)
        text += (i % 17 == 0 ? "1,TEST,N" : "11111111111111") + std::string("\n");
    const std::string out = FormatReport(CheckLevelText(text));
    std::size_t told = 0, longest = 0, start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        longest = std::max(longest, end - start);
        // The search for the phrase starts at this line but could run on into later ones;
        // comparing with end keeps the match inside the line being looked at.
        told += out.compare(start, 9, "  problem") == 0 &&
                out.find("line feed without a carriage return", start) < end;
    }
    EXPECT_EQ(told, 1u);
    EXPECT_LE(longest, 200u) << "no line prints the joined text";
}

TEST(LevelCheckReach, BricksBehindUnbreakableWalls) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;  // rows given from row 1, the rest empty
        std::vector<std::pair<int, int>> walledOff;
    };
    const std::string e = "..............";
    // Walled-off cells are given as column, then row, both counted from 1: the ones in
    // ".....F11F....." on row 8 are {7, 8} and {8, 8}. They are compared as a vector, so the order
    // of the result matters too, with upper rows first and columns from left to right.
    const Case cases[] = {
        {"boxed in",
         {e, e, e, e, e, e, ".....FFFF.....", ".....F11F.....", ".....FFFF....."},
         {{7, 8}, {8, 8}}},
        {"box with a door", {e, e, e, e, e, e, ".....FF.F.....", ".....F11F.....", ".....FFFF....."}, {}},
        {"a diagonal gap is no way in", {e, "F.FFFFFFFFFFFF", ".F1FFFFFFFFFFF", "FFFFFFFFFFFFFF"}, {{3, 3}}},
        {"sealed between full rows",
         {"FFFFFFFFFFFFFF", "..11..........", "FFFFFFFFFFFFFF"},
         {{3, 2}, {4, 2}}},
        {"above a full row the gap over the grid leads nowhere",
         {"1.............", "1.............", "FFFFFFFFFFFFFF"},
         {{1, 1}, {1, 2}}},
        {"the gap over the grid joins row 1 once the ball gets there",
         {"1FFFFFFFFFFFF.", "FFFFFFFFFFFFF."},
         {}},
        {"bricks are a way through",
         {e, "FFFFF111FFFFFF", "FFFFF1F1FFFFFF", "FFFFF1F1FFFFFF", "FFFFFFF2FFFFFF"},
         {}},
        {"side walls are no way in", {"FFFFFFFFFFFFFF", "1FFFFFFFFFFFFF", "FFFFFFFFFFFFFF"}, {{1, 2}}},
    };
    for (const auto& c : cases) {
        // Every case starts from an empty grid and overwrites the top rows, so a case must not
        // list more than kRows rows.
        Grid g(kRows, e);
        std::copy(c.rows.begin(), c.rows.end(), g.begin());
        EXPECT_EQ(WalledOffCells(g), c.walledOff) << c.what;
    }
}

TEST(LevelCheckRobust, AnyBytesGiveAReport) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 50; ++round) {
        // Lengths run from 0 to 19999 and all byte values occur, so line ends and byte 26 fall
        // anywhere. Whatever comes in, the report must still have its 32 levels.
        std::string bytes(static_cast<std::size_t>(rng() % 20000), '\0');
        for (auto& b : bytes) b = static_cast<char>(rng() % 256);
        auto report = CheckLevelText(bytes);
        EXPECT_EQ(report.levels.size(), 32u);
        EXPECT_FALSE(FormatReport(report).empty());
    }
    std::string huge(3 << 20, 'F');  // one line of 3 MiB
    auto report = CheckLevelText(huge);
    EXPECT_GT(report.ProblemCount(), 0u);
}

TEST(ShippedLevels, AreCleanVariedAndUseEveryCode) {
    std::ifstream in(std::string(ZX_ASSETS_DIR) + "/levels.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::istringstream again(text);
    // With true a lone LF ends a line as well, so the source file may be kept with either kind of
    // line end.
    auto report = CheckLevels(again, {true});
    EXPECT_EQ(report.ProblemCount(), 0u) << FormatReport(report);
    EXPECT_TRUE(report.notes.empty());
    std::set<std::string> enemies, names;
    for (const auto& l : report.levels) {
        enemies.insert(l.enemy);
        names.insert(l.name);
    }
    EXPECT_EQ(enemies, (std::set<std::string>{"C", "D", "N", "T"}));
    // The set drops duplicates, so a size of 32 means that no two levels share a name.
    EXPECT_EQ(names.size(), 32u);
    for (char code : std::string("F.123456789"))
        EXPECT_NE(text.find(code), std::string::npos) << "code " << code << " is never used";
    // the later half asks for more hits than the first
    int early = 0, late = 0;
    for (int n = 0; n < 16; ++n) {
        early += report.levels[static_cast<std::size_t>(n)].hits;
        late += report.levels[static_cast<std::size_t>(n + 16)].hits;
    }
    // The hits of levels 17 to 32 together must be more than twice those of levels 1 to 16; single
    // levels may go up or down.
    EXPECT_GT(late, 2 * early);
}
