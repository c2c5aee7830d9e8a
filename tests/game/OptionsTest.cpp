// The command line: what each option sets, what the parser refuses, and that --help, the manual
// page and the README describe every option of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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
    ::testing::Values(TParseCase{{}, true, ""}, TParseCase{{"--help"}, true, ""},
                      TParseCase{{"--version", "--help"}, true, ""},
                      TParseCase{{"--play", "a.rec", "--headless"}, true, ""},
                      TParseCase{{"--headless", "--play=a.rec"}, true, ""},
                      TParseCase{{"--nonsense"}, false, "unknown option '--nonsense'"},
                      TParseCase{{"-h"}, true, ""}, TParseCase{{"-v"}, false, "unknown option '-v'"},
                      TParseCase{{"-h=1"}, false, "unknown option '-h=1'"},
                      TParseCase{{"help"}, false, "unknown option 'help'"},
                      TParseCase{{"--help=yes"}, false, "option '--help' takes no value"},
                      TParseCase{{"--record"}, false, "option '--record' needs FILE"},
                      TParseCase{{"--record="}, false, "option '--record' needs FILE"},
                      TParseCase{{"--record", "a", "--play", "b"},
                                 false,
                                 "--record, --play, --verify and --inspect exclude each other"},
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

// --name and --server are checked as the score server and --submit check them: a bad one is a
// bad command line, naming the option and the rule, and leaves nothing set.
TEST(Options, NameAndServerFollowTheServersRules) {
  const std::string nameRule =
      "option '--name' takes 1 to 16 printable ASCII characters (space to ~), no blank at the start "
      "or end: ";
  const std::string serverRule =
      "option '--server' takes an address beginning http:// or https://, with no "
      "blank in it, not '";
  struct TCase {
    std::vector<std::string> args;
    std::string name, server;  // what lands, when taken
    std::string error;         // the reason, when refused
  };
  const TCase cases[] = {
      {{"--name", "Ann Lee_2!"}, "Ann Lee_2!", "", ""},
      {{"--name=~ 0123456789abc"}, "~ 0123456789abc", "", ""},
      {{"--name", "0123456789abcdef"}, "0123456789abcdef", "", ""},
      {{"--name", "0123456789abcdefg"}, "", "", nameRule + "the name is longer than 16 characters"},
      {{"--name", " Ann"}, "", "", nameRule + "the name begins or ends with a space"},
      {{"--name=Ann "}, "", "", nameRule + "the name begins or ends with a space"},
      {{"--name", "Ann\tLee"},
       "",
       "",
       nameRule + "the name holds a character outside printable ASCII (space to ~)"},
      {{"--name", "Zo\xC3\xA9"},
       "",
       "",
       nameRule + "the name holds a character outside printable ASCII (space to ~)"},
      {{"--name", "\x1B[2J"},
       "",
       "",
       nameRule + "the name holds a character outside printable ASCII (space to ~)"},
      {{"--name="}, "", "", "option '--name' needs NAME"},
      {{"--server", "http://127.0.0.1:8080"}, "", "http://127.0.0.1:8080", ""},
      {{"--server=https://scores.example/"}, "", "https://scores.example/", ""},
      {{"--server", "scores.example"}, "", "", serverRule + "scores.example'"},
      {{"--server", "ftp://scores.example"}, "", "", serverRule + "ftp://scores.example'"},
      {{"--server", "http://scores example"}, "", "", serverRule + "http://scores example'"},
      {{"--server", " http://scores.example"}, "", "", serverRule + " http://scores.example'"},
      // A bad one refuses the whole line, wherever it stands.
      {{"--name", "Ann", "--server", "scores", "--keep-runs"}, "", "", serverRule + "scores'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    TOptions o;
    std::string error;
    const bool ok = ParseOptions(c.args, o, error);
    EXPECT_EQ(ok, c.error.empty()) << error;
    EXPECT_EQ(error, c.error);
    if (ok) {
      EXPECT_EQ(o.Name, c.name);
      EXPECT_EQ(o.Server, c.server);
    }
  }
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
    // The manual has a tagged paragraph of its own for each option: ".TP", then the option in
    // bold (.B, .BI or .BR) at the start of the next line.
    bool tagged = false;
    for (const char* macro : {".B ", ".BI ", ".BR "})
      for (const char* after : {"\n", " ", "\""})
        tagged = tagged ||
                 manual.find("\n.TP\n" + std::string(macro) + RoffName(o.Name) + after) != std::string::npos;
    EXPECT_TRUE(tagged) << "no .TP paragraph in the manual page";
    EXPECT_NE(readme.find("`" + o.Name), std::string::npos) << "not in the README";
  }
}

// A line of a document and its number, counted from 1.
struct TDocLine {
  size_t Number;
  std::string Text;
};

// The lines from the first that starts with `from` up to the next that starts with `to`.
std::vector<TDocLine> Section(const std::string& text, const std::string& from, const std::string& to) {
  std::vector<TDocLine> lines;
  std::istringstream in(text);
  bool inside = false;
  size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (inside && line.rfind(to, 0) == 0) break;
    if (line.rfind(from, 0) == 0) inside = true;
    if (inside) lines.push_back({number, line});
  }
  return lines;
}

// What a document lists against what the option table gives: one line for each difference,
// naming the document's line and what the table expects there; "" when they agree. The two
// lists are lined up on their longest common run, so one option missing or added is named
// alone, not every line after it.
std::string Differences(const std::string& file, const std::vector<TDocLine>& listed,
                        const std::vector<std::string>& expected) {
  const size_t n = listed.size(), m = expected.size();
  // common[i][j]: the longest common run of listed[i..] and expected[j..].
  std::vector<std::vector<size_t>> common(n + 1, std::vector<size_t>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      common[i][j] = listed[i].Text == expected[j] ? common[i + 1][j + 1] + 1
                                                   : std::max(common[i + 1][j], common[i][j + 1]);
  std::string out;
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && listed[i].Text == expected[j]) {
      ++i, ++j;
    } else if (i < n && j < m && common[i + 1][j + 1] == common[i][j]) {
      out += file + " line " + std::to_string(listed[i].Number) + ": " + listed[i].Text +
             "\n  the option table gives: " + expected[j] + "\n";
      ++i, ++j;
    } else if (j < m && (i == n || common[i][j + 1] == common[i][j])) {
      const std::string where = i < n ? "before line " + std::to_string(listed[i].Number)
                                : n   ? "after line " + std::to_string(listed[n - 1].Number)
                                      : "";
      out += file + ": missing " + where + ": " + expected[j] + "\n";
      ++j;
    } else {
      out += file + " line " + std::to_string(listed[i].Number) + ": " + listed[i].Text +
             "\n  the option table has no such option here\n";
      ++i;
    }
  }
  return out;
}

// The README's table under "Command line" is what --help says, an option to a row in the table's
// order; the manual's OPTIONS section has a .TP paragraph for each, in the same order, tagged
// with the option and its argument. A new option or a changed help text shows up here line by
// line until both documents say the same.
TEST(Options, TheDocumentsListTheOptionTableLineByLine) {
  const std::string manual = ReadFile(ZX_SOURCE_DIR "/docs/zolbarix.6.in");
  const std::string readme = ReadFile(ZX_SOURCE_DIR "/README.md");
  std::vector<std::string> rows, tags;
  for (const TOptionHelp& o : OptionHelp()) {
    std::string help = o.Help;
    std::replace(help.begin(), help.end(), '\n', ' ');
    const std::string head = o.Argument.empty() ? o.Name : o.Name + " " + o.Argument;
    rows.push_back("| `" + head + "` | " + help + " |");
    // The argument in italics, lower case, its brackets (an optional one) upright.
    std::string argument;
    for (char c : o.Argument) argument += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!argument.empty() && argument.front() == '[')
      argument = "\\fR[\\fP" + argument.substr(1, argument.size() - 2) + "\\fR]";
    tags.push_back(argument.empty() ? ".B " + RoffName(o.Name)
                                    : ".BI " + RoffName(o.Name) + " \" " + argument + "\"");
  }
  std::vector<TDocLine> listedRows, listedTags;
  for (const TDocLine& l : Section(readme, "## Command line", "## "))
    if (l.Text.rfind("| `-", 0) == 0) listedRows.push_back(l);
  const std::vector<TDocLine> options = Section(manual, ".SH OPTIONS", ".SH ");
  for (size_t i = 0; i + 1 < options.size(); ++i)
    if (options[i].Text == ".TP") listedTags.push_back(options[i + 1]);
  ASSERT_FALSE(listedRows.empty()) << "README.md has no options table under \"## Command line\"";
  ASSERT_FALSE(listedTags.empty()) << "docs/zolbarix.6.in has no .TP paragraphs under .SH OPTIONS";
  const std::string readmeDifferences = Differences("README.md", listedRows, rows);
  EXPECT_TRUE(readmeDifferences.empty()) << readmeDifferences;
  const std::string manualDifferences = Differences("docs/zolbarix.6.in", listedTags, tags);
  EXPECT_TRUE(manualDifferences.empty()) << manualDifferences;
}

// --help speaks of the machine it runs on: the preferences' place there, and on Windows neither
// the XDG folders nor signals, which Windows has not.
TEST(Options, HelpSpeaksOfItsOwnSystem) {
  const std::string usage = UsageText("/home/p/.config/zolbarix/zolbarix.conf");
  EXPECT_NE(usage.find("Here that file is /home/p/.config/zolbarix/zolbarix.conf.\n"), std::string::npos);
  EXPECT_EQ(UsageText().find("Here that file is"), std::string::npos);
#ifdef _WIN32
  EXPECT_NE(usage.find("%APPDATA%\\Zolbarix\\zolbarix.conf"), std::string::npos);
  for (const char* linux : {"XDG", "~/", "SIGTERM", "SIGINT", "working directory", "man zolbarix"})
    EXPECT_EQ(usage.find(linux), std::string::npos) << linux;
#else
  EXPECT_NE(usage.find("$XDG_CONFIG_HOME/zolbarix/zolbarix.conf"), std::string::npos);
  EXPECT_EQ(usage.find("APPDATA"), std::string::npos);
#endif
}

TEST(Options, HelpLinesStayWithinEightyColumns) {
  std::istringstream lines(UsageText("C:\\Users\\p\\AppData\\Roaming\\Zolbarix\\zolbarix.conf"));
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
