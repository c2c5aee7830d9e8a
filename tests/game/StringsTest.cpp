// The game's own string helpers: TrimBlanks and FieldOf, shared by the level loader and the
// settings parser; and the one writer of JSON strings, in the form of the server's answers and in
// that of --inspect.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "formats/Json.h"
#include "formats/Strings.h"

namespace {

struct TrimCase {
  std::string In, Out;
};

class StringsTrimBlanks : public ::testing::TestWithParam<TrimCase> {};

TEST_P(StringsTrimBlanks, RemovesOnlyBlanksAtBothEnds) {
  EXPECT_EQ(TrimBlanks(GetParam().In), GetParam().Out);
}

INSTANTIATE_TEST_SUITE_P(Table, StringsTrimBlanks,
                         ::testing::Values(TrimCase{"", ""}, TrimCase{" ", ""}, TrimCase{"      ", ""},
                                           TrimCase{"abc", "abc"}, TrimCase{"  abc", "abc"},
                                           TrimCase{"abc   ", "abc"}, TrimCase{"  a b  c  ", "a b  c"},
                                           // Only code 32 is a blank: tabs and other control
                                           // characters stay, and so do blanks behind them.
                                           TrimCase{"\tabc\t", "\tabc\t"},
                                           TrimCase{" \t abc \r ", "\t abc \r"},
                                           TrimCase{std::string("\0 x", 3), std::string("\0 x", 3)},
                                           TrimCase{"\xA0x\xA0", "\xA0x\xA0"}),
                         [](const auto& info) { return zxtest::CaseName(info.param.In); });

struct FieldCase {
  std::string S;
  std::string Delimiter;
  int N;
  std::string Out;
};

class StringsFieldOf : public ::testing::TestWithParam<FieldCase> {};

TEST_P(StringsFieldOf, GivesTheNthField) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(FieldOf(c.S, c.Delimiter, static_cast<uint8_t>(c.N)), c.Out)
      << "FieldOf(\"" << c.S << "\", \"" << c.Delimiter << "\", " << c.N << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Table, StringsFieldOf,
    ::testing::Values(
        // A level header.
        FieldCase{"1,START,N", ",", 1, "1"}, FieldCase{"1,START,N", ",", 2, "START"},
        FieldCase{"1,START,N", ",", 3, "N"},
        // Field n of a string with exactly n - 1 delimiters runs to the end.
        FieldCase{"a,b,c,d", ",", 4, "d"}, FieldCase{"a,b,c,d", ",", 3, "c"},
        // Fewer than n - 1 delimiters: the whole string.
        FieldCase{"a,b", ",", 3, "a,b"}, FieldCase{"a,b", ",", 200, "a,b"},
        FieldCase{"NOCOMMA", ",", 2, "NOCOMMA"}, FieldCase{"NOCOMMA", ",", 3, "NOCOMMA"},
        FieldCase{"x,D", ",", 3, "x,D"}, FieldCase{"", ",", 1, ""}, FieldCase{"", ",", 2, ""},
        // Empty fields.
        FieldCase{",b", ",", 1, ""}, FieldCase{"a,", ",", 2, ""}, FieldCase{"a,,c", ",", 2, ""},
        FieldCase{",,", ",", 3, ""}, FieldCase{",", ",", 1, ""}, FieldCase{",", ",", 2, ""},
        // Blanks are kept; trimming is the caller's business.
        FieldCase{" a , b ", ",", 2, " b "}, FieldCase{"lives 3", " ", 2, "3"},
        FieldCase{"level_file_name  x.dat", " ", 3, "x.dat"}, FieldCase{"level_file_name  x.dat", " ", 2, ""},
        // Field 0 matches no count: the whole string.
        FieldCase{"a,b,c", ",", 0, "a,b,c"}),
    [](const auto& info) {
      return zxtest::CaseName(info.param.S) + zxtest::CaseName("_field", info.param.N);
    });

TEST(StringsFieldOfLimits, CountsFieldsUpToTheByteLimit) {
  // 254 delimiters: field 255 is the text after the last one.
  std::string s;
  for (int i = 1; i <= 254; ++i) s += ",";
  EXPECT_EQ(FieldOf(s + "z", ",", 255), "z");
  EXPECT_EQ(FieldOf(s + "z", ",", 254), "");
}

struct JsonStringCase {
  std::string Name, In, Page, Controls;  // the text, and JsonString's literal in each form
};

class StringsJsonString : public ::testing::TestWithParam<JsonStringCase> {};

TEST_P(StringsJsonString, EscapesAsItsFormSaysAndReplacesBadUtf8) {
  EXPECT_EQ(json::JsonString(GetParam().In), GetParam().Page);
  EXPECT_EQ(json::JsonString(GetParam().In, json::TEscapes::Page), GetParam().Page);
  EXPECT_EQ(json::JsonString(GetParam().In, json::TEscapes::Controls), GetParam().Controls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StringsJsonString,
    ::testing::Values(
        JsonStringCase{"empty", "", R"("")", R"("")"},
        JsonStringCase{"quote_and_backslash", "a\"b\\c", R"("a\"b\\c")", R"("a\"b\\c")"},
        // The page's form writes the line ends and the tab short; --inspect's every control
        // character alike.
        JsonStringCase{"controls", "\n\r\t\x01\x1f\x7f", R"("\n\r\t\u0001\u001f\u007f")",
                       R"("\u000a\u000d\u0009\u0001\u001f\u007f")"},
        JsonStringCase{"nul", std::string("x\0y", 3), R"("x\u0000y")", R"("x\u0000y")"},
        JsonStringCase{"markup", "<script>&", R"("\u003cscript\u003e\u0026")", R"("<script>&")"},
        JsonStringCase{"utf8_kept", "p\xc3\xa9ld\xe2\x82\xac\xf0\x9f\x98\x80",
                       "\"p\xc3\xa9ld\xe2\x82\xac\xf0\x9f\x98\x80\"",
                       "\"p\xc3\xa9ld\xe2\x82\xac\xf0\x9f\x98\x80\""},
        // Each byte of what is not UTF-8 is one U+FFFD: a stray byte, a sequence cut short, an
        // overlong form, a surrogate, a code point past U+10FFFF.
        JsonStringCase{"stray_and_cut", "\xff\xc3", R"("\ufffd\ufffd")", R"("\ufffd\ufffd")"},
        JsonStringCase{"cut_before_ascii",
                       "\xe2\x82"
                       "A",
                       R"("\ufffd\ufffdA")", R"("\ufffd\ufffdA")"},
        JsonStringCase{"overlong", "\xc0\xaf\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd\ufffd\ufffd")",
                       R"("\ufffd\ufffd\ufffd\ufffd\ufffd")"},
        JsonStringCase{"surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")", R"("\ufffd\ufffd\ufffd")"},
        JsonStringCase{"past_10ffff", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")",
                       R"("\ufffd\ufffd\ufffd\ufffd")"}),
    [](const ::testing::TestParamInfo<JsonStringCase>& info) { return info.param.Name; });

}  // namespace
