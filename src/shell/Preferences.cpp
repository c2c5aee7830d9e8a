// The preferences file: lines of "name = value", "#" starts a comment line.
#include "shell/Preferences.h"

#include <map>

#include "base/Files.h"
#include "formats/Strings.h"

namespace {

// Far more than any preferences file holds.
constexpr size_t MaxPreferencesSize = 1u << 20;

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// "on" or "off" in any case.
bool OnOff(const std::string& value, bool& on) {
  const std::string v = LowerCaseAscii(value);
  if (v != "on" && v != "off") return false;
  on = v == "on";
  return true;
}

// A whole number from low to high, without a sign or blanks.
bool Number(const std::string& value, int low, int high, int& n) {
  if (value.empty() || value.size() > 3) return false;
  n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= low && n <= high;
}

bool KeyAction(const std::string& name, TKeyAction& action) {
  for (int a = 0; a < KeyActionCount; ++a)
    if (name == KeyActionName(static_cast<TKeyAction>(a))) {
      action = static_cast<TKeyAction>(a);
      return true;
    }
  return false;
}

struct TBound {
  TKeyAction Action;
  int Line;
};

// One line: empty when it was understood and applied, else what was wrong with it.
std::string ApplyLine(const std::string& line, int number, TOptions& o, const TKeyNameLookup& keyOfName,
                      std::map<int, TBound>& bound) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return "expected 'name = value'";
  const std::string name = LowerCaseAscii(Trim(std::string_view(line).substr(0, eq)));
  const std::string value = Trim(std::string_view(line).substr(eq + 1));
  if (name.empty()) return "no name before '='";
  if (value.empty()) return "no value for '" + name + "'";
  const std::string wrong = "'" + name + "' takes ";
  const std::string got = ", not '" + value + "'";
  bool on = false;
  int n = 0;
  if (name == "sound" || name == "fullscreen" || name == "mouse" || name == "keep_runs") {
    if (!OnOff(value, on)) return wrong + "on or off" + got;
    (name == "sound"        ? o.Sound
     : name == "fullscreen" ? o.Fullscreen
     : name == "mouse"      ? o.Mouse
                            : o.KeepRuns) = on;
    return "";
  }
  if (name == "volume") {
    if (!Number(value, 0, 100, n)) return wrong + "a number from 0 to 100" + got;
    o.Volume = n;
    return "";
  }
  if (name == "scale") {
    if (LowerCaseAscii(value) == "auto") {
      o.Scale = 0;
      return "";
    }
    if (!Number(value, 1, MaxOptionScale, n)) return wrong + "a number from 1 to 8 or auto" + got;
    o.Scale = n;
    return "";
  }
  TKeyAction action;
  if (!KeyAction(name, action)) return "unknown setting '" + name + "'";
  const int scancode = keyOfName(value);
  if (scancode == ReservedKey)
    return "'" + value + "' stays the window's own key (F11 fullscreen, M the sound)";
  if (scancode < 0) return "'" + value + "' is no key name (names such as A, Left, Space, Keypad 4, F5)";
  std::string warning;
  if (auto it = bound.find(scancode); it != bound.end()) {
    warning = "the key '" + value + "' was given to " + KeyActionName(it->second.Action) + " on line " +
              std::to_string(it->second.Line) + " already; this line wins";
    for (auto k = o.Keys.begin(); k != o.Keys.end();) k = k->Scancode == scancode ? o.Keys.erase(k) : k + 1;
  }
  bound[scancode] = {action, number};
  o.Keys.push_back({action, scancode});
  return warning;
}

}  // namespace

std::string PreferencesPath(const char* xdgConfigHome, const char* home) {
  std::string base;
  if (xdgConfigHome && xdgConfigHome[0] == '/') {
    base = xdgConfigHome;
  } else if (home && *home) {
    base = std::string(home) + "/.config";
  } else {
    return "";
  }
  return base + "/zolbarix/zolbarix.conf";
}

void ApplyPreferences(std::string_view text, TOptions& options, const TKeyNameLookup& keyOfName,
                      std::vector<std::string>& warnings) {
  std::map<int, TBound> bound;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::string what = ApplyLine(line, number, options, keyOfName, bound);
    if (!what.empty()) warnings.push_back("line " + std::to_string(number) + ": " + what);
  }
}

void ReadPreferences(const std::string& path, TOptions& options, const TKeyNameLookup& keyOfName,
                     std::vector<std::string>& warnings) {
  if (path.empty()) return;
  std::vector<uint8_t> bytes;
  try {
    // By its path: the one file of the game outside the working directory.
    bytes = ReadWholeFile(path, MaxPreferencesSize, true);
  } catch (const Exception& e) {
    const auto* io = dynamic_cast<const EInOutError*>(&e);
    if (io && io->Code == IoFileNotFound) return;
    warnings.push_back(path + ": " + e.what() + (e.Failure.empty() ? "" : " (" + e.Failure + ")") +
                       "; the preferences are left out");
    return;
  }
  std::vector<std::string> lines;
  ApplyPreferences(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), options,
                   keyOfName, lines);
  for (const std::string& w : lines) warnings.push_back(path + ": " + w);
}
