// The command line: a table of options, each with what it sets.
#include "shell/Options.h"

#include <algorithm>
#include <functional>
#include <utility>

#ifndef ZOLBARIX_VERSION
#define ZOLBARIX_VERSION "0"
#endif

namespace {

struct TOptionRule {
  const char* Name;
  const char* Argument;  // nullptr: the option takes none
  std::function<bool(TOptions&, const std::string&, std::string&)> Apply;
};

// 1 to 8, or "auto" (0) for the largest that fits the desktop.
bool ParseScale(TOptions& o, const std::string& v, std::string& error) {
  if (v == "auto") {
    o.Scale = 0;
    return true;
  }
  if (v.size() == 1 && v[0] >= '1' && v[0] <= '8') {
    o.Scale = v[0] - '0';
    return true;
  }
  error = "option '--scale' takes a whole number from 1 to 8 or 'auto', not '" + v + "'";
  return false;
}

const std::vector<TOptionRule>& Rules() {
  static const std::vector<TOptionRule> rules = {
      {"--help", nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Help = true; }},
      {"--version", nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Version = true; }},
      {"--record", "FILE", [](TOptions& o, const std::string& v, std::string&) { o.RecordFile = v; return true; }},
      {"--play", "FILE", [](TOptions& o, const std::string& v, std::string&) { o.PlayFile = v; return true; }},
      {"--verify", "FILE", [](TOptions& o, const std::string& v, std::string&) { o.VerifyFile = v; return true; }},
      {"--headless", nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Headless = true; }},
      {"--scale", "N", ParseScale},
      {"--fullscreen", nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Fullscreen = true; }},
      {"--sound", nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Sound = true; }},
      {"--volume", "N",
       [](TOptions& o, const std::string& v, std::string& error) {
         int32_t n = 0;
         for (char c : v) {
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
         o.VolumeGiven = true;
         return true;
       }},
  };
  return rules;
}

// What --help says of each option, in the order --help lists them; an option of the table above
// that has no line here is listed last, without words (a test sees to it that none is).
// Argument overrides how the option's value is shown ("N|auto", "[FILE]"); "\n" breaks a line.
struct TOptionText {
  const char* Name;
  const char* Argument;
  const char* Help;
};
constexpr TOptionText OptionTexts[] = {
    {"--scale", "N|auto", "show the window N times larger (1 to 8, default 1),\nor 'auto' for the largest that fits the desktop"},
    {"--fullscreen", nullptr, "start in fullscreen, the picture as large as fits,\ncentred on black"},
    {"--sound", nullptr, "play sound effects (off unless given); M turns them\noff and on again while the game runs"},
    {"--volume", "N", "the effects' volume, 0 to 100 (default 60), with\n--sound"},
    {"--edit", "[FILE]", "edit the levels of FILE in the window (default\nPALYAK.DAT)"},
    {"--record", nullptr, "play normally and record the run into FILE"},
    {"--play", nullptr, "show a recorded run in the window at its recorded\npace"},
    {"--headless", nullptr, "with --play: play the run without a window, as fast\nas possible, printing each level start and the final\nstate"},
    {"--verify", nullptr, "play a recorded run headless and check it against its\nrecorded checkpoints"},
    {"--help", nullptr, "show this help and exit"},
    {"--version", nullptr, "show the version and exit"},
};

// The keys, as --help lists them.
constexpr std::pair<const char*, const char*> KeyTexts[] = {
    {"Space", "title screen: start a game; in play: fire (with the\nfire paddle)"},
    {"H, L, Left, Right, keypad 4 and 6", "move the paddle (a joystick moves it too)"},
    {"P", "pause and resume"},
    {"keypad + and -", "next and previous level (1 to 32)"},
    {"Escape", "in play: quit; on the title screen and in the pause\nit does nothing"},
    {"F12", "save the picture as zolbarix-DATE-TIME.png in the\nworking directory (on every screen)"},
    {"Alt+Enter, F11", "switch between window and fullscreen"},
    {"M", "with --sound: turn the sound off and on"},
};

// The files in the working directory, as --help lists them.
constexpr std::pair<const char*, const char*> FileTexts[] = {
    {"ZOLBA_PC.WAD", "the game's archive: pictures, font, colours, levels"},
    {"StartUp.Ini", "the settings, read at every new game, in lines that\nend in CR LF: lives N (1 to 9), unlim_lives ON,\nlevel_file_name FILE, quit"},
    {"PALYAK.DAT", "a level file of your own, played instead of the\nbuilt-in levels"},
    {"LOG_FILE.TXT", "the log, written at every start"},
};

// One entry of a --help list: the name from column 3, the words from column 25 (on lines of
// their own when the name leaves no room).
std::string ListEntry(const std::string& name, const std::string& words) {
  constexpr size_t WordsColumn = 24;
  std::string text, head = "  " + name;
  if (head.size() + 2 > WordsColumn) {
    text += head + "\n";
    head.clear();
  }
  head.resize(WordsColumn, ' ');
  size_t start = 0;
  do {
    const size_t end = std::min(words.find('\n', start), words.size());
    text += head + words.substr(start, end - start) + "\n";
    head.assign(WordsColumn, ' ');
    start = end + 1;
  } while (start < words.size());
  return text;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    // --name=value as well as --name value.
    const size_t eq = name.find('=');
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      inlineValue = true;
    }
    const TOptionRule* rule = nullptr;
    for (const TOptionRule& r : Rules())
      if (name == r.Name) rule = &r;
    if (!rule) {
      error = "unknown option '" + args[i] + "'";
      return false;
    }
    if (rule->Argument && !inlineValue) {
      if (i + 1 >= args.size()) {
        error = "option '" + name + "' needs " + rule->Argument;
        return false;
      }
      value = args[++i];
    } else if (!rule->Argument && inlineValue) {
      error = "option '" + name + "' takes no value";
      return false;
    }
    if (rule->Argument && value.empty()) {
      error = "option '" + name + "' needs " + rule->Argument;
      return false;
    }
    if (!rule->Apply(options, value, error)) return false;
  }
  const int replayModes = !options.RecordFile.empty() + !options.PlayFile.empty() + !options.VerifyFile.empty();
  if (replayModes > 1) {
    error = "--record, --play and --verify exclude each other";
    return false;
  }
  if (options.Headless && options.PlayFile.empty()) {
    error = "--headless goes with --play";
    return false;
  }
  if (options.VolumeGiven && !options.Sound) {
    error = "--volume goes with --sound";
    return false;
  }
  return true;
}

std::vector<TOptionHelp> OptionHelp() {
  std::vector<TOptionHelp> list;
  std::vector<bool> listed(Rules().size(), false);
  for (const TOptionText& t : OptionTexts)
    for (size_t i = 0; i < Rules().size(); ++i)
      if (Rules()[i].Name == std::string(t.Name)) {
        const char* argument = t.Argument ? t.Argument : Rules()[i].Argument;
        list.push_back({t.Name, argument ? argument : "", t.Help});
        listed[i] = true;
      }
  for (size_t i = 0; i < Rules().size(); ++i)
    if (!listed[i]) list.push_back({Rules()[i].Name, Rules()[i].Argument ? Rules()[i].Argument : "", ""});
  return list;
}

std::string UsageText() {
  std::string text =
      "Usage: zolbarix [OPTION]...\n"
      "A brick-breaking arcade game in one 692 x 482 window.\n"
      "\n"
      "The game runs in the folder that holds its files: it reads ZOLBA_PC.WAD and\n"
      "StartUp.Ini from the working directory and writes LOG_FILE.TXT there. The\n"
      "installed zolbarix command is a launcher that prepares such a folder in\n"
      "$XDG_DATA_HOME/zolbarix (by default ~/.local/share/zolbarix) and starts there.\n"
      "\n"
      "Options:\n";
  for (const TOptionHelp& o : OptionHelp())
    text += ListEntry(o.Argument.empty() ? o.Name : o.Name + " " + o.Argument, o.Help);
  text += "\nKeys:\n";
  for (const auto& [keys, words] : KeyTexts) text += ListEntry(keys, words);
  text += "\nFiles, in the working directory:\n";
  for (const auto& [file, words] : FileTexts) text += ListEntry(file, words);
  text +=
      "\n"
      "Errors show in a box; standard error gets a line naming the file and what\n"
      "failed. Without a display the program says so and ends (SDL_VIDEODRIVER picks\n"
      "another SDL video driver on purpose). SIGTERM and SIGINT end it at once, on\n"
      "every screen.\n"
      "\n"
      "Exit status: 0 on success, 1 when the game or a replay file failed or there is\n"
      "no display, 2 for a bad command line, 3 when a verified replay diverges.\n";
  return text;
}

std::string VersionText() { return std::string("Zolbarix for PC ") + ZOLBARIX_VERSION + "\n"; }
