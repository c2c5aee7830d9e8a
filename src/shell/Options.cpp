// The command line: a table of options, each with what it sets.
#include "shell/Options.h"

#include <functional>

#ifndef ZOLBARIX_VERSION
#define ZOLBARIX_VERSION "0"
#endif

namespace {

struct TOptionRule {
  const char* Name;
  const char* Argument;  // nullptr: the option takes none
  // An optional argument is the next word unless that starts with "--"; Default stands in.
  const char* Default = nullptr;
  std::function<bool(TOptions&, const std::string&, std::string&)> Apply;
};

const std::vector<TOptionRule>& Rules() {
  static const std::vector<TOptionRule> rules = {
      {"--help", nullptr, nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Help = true; }},
      {"--version", nullptr, nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Version = true; }},
      {"--record", "FILE", nullptr, [](TOptions& o, const std::string& v, std::string&) { o.RecordFile = v; return true; }},
      {"--play", "FILE", nullptr, [](TOptions& o, const std::string& v, std::string&) { o.PlayFile = v; return true; }},
      {"--verify", "FILE", nullptr, [](TOptions& o, const std::string& v, std::string&) { o.VerifyFile = v; return true; }},
      {"--headless", nullptr, nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Headless = true; }},
      {"--edit", "FILE", "PALYAK.DAT",
       [](TOptions& o, const std::string& v, std::string&) {
         o.EditFile = v;
         return o.Edit = true;
       }},
  };
  return rules;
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
    if (rule->Argument && rule->Default && !inlineValue) {
      value = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0 ? args[++i] : rule->Default;
    } else if (rule->Argument && !inlineValue) {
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
  if (options.Edit && (replayModes > 0 || options.Headless)) {
    error = "--edit goes with no replay option";
    return false;
  }
  if (options.Headless && options.PlayFile.empty()) {
    error = "--headless goes with --play";
    return false;
  }
  return true;
}

std::string UsageText() {
  return "Usage: zolbarix [OPTION]...\n"
         "A brick-breaking arcade game in one 692 x 482 window. It reads and writes its files\n"
         "(ZOLBA_PC.WAD, StartUp.Ini, PALYAK.DAT, LOG_FILE.TXT) in the working directory.\n"
         "\n"
         "Options:\n"
         "  --record FILE         play normally and record the run into FILE\n"
         "  --play FILE           show a recorded run in the window at its recorded pace\n"
         "  --play FILE --headless\n"
         "                        play a recorded run without a window, as fast as possible,\n"
         "                        printing each level start and the final state\n"
         "  --verify FILE         play a recorded run headless and check it against its\n"
         "                        recorded checkpoints\n"
         "  --edit [FILE]         edit the levels of FILE in the window (default PALYAK.DAT;\n"
         "                        a missing FILE starts from the built-in levels)\n"
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n"
         "\n"
         "Keys: Space starts a game (and fires with the fire paddle); H, L, the arrow keys or\n"
         "keypad 4 and 6 move the paddle; P pauses and resumes; keypad + and - change the level;\n"
         "Escape quits.\n"
         "\n"
         "Editor keys (--edit): the left mouse button paints the chosen code, the right one\n"
         "empties; the arrow keys move the cursor, Space paints, Delete empties; 1 to 9, F and .\n"
         "choose the code; Page Up / Page Down or keypad + / - go to the next / previous level\n"
         "(one past the last adds a level); N edits the name (Enter ends); E cycles the enemy\n"
         "N, D, C, T; T test-plays the level with unlimited lives (Escape returns); Ctrl+Z and\n"
         "Ctrl+Y undo and redo; Ctrl+S saves (the previous file is kept as FILE.bak); Escape\n"
         "quits, asking Y or N when there are unsaved changes.\n"
         "\n"
         "Exit status: 0 on success, 1 when the game or a replay file failed, 2 for a bad\n"
         "command line, 3 when a verified replay diverges.\n";
}

std::string VersionText() { return std::string("Zolbarix for PC ") + ZOLBARIX_VERSION + "\n"; }
