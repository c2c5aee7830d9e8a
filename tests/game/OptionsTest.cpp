// The command line: what each option sets, what the parser refuses, and that --help, the manual
// page and the README describe every option of the table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/Options.h"

namespace {

struct TParseCase {
  std::vector<std::string> args;
  bool ok;
  const char* error;  // the reason, when refused
};

class OptionsParse : public ::testing::TestWithParam<TParseCase> {};

TEST_P(OptionsParse, AcceptsOrRefusesWithTheReason) {
  const TParseCase& c = GetParam();
  TOptions options;
  std::string error;
  EXPECT_EQ(ParseOptions(c.args, options, error), c.ok) << error;
  if (!c.ok) {
    EXPECT_EQ(error, c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionsParse,
    ::testing::Values(
        TParseCase{{}, true, ""},
        TParseCase{{"--help"}, true, ""},
        TParseCase{{"--version", "--help"}, true, ""},
        TParseCase{{"--play", "a.rec", "--headless"}, true, ""},
        TParseCase{{"--headless", "--play=a.rec"}, true, ""},
        TParseCase{{"--nonsense"}, false, "unknown option '--nonsense'"},
        TParseCase{{"-h"}, true, ""},
        TParseCase{{"-v"}, false, "unknown option '-v'"},
        TParseCase{{"-h=1"}, false, "unknown option '-h=1'"},
        TParseCase{{"help"}, false, "unknown option 'help'"},
        TParseCase{{"--help=yes"}, false, "option '--help' takes no value"},
        TParseCase{{"--record"}, false, "option '--record' needs FILE"},
        TParseCase{{"--record="}, false, "option '--record' needs FILE"},
        TParseCase{{"--record", "a", "--play", "b"}, false, "--record, --play and --verify exclude each other"},
        TParseCase{{"--headless"}, false, "--headless goes with --play"}));

TEST(Options, ValuesLandWhereTheyBelong) {
  TOptions o;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--record=run one.rec"}, o, error)) << error;
  EXPECT_EQ(o.RecordFile, "run one.rec");
  EXPECT_TRUE(o.PlayFile.empty());
  TOptions v;
  ASSERT_TRUE(ParseOptions({"--verify", "--help"}, v, error)) << error;  // a value may look like an option
  EXPECT_EQ(v.VerifyFile, "--help");
  EXPECT_FALSE(v.Help);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// "--record" as roff writes it.
std::string RoffName(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(Options, EveryOptionIsDocumentedWhereAPlayerLooks) {
  const std::string usage = UsageText();
  const std::string manual = ReadFile(ZX_SOURCE_DIR "/docs/zolbarix.6.in");
  const std::string readme = ReadFile(ZX_SOURCE_DIR "/README.md");
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(readme.empty());
  for (const TOptionHelp& o : OptionHelp()) {
    SCOPED_TRACE(o.Name);
    EXPECT_FALSE(o.Help.empty());
    const std::string head = o.Argument.empty() ? o.Name : o.Name + " " + o.Argument;
    bool inUsage = false;
    for (const std::string& start : {std::string("\n  "), std::string("\n  -h, ")})
      inUsage = inUsage || usage.find(start + head + " ") != std::string::npos ||
                usage.find(start + head + "\n") != std::string::npos;
    EXPECT_TRUE(inUsage) << "not in --help";
    // The manual has a tagged paragraph of its own for each option.
    // The manual has a tagged paragraph of its own for each option: ".TP", then the option in
    // bold (.B, .BI or .BR) at the start of the next line.
    bool tagged = false;
    for (const char* macro : {".B ", ".BI ", ".BR "})
      for (const char* after : {"\n", " ", "\""})
        tagged = tagged || manual.find("\n.TP\n" + std::string(macro) + RoffName(o.Name) + after) != std::string::npos;
    EXPECT_TRUE(tagged) << "no .TP paragraph in the manual page";
    EXPECT_NE(readme.find("`" + o.Name), std::string::npos) << "not in the README";
  }
}

TEST(Options, HelpLinesStayWithinEightyColumns) {
  std::istringstream lines(UsageText());
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(Options, ScaleAndFullscreen) {
  struct TCase {
    std::vector<std::string> Args;
    bool Ok;
    int Scale;
    bool Fullscreen;
  } cases[] = {
      {{}, true, 1, false},
      {{"--scale", "2"}, true, 2, false},
      {{"--scale=8"}, true, 8, false},
      {{"--scale", "auto"}, true, 0, false},
      {{"--fullscreen"}, true, 1, true},
      {{"--fullscreen", "--scale", "3"}, true, 3, true},
      {{"--scale", "0"}, false, 0, false},
      {{"--scale", "9"}, false, 0, false},
      {{"--scale", "12"}, false, 0, false},
      {{"--scale", "2x"}, false, 0, false},
      {{"--scale", "Auto"}, false, 0, false},
      {{"--scale"}, false, 0, false},
      {{"--fullscreen=yes"}, false, 0, false},
  };
  for (const TCase& c : cases) {
    std::string line;
    for (const std::string& a : c.Args) line += a + " ";
    TOptions o;
    std::string error;
    ASSERT_EQ(ParseOptions(c.Args, o, error), c.Ok) << line << error;
    if (!c.Ok) {
      EXPECT_FALSE(error.empty()) << line;
      continue;
    }
    EXPECT_EQ(o.Scale, c.Scale) << line;
    EXPECT_EQ(o.Fullscreen, c.Fullscreen) << line;
  }
}

}  // namespace
