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
  std::function<bool(TOptions&, const std::string&, std::string&)> Apply;
};

const std::vector<TOptionRule>& Rules() {
  static const std::vector<TOptionRule> rules = {
      {"--help", nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Help = true; }},
      {"--version", nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Version = true; }},
      {"--record", "FILE", [](TOptions& o, const std::string& v, std::string&) { o.RecordFile = v; return true; }},
      {"--play", "FILE", [](TOptions& o, const std::string& v, std::string&) { o.PlayFile = v; return true; }},
      {"--verify", "FILE", [](TOptions& o, const std::string& v, std::string&) { o.VerifyFile = v; return true; }},
      {"--headless", nullptr, [](TOptions& o, const std::string&, std::string&) { return o.Headless = true; }},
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
         "  --sound               play sound effects (off unless given); M turns them off\n"
         "                        and on again while the game runs\n"
         "  --volume N            the effects' volume, 0 to 100 (default 60), with --sound\n"
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n"
         "\n"
         "Keys: Space starts a game (and fires with the fire paddle); H, L, the arrow keys or\n"
         "keypad 4 and 6 move the paddle; P pauses and resumes; keypad + and - change the level;\n"
         "Escape quits; with --sound, M turns the sound off and on.\n"
         "\n"
         "Exit status: 0 on success, 1 when the game or a replay file failed, 2 for a bad\n"
         "command line, 3 when a verified replay diverges.\n";
}

std::string VersionText() { return std::string("Zolbarix for PC ") + ZOLBARIX_VERSION + "\n"; }
