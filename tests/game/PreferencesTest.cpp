// The preferences file: what each line sets, what a bad line says (and that it changes nothing
// else), a key given twice, where the file is looked for, and reading it from disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "CaseName.h"
#include "Fixture.h"
#include "base/Files.h"
#include "shell/Preferences.h"
#include "shell/PreferencesFile.h"

namespace zxtest {
namespace {

// A few key names as the window's lookup gives them (its own test checks the real one).
int FakeKeyOf(const std::string& name) {
  // Only these names are known. Any other gives -1, which ApplyPreferences reports as no key name,
  // while ReservedKey brings the different warning about the window's own key.
  static const std::map<std::string, int> keys = {
      {"A", 4}, {"J", 13}, {"Left", 80}, {"Space", 44}, {"S", 22}};
  if (name == "F11") return ReservedKey;
  const auto it = keys.find(name);
  return it == keys.end() ? -1 : it->second;
}

// What a text leaves in the options that the tests look at, as one line.
std::string Summary(const TOptions& o) {
  // The five basic settings are always printed, the others only when they are set. A case can
  // therefore write Defaults plus the one part it expects, and an option changed by mistake shows
  // up as extra text.
  std::string s = "sound " + std::to_string(o.Sound) + " volume " + std::to_string(o.Volume) + " scale " +
                  std::to_string(o.Scale) + " fullscreen " + std::to_string(o.Fullscreen) + " mouse " +
                  std::to_string(o.Mouse) + (o.KeepRuns ? " keep_runs" : "") +
                  (o.SubmitRuns ? " submit" : "");
  if (o.ConfirmQuit) s += " confirm_quit";
  if (!o.Name.empty()) s += " name=" + o.Name;
  if (!o.Server.empty()) s += " server=" + o.Server;
  // Keys and pad buttons are printed in the order the options hold them, so the order of the lines
  // in the file is tested too. One command may appear several times, as in " left=4 left=13".
  for (const TKeyChoice& k : o.Keys)
    s += std::string(" ") + KeyActionName(k.Action) + "=" + std::to_string(k.Scancode);
  for (const TPadChoice& b : o.Pad)
    s += std::string(" pad_") + KeyActionName(b.Action) + "=" + std::to_string(b.Button);
  return s;
}

// Taken from fresh options, so the cases that expect no change follow the program's own defaults.
// The cases that spell the line out, such as "sound 1 volume 60 scale 1 fullscreen 0 mouse 0",
// have to be changed by hand when a default changes.
const std::string Defaults = Summary(TOptions{});

// The warnings of a bad name or server line, as the command line words its rules.
#define NameRule \
  "'name' takes 1 to 16 printable ASCII characters (space to ~), no blank at the start or end: "
#define NotPrintable "the name holds a character outside printable ASCII (space to ~)"
// The text stops right after an opening quote. Each case adds the refused value and the closing
// quote, as in ServerWarning "scores.example'".
#define ServerWarning \
  "line 1: 'server' takes an address beginning http:// or https://, with no blank in it, not '"

// One text with its whole expected result. A case can expect one warning at most, so a text with
// two bad lines does not fit here.
struct TLineCase {
  const char* What;
  // A std::string and not a char pointer, because two of the texts hold a NUL byte in the middle
  // and would end there as C strings.
  std::string Text;
  std::string Want;     // the summary afterwards
  const char* Warning;  // "" for none
};

class PreferenceLines : public ::testing::TestWithParam<TLineCase> {};

TEST_P(PreferenceLines, SetWhatTheySayOrWarnAndChangeNothing) {
  const TLineCase& c = GetParam();
  TOptions o;
  std::vector<std::string> warnings;
  // The options start at their defaults and the warnings empty, so everything found afterwards
  // comes from this text.
  ApplyPreferences(c.Text, o, FakeKeyOf, warnings);
  // The summary is compared for the bad lines as well: a refused line must leave its own setting
  // and the others as they were.
  EXPECT_EQ(Summary(o), c.Want);
  // Looks at the first character, which is the closing zero when no warning is expected.
  if (*c.Warning) {
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], c.Warning);
  } else {
    // The message is built only when the check fails, and then there is a first warning to print.
    // With an empty list warnings[0] is not touched.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
  }
}

// A second line for a setting replaces the first, but a second key for a command is added: left =
// A and left = J both count. The same key for two commands goes to the later line, with a warning
// that names the earlier one. Keys and pad buttons are kept apart, so A may serve in both. Scale
// auto is stored as 0, which is why a written 0 is refused. The texts with a NUL give their
// length, 11 and 12 bytes, since the string constructor would otherwise stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, PreferenceLines,
    ::testing::Values(
        TLineCase{"empty", "", Defaults, ""},
        TLineCase{"comments and blank lines", "# sound = on\n\n   \n\t# mouse = on\n", Defaults, ""},
        TLineCase{"sound on", "sound = on\n", "sound 1 volume 60 scale 1 fullscreen 0 mouse 0", ""},
        TLineCase{"keep runs", "Keep_Runs = ON\n", "sound 0 volume 60 scale 1 fullscreen 0 mouse 0 keep_runs",
                  ""},
        TLineCase{"keep and submit runs", "keep_runs = on\nSubmit = on\n",
                  "sound 0 volume 60 scale 1 fullscreen 0 mouse 0 keep_runs submit", ""},
        TLineCase{"any case and no blanks, CR LF", "SOUND=On\r\nMouse=ON\r\n",
                  "sound 1 volume 60 scale 1 fullscreen 0 mouse 1", ""},
        TLineCase{"blanks and tabs around", "\t fullscreen \t=\t on \t\n",
                  "sound 0 volume 60 scale 1 fullscreen 1 mouse 0", ""},
        TLineCase{"the last line without a line end", "volume = 0",
                  "sound 0 volume 0 scale 1 fullscreen 0 mouse 0", ""},
        TLineCase{"volume 100", "volume = 100\n", "sound 0 volume 100 scale 1 fullscreen 0 mouse 0", ""},
        TLineCase{"scale 8", "scale = 8\n", "sound 0 volume 60 scale 8 fullscreen 0 mouse 0", ""},
        TLineCase{"scale auto", "scale = Auto\n", "sound 0 volume 60 scale 0 fullscreen 0 mouse 0", ""},
        TLineCase{"a later line wins", "sound = on\nsound = off\n", Defaults, ""},
        TLineCase{"confirm_quit on", "Confirm_Quit = on\n", Defaults + " confirm_quit", ""},
        TLineCase{"confirm_quit not on or off", "confirm_quit = ask\n", Defaults,
                  "line 1: 'confirm_quit' takes on or off, not 'ask'"},
        TLineCase{"keys", "left = A\nleft = J\nfire = Space\nscreenshot = S\n",
                  Defaults + " left=4 left=13 fire=44 screenshot=22", ""},
        TLineCase{"no equals sign", "sound on\n", Defaults, "line 1: expected 'name = value'"},
        TLineCase{"no name", "= on\n", Defaults, "line 1: no name before '='"},
        TLineCase{"no value", "\n\nmouse =\n", Defaults, "line 3: no value for 'mouse'"},
        TLineCase{"unknown setting", "lives = 3\n", Defaults, "line 1: unknown setting 'lives'"},
        TLineCase{"not on or off", "sound = yes\n", Defaults, "line 1: 'sound' takes on or off, not 'yes'"},
        TLineCase{"volume too high", "volume = 101\n", Defaults,
                  "line 1: 'volume' takes a number from 0 to 100, not '101'"},
        TLineCase{"volume with a sign", "volume = -5\n", Defaults,
                  "line 1: 'volume' takes a number from 0 to 100, not '-5'"},
        TLineCase{"scale 0", "scale = 0\n", Defaults,
                  "line 1: 'scale' takes a number from 1 to 8 or auto, not '0'"},
        TLineCase{"scale 9", "scale = 9\n", Defaults,
                  "line 1: 'scale' takes a number from 1 to 8 or auto, not '9'"},
        TLineCase{"a bad line keeps the good ones", "sound = on\nvolume = loud\nmouse = on\n",
                  "sound 1 volume 60 scale 1 fullscreen 0 mouse 1",
                  "line 2: 'volume' takes a number from 0 to 100, not 'loud'"},
        TLineCase{"no such key", "pause = Nokey\n", Defaults,
                  "line 1: 'Nokey' is no key name (names such as A, Left, Space, Keypad 4, F5)"},
        TLineCase{"the window's own key", "fire = F11\n", Defaults,
                  "line 1: 'F11' stays the window's own key (F11 fullscreen, M the sound)"},
        TLineCase{"a key given twice: the later line wins", "left = A\nright = A\n", Defaults + " right=4",
                  "line 2: the key 'A' was given to left on line 1 already; this line wins"},
        TLineCase{"pad buttons by SDL's names",
                  "pad_fire = B\nPAD_PAUSE = Left Shoulder\npad_screenshot = back\n",
                  Defaults + " pad_fire=1 pad_pause=9 pad_screenshot=4", ""},
        TLineCase{
            "no such pad button", "pad_fire = trigger\n", Defaults,
            "line 1: 'trigger' is no pad button (SDL's names: a, b, x, y, back, guide, start, leftstick, "
            "rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright)"},
        TLineCase{"a pad button given twice: the later line wins", "pad_fire = x\npad_pause = X\n",
                  Defaults + " pad_pause=2",
                  "line 2: the pad button 'X' was given to fire on line 1 already; this line wins"},
        TLineCase{"a key and a pad button alike", "fire = A\npad_fire = a\n", Defaults + " fire=4 pad_fire=0",
                  ""},
        TLineCase{"pad_ of no command", "pad_jump = a\n", Defaults, "line 1: unknown setting 'pad_jump'"},
        TLineCase{"a byte order mark first", "\xEF\xBB\xBFsound = on\n",
                  "sound 1 volume 60 scale 1 fullscreen 0 mouse 0", ""},
        TLineCase{"a byte order mark later is part of the line", "sound = on\n\xEF\xBB\xBFmouse = on\n",
                  "sound 1 volume 60 scale 1 fullscreen 0 mouse 0",
                  "line 2: unknown setting '\xEF\xBB\xBFmouse'"},
        TLineCase{"a NUL in a key name", std::string("left = A\0B\n", 11), Defaults,
                  "line 1: the line holds a NUL byte"},
        TLineCase{"a name", "name = Ann Lee_2!\n", Defaults + " name=Ann Lee_2!", ""},
        TLineCase{"a name of 16", "NAME=0123456789abcdef\n", Defaults + " name=0123456789abcdef", ""},
        TLineCase{"a name of 17", "name = 0123456789abcdefg\n", Defaults,
                  "line 1: " NameRule "the name is longer than 16 characters"},
        TLineCase{"a tab in a name", "name = Ann\tLee\n", Defaults, "line 1: " NameRule NotPrintable},
        TLineCase{"a name outside ASCII", "name = Zo\xC3\xA9\n", Defaults, "line 1: " NameRule NotPrintable},
        TLineCase{"a terminal's escape in a name", "name = \x1B[2J\n", Defaults,
                  "line 1: " NameRule NotPrintable},
        TLineCase{"a bad name leaves the good one before it", "name = Ann\nname = A\x7F\n",
                  Defaults + " name=Ann", "line 2: " NameRule NotPrintable},
        TLineCase{"a server", "server = https://scores.example:8080/\n",
                  Defaults + " server=https://scores.example:8080/", ""},
        TLineCase{"a server without http", "server = scores.example\n", Defaults,
                  ServerWarning "scores.example'"},
        TLineCase{"a server of another protocol", "server = ftp://scores.example\n", Defaults,
                  ServerWarning "ftp://scores.example'"},
        TLineCase{"a blank in a server", "server = http://scores example\n", Defaults,
                  ServerWarning "http://scores example'"},
        TLineCase{"a NUL after an on", std::string("sound = on\0\n", 12), Defaults,
                  "line 1: the line holds a NUL byte"}),
    ByWhat{});

TEST(Preferences, AWrongKeyNamesWarningListsTheNearestNames) {
  TOptions o;
  std::vector<std::string> warnings;
  // The last argument is asked for names near a wrong one. Its answer replaces the list of sample
  // names that the warning carries without it, as in the "no such key" case above.
  ApplyPreferences("pause = Pagedwn\n", o, FakeKeyOf, warnings,
                   [](const std::string& name) { return name == "Pagedwn" ? "PageDown, PageUp, End" : ""; });
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "line 1: 'Pagedwn' is no key name (the nearest: PageDown, PageUp, End)");
  // The near names are only a hint for the player: no key is taken from them.
  EXPECT_TRUE(o.Keys.empty());
}

// A file of nothing but bad lines (not preferences at all) is told of in a few lines and a count.
TEST(PreferenceWarnings, StopAfterAFewLinesWithACountOfTheRest) {
  // The limit itself, where each bad line is still named, one above it, where the count first
  // appears, and a very long text.
  for (const size_t bad : {MaxPreferenceWarnings, MaxPreferenceWarnings + 1, size_t{1000000}}) {
    SCOPED_TRACE(bad);
    std::string text = "sound = on\n";
    for (size_t i = 0; i < bad; ++i) text += "x\n";
    text += "mouse = on\n";
    TOptions o;
    std::vector<std::string> warnings;
    ApplyPreferences(text, o, FakeKeyOf, warnings);
    // The line about the mouse stands after the bad ones. Reaching the limit stops the warnings,
    // not the reading.
    EXPECT_EQ(Summary(o), "sound 1 volume 60 scale 1 fullscreen 0 mouse 1") << "good lines after them count";
    // The closing count takes one entry of its own. With a limit of 10, ten bad lines give 10
    // entries, and both eleven and a million give 11.
    ASSERT_EQ(warnings.size(), std::min(bad, MaxPreferenceWarnings + 1));
    EXPECT_EQ(warnings[0], "line 2: expected 'name = value'");
    // Cannot wrap below zero, since the smallest bad is the limit itself. For a million bad lines
    // and a limit of 10 the rest is 999990, and for eleven it is 1, which takes the singular
    // "line".
    const size_t rest = bad - MaxPreferenceWarnings;
    if (rest > 0)
      EXPECT_EQ(warnings.back(), "and " + std::to_string(rest) + " more line" + (rest == 1 ? "" : "s") +
                                     " with a warning, not named");
    else EXPECT_EQ(warnings.back(), "line 11: expected 'name = value'");
  }
}

TEST(PreferencesPath, FollowsTheXdgRule) {
  // The first argument stands for XDG_CONFIG_HOME and the second for HOME, with nullptr for a
  // variable that is not set. An absolute first one wins over the home folder.
  EXPECT_EQ(PreferencesPath("/cfg", "/home/p"), "/cfg/zolbarix/zolbarix.conf");
  EXPECT_EQ(PreferencesPath(nullptr, "/home/p"), "/home/p/.config/zolbarix/zolbarix.conf");
  EXPECT_EQ(PreferencesPath("", "/home/p"), "/home/p/.config/zolbarix/zolbarix.conf");
  // The XDG rule has a relative path ignored, so this falls back to .config in the home folder
  // just as an unset or empty one does.
  EXPECT_EQ(PreferencesPath("relative/cfg", "/home/p"), "/home/p/.config/zolbarix/zolbarix.conf");
  // Without either folder the path is empty, which means there is no preferences file at all.
  EXPECT_EQ(PreferencesPath(nullptr, nullptr), "");
  EXPECT_EQ(PreferencesPath(nullptr, ""), "");
}

TEST(PreferencesPath, OnWindowsLiesInTheApplicationDataFolder) {
  EXPECT_EQ(WindowsPreferencesPath("C:\\Users\\p\\AppData\\Roaming"),
            "C:\\Users\\p\\AppData\\Roaming\\Zolbarix\\zolbarix.conf");
  // A backslash is added only where the folder does not end in one, so a drive's root does not get
  // two.
  EXPECT_EQ(WindowsPreferencesPath("D:\\"), "D:\\Zolbarix\\zolbarix.conf");
  // A network path beginning with two backslashes counts as absolute, though it has no drive
  // letter.
  EXPECT_EQ(WindowsPreferencesPath("\\\\server\\p"), "\\\\server\\p\\Zolbarix\\zolbarix.conf");
  // Unset, empty or relative: no preferences rather than a file in some working folder.
  EXPECT_EQ(WindowsPreferencesPath(nullptr), "");
  EXPECT_EQ(WindowsPreferencesPath(""), "");
  EXPECT_EQ(WindowsPreferencesPath("Roaming"), "");
  // On Windows a bare "C:" means the current folder of that drive, so it is refused like any
  // relative path.
  EXPECT_EQ(WindowsPreferencesPath("C:"), "");
}

TEST(ReadPreferences, TheFileIsReadByItsPathAndEveryWarningNamesIt) {
  TempDir dir{"prefs"};
  const std::string path = (dir.Path() / "zolbarix.conf").string();
  TOptions o;
  std::vector<std::string> warnings;
  // A missing file is the normal case for a player who never wrote one, so it brings no warning
  // and leaves the options alone.
  ReadPreferences(path, o, FakeKeyOf, warnings);
  EXPECT_EQ(Summary(o), Defaults) << "no file: everything as without one";
  EXPECT_TRUE(warnings.empty());

  WriteFileBytes(path, "mouse = on\nsound = maybe\n");
  ReadPreferences(path, o, FakeKeyOf, warnings);
  EXPECT_TRUE(o.Mouse);
  ASSERT_EQ(warnings.size(), 1u);
  // ApplyPreferences only knows line numbers. ReadPreferences puts the path in front, so that the
  // player can tell which file is meant.
  EXPECT_EQ(warnings[0], path + ": line 2: 'sound' takes on or off, not 'maybe'");

  // Something that is no regular file is one warning, and nothing is taken from it.
  TOptions d;
  warnings.clear();
  std::filesystem::remove(path);
  // A folder under the file's own name exists but cannot be read as a file, which separates this
  // case from the silent one of a missing file.
  std::filesystem::create_directory(path);
  ReadPreferences(path, d, FakeKeyOf, warnings);
  EXPECT_EQ(Summary(d), Defaults);
  ASSERT_EQ(warnings.size(), 1u);
  // rfind with position 0 looks only at the beginning, so this is a test for a prefix. Whatever
  // follows "File access denied" is left open.
  EXPECT_EQ(warnings[0].rfind(path + ": File access denied", 0), 0u) << warnings[0];
}

TEST(Preferences, TheCommandLineWinsOverThem) {
  TOptions o;
  std::vector<std::string> warnings;
  // The preferences go into the options first and the command line is parsed into the same object
  // after them. That order is what lets the command line win, and an option it does not mention
  // keeps the file's value.
  ApplyPreferences("sound = on\nvolume = 20\nscale = 3\n", o, FakeKeyOf, warnings);
  std::string error;
  // --volume goes with the sound the preferences turned on.
  ASSERT_TRUE(ParseOptions({"--scale", "2", "--volume", "90"}, o, error)) << error;
  EXPECT_TRUE(o.Sound);
  EXPECT_EQ(o.Volume, 90);
  EXPECT_EQ(o.Scale, 2);
}

// What the file turns on, --no-sound, --no-mouse and --window turn off for the one run; each
// leaves the others as the file set them.
TEST(Preferences, TheCommandLineTurnsThemOffToo) {
  // Each row holds one option and all three settings afterwards: exactly one has gone to 0, the
  // other two are still 1.
  const std::pair<const char*, std::string> cases[] = {
      {"--no-sound", "sound=0 fullscreen=1 mouse=1"},
      {"--no-mouse", "sound=1 fullscreen=1 mouse=0"},
      {"--window", "sound=1 fullscreen=0 mouse=1"},
  };
  for (const auto& [option, expected] : cases) {
    SCOPED_TRACE(option);
    // Fresh options for each case, since a setting turned off by the case before would otherwise
    // spoil the next.
    TOptions o;
    std::vector<std::string> warnings;
    ApplyPreferences("sound = on\nfullscreen = on\nmouse = on\n", o, FakeKeyOf, warnings);
    std::string error;
    ASSERT_TRUE(ParseOptions({option}, o, error)) << error;
    EXPECT_EQ("sound=" + std::to_string(o.Sound) + " fullscreen=" + std::to_string(o.Fullscreen) +
                  " mouse=" + std::to_string(o.Mouse),
              expected);
  }
  // The volume goes with a sound that is on; the later of --sound and --no-sound wins.
  TOptions o;
  std::string error;
  // The rule is judged on the final state: --no-sound comes after --sound, so the sound is off and
  // the volume has nothing to go with.
  EXPECT_FALSE(ParseOptions({"--sound", "--no-sound", "--volume", "5"}, o, error));
  EXPECT_EQ(error, "--volume goes with --sound");
  TOptions later;
  // The same two options the other way round leave the sound on. The error text still holds the
  // refusal from above, but it is printed only if this parse fails.
  ASSERT_TRUE(ParseOptions({"--no-sound", "--sound"}, later, error)) << error;
  EXPECT_TRUE(later.Sound);
}

TEST(Preferences, HeadlessPlaybackAndVerifyNeverReadThem) {
  // Each row pairs a command line with whether it reads the preferences. --play stands here twice:
  // a playback in the window reads them, and --headless alone makes the difference.
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{}, true},
      {{"--edit"}, true},
      {{"--record", "r.zxr"}, true},
      {{"--play", "r.zxr"}, true},
      {{"--play", "r.zxr", "--headless"}, false},
      {{"--verify", "r.zxr"}, false},
      {{"--help"}, false},
      {{"--version"}, false},
  };
  for (const auto& [args, reads] : cases) {
    TOptions o;
    std::string error;
    ASSERT_TRUE(ParseOptions(args, o, error)) << error;
    // The message gives the first argument and the number of arguments, because the two --play
    // rows begin alike. The empty command line has no first argument to print.
    EXPECT_EQ(o.ReadsPreferences(), reads) << (args.empty() ? "" : args[0]) << " " << args.size();
  }
}

}  // namespace
}  // namespace zxtest

namespace zxtest {
namespace {

// The options screen's changes edit the file line by line: the player's comments, the lines the
// game does not know and their order stay, and so do the file's line ends.
struct TEditCase {
  // Before and After are whole file texts, so a case also fixes the blanks, the line ends and the
  // order of the lines that are not edited.
  const char* What;
  bool Add;  // a key line added, else a setting set
  const char* Name;
  const char* Value;
  const char* Before;
  const char* After;
};

class PreferenceEdits : public ::testing::TestWithParam<TEditCase> {};

TEST_P(PreferenceEdits, KeepEveryOtherLineAsItWas) {
  const TEditCase& c = GetParam();
  EXPECT_EQ(
      c.Add ? AddPreferenceLine(c.Before, c.Name, c.Value) : SetPreferenceLine(c.Before, c.Name, c.Value),
      c.After);
}

// A changed line is written afresh as "name = value": "Volume=90 " becomes "volume = 40". Where a
// setting stands twice, the last line is the one that counts, so that one is changed and the
// earlier one removed. The whole name has to match, and a line commented out is no setting. A new
// line takes the file's own kind of line end, and a last line without one gets it first, or the
// two would run together. A new key goes below the last key of its command, or to the end if there
// is none.
INSTANTIATE_TEST_SUITE_P(
    Table, PreferenceEdits,
    ::testing::Values(TEditCase{"a new file", false, "sound", "on", "", "sound = on\n"},
                      TEditCase{"set in place", false, "volume", "40", "# mine\nVolume=90 \nshine = on\n",
                                "# mine\nvolume = 40\nshine = on\n"},
                      TEditCase{"the winning line is set, the overruled one goes", false, "mouse", "off",
                                "mouse = on\n# between\nmouse = on\n", "# between\nmouse = off\n"},
                      TEditCase{"a comment of the name stays", false, "sound", "on", "# sound = off\n",
                                "# sound = off\nsound = on\n"},
                      TEditCase{"CR LF stays", false, "scale", "2", "# mine\r\nfullscreen = on\r\n",
                                "# mine\r\nfullscreen = on\r\nscale = 2\r\n"},
                      TEditCase{"a last line without its end", false, "sound", "on", "# mine",
                                "# mine\nsound = on\n"},
                      TEditCase{"a key after the command's last key", true, "left", "J",
                                "# keys\nleft = A\nfire = W\n", "# keys\nleft = A\nleft = J\nfire = W\n"},
                      TEditCase{"a first key at the end", true, "left", "J", "# my own keys\nfire = W\n",
                                "# my own keys\nfire = W\nleft = J\n"}),
    ByWhat{});

TEST(PreferencesFile, IsSavedWholeIntoAFolderMadeForIt) {
  TempDir dir{"prefs"};
  // Neither cfg nor zolbarix exists yet below the temporary folder, so the first save has to make
  // both.
  const std::string path = (dir.Path() / "cfg" / "zolbarix" / "zolbarix.conf").string();
  EXPECT_EQ(ReadPreferencesText(path), "") << "no file: nothing";
  SavePreferencesText(path, "sound = on\n");
  EXPECT_EQ(ReadPreferencesText(path), "sound = on\n");
  // A second save replaces the text. If it were appended, the read below would give both lines.
  SavePreferencesText(path, "sound = off\n");
  EXPECT_EQ(ReadPreferencesText(path), "sound = off\n");
  // A file where a folder of the path should be: the error names it, nothing is written.
  const std::string blocked = (dir.Path() / "file" / "zolbarix.conf").string();
  WriteFileBytes(dir.Path() / "file", "mine");
  // Caught by hand because the error's File field is checked as well. An exception of another type
  // passes this handler by, and the test framework then counts it as a failure.
  try {
    SavePreferencesText(blocked, "sound = on\n");
    // Reached only if the save reports nothing, which would otherwise let the test pass unnoticed.
    ADD_FAILURE() << "saved through a file";
  } catch (const EInOutError& e) {
    // The error names the entry that stands in the way, not the preferences path that was asked
    // for.
    EXPECT_EQ(e.File, (dir.Path() / "file").string());
  }
  // The blocking file must still hold its own text: a failed save may not overwrite or remove it.
  EXPECT_EQ(ReadFileBytes(dir.Path() / "file"), "mine");
}

}  // namespace
}  // namespace zxtest
