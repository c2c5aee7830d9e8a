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
        TParseCase{{"-h"}, false, "unknown option '-h'"},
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
    const bool inUsage = usage.find("\n  " + head + " ") != std::string::npos ||
                         usage.find("\n  " + head + "\n") != std::string::npos;
    EXPECT_TRUE(inUsage) << "not in --help";
    // The manual has a tagged paragraph of its own for each option.
    const std::string tag = o.Argument.empty() ? "\n.TP\n.B " + RoffName(o.Name) + "\n"
                                               : "\n.TP\n.BI " + RoffName(o.Name) + " \"";
    EXPECT_NE(manual.find(tag), std::string::npos) << "no .TP paragraph in the manual page";
    EXPECT_NE(readme.find("`" + o.Name), std::string::npos) << "not in the README";
  }
}

TEST(Options, HelpLinesStayWithinEightyColumns) {
  std::istringstream lines(UsageText());
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
