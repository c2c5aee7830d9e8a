// The command line: a table of options, each with what it sets.
#include "shell/Options.h"

#include <functional>

#include "formats/PlayerName.h"
#include "shell/Submit.h"

#ifndef ZOLBARIX_VERSION
// Stands in when the build defines no version. A build that does must define it as a quoted
// string, because VersionText joins it to a std::string.
#define ZOLBARIX_VERSION "0"
#endif

namespace {

// One row of the table that drives both parsing and --help. Rows are filled by position, so the
// order of the fields matters: Default and Short come last with initial values, and most rows
// leave them off. The --help row has to write nullptr for Default to reach Short.
struct TOptionRule {
  // Written with its dashes and compared whole, so a shortened form such as "--vol" is an unknown
  // option.
  const char* Name;
  const char* Argument;  // nullptr: the option takes none
  // The option's lines in --help, without the option itself; "\n" breaks a line.
  const char* Help;
  // Stores the value into the options; false stops the parsing and must come with a reason in
  // error. An option without an argument gets an empty value. Rows that switch something on return
  // the assignment itself, since its value is true and so also means success.
  std::function<bool(TOptions&, const std::string&, std::string&)> Apply;
  // An optional argument is the next word unless that starts with "--"; Default stands in.
  const char* Default = nullptr;
  // A one-letter name that does the same ("-h"), or nullptr.
  const char* Short = nullptr;
};

// The argument as --help shows it: in brackets when it may be left out.
std::string ArgumentText(const TOptionRule& r) {
  // Options without an argument give an empty text, which OptionHelp passes on as it is.
  if (!r.Argument) return "";
  // A Default is what makes an argument optional: --edit shows "[FILE]", --record plain "FILE".
  return r.Default ? std::string("[") + r.Argument + "]" : std::string(r.Argument);
}

// 1 to 8, or "auto" (0) for the largest that fits the desktop.
bool ParseScale(TOptions& o, const std::string& v, std::string& error) {
  // 0 is not accepted as a typed number; this word is the one way to ask for it here.
  if (v == "auto") {
    o.Scale = 0;
    return true;
  }
  // Exactly one character is allowed, so "10", "04" and "+2" are refused without any number
  // conversion. The upper digit is the same limit as MaxOptionScale in Options.h, and the two have
  // to change together, along with the error text below and the help.
  if (v.size() == 1 && v[0] >= '1' && v[0] <= '8') {
    o.Scale = v[0] - '0';
    return true;
  }
  error = "option '--scale' takes a whole number from 1 to 8 or 'auto', not '" + v + "'";
  return false;
}

// In the order --help, the README's table and the manual's OPTIONS section list them (a test
// holds the documents to this table line by line).
const std::vector<TOptionRule>& Rules() {
  // Built on the first call and never changed afterwards, so pointers to its rows, such as the one
  // ParseOptions keeps, stay valid for the rest of the program.
  static const std::vector<TOptionRule> rules = {
      {"--record", "FILE",
       "play normally and record the run into FILE, a new\nfile (an existing one is never replaced)",
       [](TOptions& o, const std::string& v, std::string&) {
         o.RecordFile = v;
         return true;
       }},
      {"--play", "FILE", "show a recorded run in the window at its recorded\npace",
       [](TOptions& o, const std::string& v, std::string&) {
         o.PlayFile = v;
         return true;
       }},
      {"--headless", nullptr,
       "with --play: play the run without a window, as fast\n"
       "as possible, printing each level start and the final\n"
       "state",
       [](TOptions& o, const std::string&, std::string&) { return o.Headless = true; }},
      {"--verify", "FILE", "play a recorded run headless and check it against its\nrecorded checkpoints",
       [](TOptions& o, const std::string& v, std::string&) {
         o.VerifyFile = v;
         return true;
       }},
      {"--inspect", "FILE",
       "play a recorded run headless and print what it\nproves as one JSON object: verified or why not,\n"
       "the rules, the archive, the level file, the lives,\nand each game's end, score, level and category",
       [](TOptions& o, const std::string& v, std::string&) {
         o.InspectFile = v;
         return true;
       }},
      {"--keep-runs", nullptr,
       "keep every game: each run of the window game is\nrecorded into runs/ under its start time (the best\n"
       "and the last 50 are kept)",
       [](TOptions& o, const std::string&, std::string&) { return o.KeepRuns = true; }},
      {"--hall", nullptr,
       "print the hall of fame of runs/: the best verified\ngames of each category, and the runs that do "
       "not\n"
       "verify",
       [](TOptions& o, const std::string&, std::string&) { return o.Hall = true; }},
      {"--submit", "FILE",
       "send a recorded run to a score server, which plays it\nagain before it ranks it, and print the "
       "verdict",
       [](TOptions& o, const std::string& v, std::string&) {
         o.SubmitFile = v;
         return true;
       }},
      {"--server", "URL",
       "with --submit: the score server, an address beginning\nhttp:// or https:// (default "
       "http://127.0.0.1:8080)",
       [](TOptions& o, const std::string& v, std::string& error) {
         // ScoreServerBase has to be given somewhere to put its result, but only its success
         // counts here: the address is stored as it was typed, not in the form left in base.
         std::string base;
         if (!ScoreServerBase(v, base, error)) {
           // Replaces whatever reason ScoreServerBase gave with one that names the option and
           // quotes the value.
           error = std::string("option '--server' takes ") + ScoreServerRule + ", not '" + v + "'";
           return false;
         }
         o.Server = v;
         return true;
       }},
      {"--name", "NAME",
       "with --submit: your name on its boards (1 to 16\nprintable ASCII characters, no blank at "
       "either end)",
       [](TOptions& o, const std::string& v, std::string& error) {
         const TNameProblem problem = PlayerNameProblem(v);
         if (problem != TNameProblem::None) {
           // The name itself is left out: it may hold what a terminal would act on.
           error =
               std::string("option '--name' takes ") + PlayerNameRule + ": " + PlayerNameProblemText(problem);
           return false;
         }
         o.Name = v;
         return true;
       }},
      {"--scale", "N",
       "show the window N times larger (1 to 8, default 1),\nor 'auto' for the largest that fits the "
       "desktop;\n"
       "a scale too large for it says so and takes the\nlargest that fits",
       ParseScale},
      {"--fullscreen", nullptr,
       "start in fullscreen: the 640 x 400 display alone, as\nlarge as fits, centred on black",
       [](TOptions& o, const std::string&, std::string&) { return o.Fullscreen = true; }},
      {"--window", nullptr, "start in the window, not fullscreen, whatever the\npreferences say",
       [](TOptions& o, const std::string&, std::string&) {
         // Returning the assignment itself would yield false here and be taken for a refused
         // option, hence the separate return. As options apply from left to right, the later of
         // --fullscreen and --window wins.
         o.Fullscreen = false;
         return true;
       }},
      {"--sound", nullptr,
       "play sound effects (off unless given); M turns them\noff and on again while the game runs",
       [](TOptions& o, const std::string&, std::string&) { return o.Sound = true; }},
      {"--no-sound", nullptr, "no sound effects, whatever the preferences say",
       [](TOptions& o, const std::string&, std::string&) {
         // Also overrides a --sound given earlier on the line; --volume is then refused by the
         // check at the end of ParseOptions.
         o.Sound = false;
         return true;
       }},
      {"--volume", "N", "the effects' volume, 0 to 100 (default 60), with\n--sound",
       [](TOptions& o, const std::string& v, std::string& error) {
         // An empty value would pass as volume 0, but ParseOptions refuses it before this runs.
         int32_t n = 0;
         for (char c : v) {
           // The size is tested before the next digit is added, so n never grows beyond 1009 and
           // cannot overflow however long the value is. With "99999" n goes 9, 99, 999, and the
           // fourth digit stops the loop. A character that is not a digit, a minus sign included,
           // sets 101 too, so one test after the loop catches both cases.
           if (c < '0' || c > '9' || n > 100) {
             n = 101;
             break;
           }
           n = n * 10 + (c - '0');
         }
         if (n > 100) {
           error = "--volume takes a number from 0 to 100, not '" + v + "'";
           return false;
         }
         o.Volume = n;
         // Kept apart from the number, because a given 60 looks the same as the default, and the
         // check that --volume goes with --sound must tell them apart.
         o.VolumeGiven = true;
         return true;
       }},
      {"--mouse", nullptr,
       "steer the paddle with the mouse: it moves towards the\npointer; the left button fires",
       [](TOptions& o, const std::string&, std::string&) { return o.Mouse = true; }},
      {"--no-mouse", nullptr, "steer with the keys alone, whatever the preferences\nsay",
       [](TOptions& o, const std::string&, std::string&) {
         // Returned separately for the same reason as in --window: the assignment's value is
         // false.
         o.Mouse = false;
         return true;
       }},
      {"--edit", "FILE",
       "edit the levels of FILE in the window (default\nPALYAK.DAT; a missing FILE starts from the\nbuilt-in "
       "levels)",
       [](TOptions& o, const std::string& v, std::string&) {
         // The file name alone does not open the editor; Edit is the flag that the checks in
         // ParseOptions look at, so both are set together.
         o.EditFile = v;
         return o.Edit = true;
       },
       "PALYAK.DAT"},
      {"--help", nullptr,
       "show the usage, the keys, the preferences, the files\nand the exit statuses, and exit (also -h)",
       [](TOptions& o, const std::string&, std::string&) { return o.Help = true; }, nullptr, "-h"},
      {"--version", nullptr, "show the name and the version, and exit",
       [](TOptions& o, const std::string&, std::string&) { return o.Version = true; }},
  };
  return rules;
}

}  // namespace

// Works through the words from left to right, applying each option as it is met, and checks
// combinations only after the last one, so the order of the options does not matter to those
// checks. On false the options met before the fault stay applied, so the caller should not go on
// with them.
bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    // --name=value as well as --name value.
    const size_t eq = name.find('=');
    // Only the first "=" splits, so a value may hold more of them. "--scale=4" has it at position
    // 7 and becomes "--scale" and "4". Words without the two dashes stay whole, which makes "-h=1"
    // an unknown option.
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      // The value is copied out before the name is cut, as both come from the same string.
      value = name.substr(eq + 1);
      name.resize(eq);
      inlineValue = true;
    }
    const TOptionRule* rule = nullptr;
    for (const TOptionRule& r : Rules())
      if (name == r.Name || (r.Short && name == r.Short)) rule = &r;
    if (!rule) {
      // Quotes the word as typed, with any "=value" that was split off above.
      error = "unknown option '" + args[i] + "'";
      return false;
    }
    if (rule->Argument && rule->Default && !inlineValue) {
      // Taking the next word also moves i past it, so it is not read as an option in its turn.
      // "--edit MY.DAT" edits MY.DAT; in "--edit --mouse" the Default is used and --mouse is left
      // for the next round. "--edit=" does not come here, so it gets no Default and is refused as
      // empty below.
      value = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0 ? args[++i] : rule->Default;
    } else if (rule->Argument && !inlineValue) {
      // A required argument is the next word whatever it looks like; only its absence is an error
      // here.
      if (i + 1 >= args.size()) {
        error = "option '" + name + "' needs " + rule->Argument;
        return false;
      }
      value = args[++i];
    } else if (!rule->Argument && inlineValue) {
      // A flag has nowhere to put a value, so "--sound=off" is refused instead of turning the
      // sound on.
      error = "option '" + name + "' takes no value";
      return false;
    }
    // Catches "--name=" as well as an empty word after the option. The Apply functions of options
    // with an argument can therefore rely on a value that is not empty.
    if (rule->Argument && value.empty()) {
      error = "option '" + name + "' needs " + rule->Argument;
      return false;
    }
    if (!rule->Apply(options, value, error)) return false;
    // Which preferences the command line set for this run: the options screen shows them as
    // such and leaves their lines in the file alone.
    static const std::pair<const char*, const char*> preferenceOf[] = {
        {"--scale", "scale"}, {"--fullscreen", "fullscreen"}, {"--window", "fullscreen"},
        {"--sound", "sound"}, {"--no-sound", "sound"},        {"--volume", "volume"},
        {"--mouse", "mouse"}, {"--no-mouse", "mouse"},        {"--keep-runs", "keep_runs"},
        {"--name", "name"},   {"--server", "server"}};
    // Reached only when Apply has succeeded. The long name is compared, so an option that gets a
    // Short and also sets a preference would need its short name in the list too. Opposites share
    // one entry: --sound and --no-sound both mark "sound", and the set keeps it once.
    for (const auto& [option, preference] : preferenceOf)
      if (name == option) options.Given.insert(preference);
  }
  // Each test counts as 0 or 1, so the sum is the number of these modes asked for. An empty file
  // name can stand for "not given" because the loop refuses empty values.
  const int replayModes = !options.RecordFile.empty() + !options.PlayFile.empty() +
                          !options.VerifyFile.empty() + !options.InspectFile.empty();
  if (replayModes > 1) {
    error = "--record, --play, --verify and --inspect exclude each other";
    return false;
  }
  // Only the modes counted above and --headless are tested here; --hall together with --edit is
  // caught by the next check.
  if (options.Hall && (replayModes > 0 || options.Headless)) {
    error = "--hall goes with no replay option";
    return false;
  }
  if (options.Edit && (replayModes > 0 || options.Headless || options.Hall)) {
    error = "--edit goes with no replay option";
    return false;
  }
  // PlayFile is the only file that satisfies this, so --headless beside --verify or --inspect is
  // refused, although those play without a window anyway.
  if (options.Headless && options.PlayFile.empty()) {
    error = "--headless goes with --play";
    return false;
  }
  // Looks at the final state of Sound: "--volume 30 --sound" passes, "--sound --volume 30
  // --no-sound" does not. A sound setting in the preferences plays no part, since only the command
  // line has been read into options by this function.
  if (options.VolumeGiven && !options.Sound) {
    error = "--volume goes with --sound";
    return false;
  }
  return true;
}

// Copies the table row by row in its own order, with optional arguments already in brackets.
// Default and Short are not passed on.
std::vector<TOptionHelp> OptionHelp() {
  std::vector<TOptionHelp> list;
  for (const TOptionRule& r : Rules()) list.push_back({r.Name, ArgumentText(r), r.Help});
  return list;
}

// Where the game's files lie, as --help names it: on Windows the folder zolbarix.exe starts in,
// in the browser build the page's own folder.
#ifdef _WIN32
#define GameFolder "game's folder"
#elif defined(__EMSCRIPTEN__)
// A macro and not a constant, because UsageText sets it between string literals that the compiler
// joins into one; each variant must therefore be a bare literal.
#define GameFolder "page's folder"
#else
#define GameFolder "working directory"
#endif

// Builds the whole help in three stages: the fixed opening, the options laid out from the table,
// then the keys, preferences and files. A new option needs only its row in the table to appear in
// the list.
std::string UsageText(const std::string& preferencesPath) {
  // The platform branches choose between neighbouring literals inside one statement, so a branch
  // may hold only string literals, and the semicolon comes after the last of them.
  std::string text =
      "Usage: zolbarix [OPTION]...\n"
      "A brick-breaking arcade game in one 692 x 482 window.\n"
      "\n"
#if defined(_WIN32)
      "The game keeps its files in the folder of zolbarix.exe, whatever folder it is\n"
      "started from: it reads ZOLBA_PC.WAD and StartUp.Ini there and writes\n"
      "LOG_FILE.TXT there (the \"game's folder\" below). A FILE given to an option\n"
      "is taken where it was typed.\n"
#elif defined(__EMSCRIPTEN__)
      "The browser build. In the page the game keeps its files in the page's own\n"
      "folder, /player, which the browser keeps in its storage (IndexedDB) across\n"
      "reloads: it reads ZOLBA_PC.WAD and StartUp.Ini there and writes LOG_FILE.TXT,\n"
      "the screenshots and the recordings there (the page's Folder button lists\n"
      "them). The node program (node zolbarix.js) plays replays headless on the\n"
      "files of its working directory: --verify, --play FILE --headless, --inspect,\n"
      "--hall.\n"
#else
      "The game runs in the folder that holds its files: it reads ZOLBA_PC.WAD and\n"
      "StartUp.Ini from the working directory and writes LOG_FILE.TXT there. The\n"
      "installed zolbarix command is a launcher that prepares such a folder in\n"
      "$XDG_DATA_HOME/zolbarix (by default ~/.local/share/zolbarix) and starts there.\n"
#endif
      "\n"
      "Options:\n";
  // Each option on its own line, its help starting in column 25 (on the next line when the
  // option is too long to leave room).
  constexpr size_t HelpColumn = 24;
  for (const TOptionRule& r : Rules()) {
    std::string head = std::string("  ") + r.Name;
    if (r.Argument) {
      head += ' ';
      head += ArgumentText(r);
    }
    // At least two blanks must part the option from its help. A head of up to 22 characters fits;
    // at 23 it is written on its own line and cleared, and the padding below turns it into a blank
    // margin. "  --record FILE" has 15 and stays on the line.
    if (head.size() + 2 > HelpColumn) {
      text += head + "\n";
      head.clear();
    }
    head.resize(HelpColumn, ' ');
    // Cuts the help at each "\n" and writes one line per round. The head goes out only together
    // with a help line, so Help must be neither null nor empty.
    for (const char* line = r.Help; *line;) {
      const char* end = line;
      while (*end && *end != '\n') ++end;
      text += head + std::string(line, end) + "\n";
      // Only the first line carries the option; from here on the head is 24 blanks, which keeps
      // the later lines in the same column.
      head.assign(HelpColumn, ' ');
      // Steps over a line break but stays on the closing zero, which ends the loop without reading
      // past the string.
      line = *end ? end + 1 : end;
    }
  }
  // One statement again, up to the preferences paragraph. It has to end there so that the path,
  // known only at run time, can be added next.
  text +=
      "\n"
      "Keys:\n"
      "  Space                 title screen: start a game; in play: fire (with the\n"
      "                        fire paddle)\n"
      "  H, L, Left, Right, keypad 4 and 6\n"
      "                        move the paddle (a joystick moves it too, and with\n"
      "                        --mouse the mouse: the paddle follows the pointer,\n"
      "                        the left button is Space)\n"
      "  a game pad            the d-pad and the left stick steer, A starts and fires,\n"
      "                        Start pauses\n"
      "  P                     pause and resume\n"
      "  keypad + and -        next and previous level (1 to 32)\n"
      "  Escape                in play: quit (asking Y or N first with confirm_quit);\n"
      "                        on the title screen and in the pause it does nothing\n"
      "  Ctrl+Q                quit, on every screen\n"
      "  F12                   save the picture as zolbarix-DATE-TIME.png in the\n"
      "                        " GameFolder
      " (on every screen)\n"
      "  Alt+Enter, F11        switch between window and fullscreen\n"
      "  M                     with --sound: turn the sound off and on\n"
      "  F1                    on the title screen and in the editor: the help (its\n"
      "                        keys, capsules, wheels, lives, levels and files)\n"
      "  F2                    on the title screen: the options (keys, pad buttons,\n"
      "                        sound, volume, fullscreen, scale, mouse, confirm_quit,\n"
      "                        keep_runs, name and server typed, submit), saved at\n"
      "                        once into the preferences file\n"
      "  F3                    on the title screen: the hall of fame, as --hall\n"
      "The preferences may put the game's commands on keys of your own.\n"
      "\n"
#ifdef _WIN32
      "Preferences, in %APPDATA%\\Zolbarix\\zolbarix.conf, the application data folder\n"
      "of your account: one \"name = value\" a line, # starts a\n"
#elif defined(__EMSCRIPTEN__)
      "Preferences, in the page's own folder, kept by the browser (the node program\n"
      "reads none): /player/zolbarix.conf, one \"name = value\" a line, # starts a\n"
#else
      "Preferences, in $XDG_CONFIG_HOME/zolbarix/zolbarix.conf (by default\n"
      "~/.config/zolbarix/zolbarix.conf): one \"name = value\" a line, # starts a\n"
#endif
      "comment. sound, fullscreen, mouse and keep_runs take on or off, volume 0 to\n"
      "100, scale 1 to 8 or auto, server a score server's URL and name your name on\n"
      "its boards (for --submit; checked as --server and --name are); left, right,\n"
      "fire, pause, next_level, previous_level, quit and screenshot take an SDL\n"
      "key name (A, Left, Space,\n"
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
      "Keypad 4, Page Up, F5, ..., in any case, blanks or none; the options screen,\n"
      "F2, names each key it sets), one a line, several lines for several\n"
#else
      "Keypad 4, Page Up, F5, ..., in any case, blanks or none; the list: KEY NAMES\n"
      "in the manual page, man zolbarix), one a line, several lines for several\n"
#endif
      "keys; pad_left, pad_fire and so on take a pad's button by SDL's name (a, b,\n"
      "x, y, back, start, leftshoulder, rightshoulder, dpleft, ...). An option given\n"
      "wins over the file; a bad line is named on standard error and left out.\n"
      "confirm_quit = on makes Escape in play ask Y or N first. Headless playback,\n"
      "--verify, --inspect and --hall never read it.\n";
  // With no path the sentence is left out and the general description above it stands alone.
  if (!preferencesPath.empty()) text += "Here that file is " + preferencesPath + ".\n";
  text +=
      "\n"
      "Editor keys (--edit): the left mouse button paints the chosen code, the right\n"
      "one empties; the arrow keys move the cursor, Space paints, Delete empties; 1 to\n"
      "9, F and . choose the code; Page Up / Page Down or keypad + / - go to the next /\n"
      "previous level (one past the last adds a level); N edits the name (Enter ends);\n"
      "E cycles the enemy N, D, C, T; T test-plays the level with unlimited lives\n"
      "(Escape returns); Ctrl+Z and Ctrl+Y undo and redo; Ctrl+S saves (the previous\n"
      "file is kept as FILE.bak); Escape and Ctrl+Q quit, asking Y or N when there\n"
      "are unsaved changes. With a pad the d-pad moves the cursor, A paints, Back is\n"
      "Escape, and Start and Back answer yes and no. While a name is typed every\n"
      "letter key types, M too. The editor keeps these keys whatever the preferences\n"
      "say.\n"
      "\n"
      "Files, in the " GameFolder
      ":\n"
      "  ZOLBA_PC.WAD          the game's archive: pictures, font, colours, levels\n"
      "  StartUp.Ini           the settings, read at every new game, in lines that\n"
      "                        end in CR LF: lives N (1 to 9), unlim_lives ON,\n"
      "                        level_file_name FILE, quit\n"
      "  PALYAK.DAT            a level file of your own, played instead of the\n"
      "                        built-in levels\n"
      "  LOG_FILE.TXT          the log, written at every start\n"
      "  runs/                 with keep_runs = on or --keep-runs: every game's run\n"
      "                        (YYYYMMDD-HHMMSS.zxr) and their index, index.txt\n"
      "\n"
#ifdef _WIN32
      "Errors show in the system's message box and, through a pipe or a file, as a\n"
      "line naming the file and what failed (zolbarix.exe --help | more).\n"
#elif defined(__EMSCRIPTEN__)
      "Errors show in a box over the page; standard error gets a line naming the\n"
      "file and what failed, which the page shows once the program has ended.\n"
#else
      "Errors show in a box; standard error gets a line naming the file and what\n"
      "failed. Without a display the program says so and ends (SDL_VIDEODRIVER picks\n"
      "another SDL video driver on purpose). SIGTERM and SIGINT end it at once, on\n"
      "every screen.\n"
#endif
      "\n"
      "Exit status: 0 on success, 1 when the game or a replay file failed or there is\n"
      "no display, 2 for a bad command line, 3 when a verified replay diverges, 4\n"
      "when --verify cannot check a replay's end (it has no end record: cut short or\n"
      "its last record damaged) though every checkpoint it holds matched.\n";
  return text;
}

// Starts from a std::string because two plain literals cannot be added with +. The line break is
// part of the text, as it is in UsageText.
std::string VersionText() { return std::string("Zolbarix for PC ") + ZOLBARIX_VERSION + "\n"; }
