// The preferences file: lines of "name = value", "#" starts a comment line.
#include "shell/Preferences.h"

#include <cstdlib>
#include <map>

#include "base/Files.h"
#include "formats/PlayerName.h"
#include "formats/Strings.h"
#include "shell/Submit.h"
#ifdef _WIN32
#include "base/WideText.h"
#endif

namespace {

// Far more than any preferences file holds.
constexpr size_t MaxPreferencesSize = 1u << 20;

// Only the end loses '\r', so a line from a file with "\r\n" endings reads like any other. A
// string of nothing but blanks comes back empty, which the callers test for.
std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// "on" or "off" in any case.
bool OnOff(const std::string& value, bool& on) {
  // The answer goes into on only when the word is known; otherwise on keeps its value and false
  // tells the caller to warn.
  const std::string v = LowerCaseAscii(value);
  if (v != "on" && v != "off") return false;
  on = v == "on";
  return true;
}

// A whole number from low to high, without a sign or blanks.
bool Number(const std::string& value, int low, int high, int& n) {
  // At most three digits get through, so n can't overflow below. "100" passes, "0100" is refused
  // for its length and "+5" for its sign. n is overwritten even when the answer is false, so
  // callers use it only after true.
  if (value.empty() || value.size() > 3) return false;
  n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= low && n <= high;
}

// Compares with the table of action names exactly. ApplyLine passes the name in lower case, so an
// action whose name held a capital could never be matched.
bool KeyAction(const std::string& name, TKeyAction& action) {
  for (int a = 0; a < KeyActionCount; ++a)
    if (name == KeyActionName(static_cast<TKeyAction>(a))) {
      action = static_cast<TKeyAction>(a);
      return true;
    }
  return false;
}

// Which action last took a key, and on which line. It serves the warning about a key given twice;
// the bindings themselves are in TOptions::Keys.
struct TBound {
  TKeyAction Action;
  int Line;
};

// What the lines bound so far: keys by scancode, pad buttons by number.
struct TBindings {
  std::map<int, TBound> Keys, Buttons;
};

int Thing(const TKeyChoice& c) { return c.Scancode; }
int Thing(const TPadChoice& c) { return c.Button; }

// Binds what (a key or a button, named value) to the action; a second binding of the same thing
// says so and wins. choices holds the bindings in their order.
template <typename Choice>
std::string Bind(std::map<int, TBound>& bound, std::vector<Choice>& choices, int what, TKeyAction action,
                 int number, const std::string& kind, const std::string& value) {
  std::string warning;
  if (auto it = bound.find(what); it != bound.end()) {
    warning = "the " + kind + " '" + value + "' was given to " + KeyActionName(it->second.Action) +
              " on line " + std::to_string(it->second.Line) + " already; this line wins";
    std::erase_if(choices, [what](const Choice& c) { return Thing(c) == what; });
  }
  bound[what] = {action, number};
  choices.push_back({action, what});
  return warning;
}

// One line: empty when it was understood and applied, else what was wrong with it.
std::string ApplyLine(const std::string& line, int number, TOptions& o, const TKeyNameLookup& keyOfName,
                      const TKeyNameHint& nearest, TBindings& bound) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return "expected 'name = value'";
  const std::string name = LowerCaseAscii(Trim(std::string_view(line).substr(0, eq)));
  const std::string value = Trim(std::string_view(line).substr(eq + 1));
  if (name.empty()) return "no name before '='";
  if (value.empty()) return "no value for '" + name + "'";
  // Whatever reads the value would stop at the NUL and take what stands before it.
  if (line.find('\0') != std::string::npos) return "the line holds a NUL byte";
  const std::string wrong = "'" + name + "' takes ";
  const std::string got = ", not '" + value + "'";
  bool on = false;
  int n = 0;
  if (name == "sound" || name == "fullscreen" || name == "mouse" || name == "keep_runs" || name == "submit" ||
      name == "confirm_quit") {
    if (!OnOff(value, on)) return wrong + "on or off" + got;
    (name == "sound"        ? o.Sound
     : name == "fullscreen" ? o.Fullscreen
     : name == "mouse"      ? o.Mouse
     : name == "keep_runs"  ? o.KeepRuns
     : name == "submit"     ? o.SubmitRuns
                            : o.ConfirmQuit) = on;
    return "";
  }
  // Checked as the command line checks them; a bad one is left out, so that no run goes to the
  // server under it.
  if (name == "server") {
    std::string base, error;
    if (!ScoreServerBase(value, base, error)) return wrong + ScoreServerRule + got;
    o.Server = value;
    return "";
  }
  if (name == "name") {
    const TNameProblem problem = PlayerNameProblem(value);
    if (problem != TNameProblem::None) return wrong + PlayerNameRule + ": " + PlayerNameProblemText(problem);
    o.Name = value;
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
  if (name.starts_with("pad_") && KeyAction(name.substr(4), action)) {
    const int button = PadButtonOfName(value);
    if (button < 0)
      return "'" + value + "' is no pad button (SDL's names: a, b, x, y, back, guide, start, leftstick, " +
             "rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright)";
    return Bind(bound.Buttons, o.Pad, button, action, number, "pad button", value);
  }
  if (!KeyAction(name, action)) return "unknown setting '" + name + "'";
  const int scancode = keyOfName(value);
  if (scancode == ReservedKey)
    return "'" + value + "' stays the window's own key (F11 fullscreen, M the sound)";
  if (scancode < 0) {
    // Not "near": a macro of the Windows headers.
    const std::string close = nearest ? nearest(value) : "";
    return "'" + value + "' is no key name (" +
           (close.empty() ? "names such as A, Left, Space, Keypad 4, F5" : "the nearest: " + close) + ")";
  }
  return Bind(bound.Keys, o.Keys, scancode, action, number, "key", value);
}

}  // namespace

// A relative XDG_CONFIG_HOME is passed over in favour of home. The empty result makes
// ReadPreferences return at once.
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

std::string WindowsPreferencesPath(const char* appData) {
  if (!appData) return "";
  const std::string base = appData;
  const bool drive = base.size() >= 3 && base[1] == ':' && (base[2] == '\\' || base[2] == '/');
  const bool share = base.rfind("\\\\", 0) == 0;
  if (!drive && !share) return "";
  const bool slash = base.back() == '\\' || base.back() == '/';
  return base + (slash ? "" : "\\") + "Zolbarix\\zolbarix.conf";
}

std::string PreferencesPathHere() {
#ifdef _WIN32
  // The wide form: a folder named in letters outside the system's code page stays whole.
  const wchar_t* appData = _wgetenv(L"APPDATA");
  return appData ? WindowsPreferencesPath(Narrow(appData).c_str()) : "";
#elif defined(ZOLBARIX_NODE_FLAVOUR)
  // The node program of the browser build plays replays on the files of its working directory;
  // the page's folder is the page's alone.
  return "";
#elif defined(__EMSCRIPTEN__)
  // The page's own folder (web/page.js), which the page keeps across reloads.
  return "/player/zolbarix.conf";
#else
  return PreferencesPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
#endif
}

void ApplyPreferences(std::string_view text, TOptions& options, const TKeyNameLookup& keyOfName,
                      std::vector<std::string>& warnings, const TKeyNameHint& nearest) {
  TBindings bound;
  // An editor's UTF-8 byte-order mark says nothing.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  size_t unsaid = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::string what = ApplyLine(line, number, options, keyOfName, nearest, bound);
    if (what.empty()) continue;
    if (warnings.size() < MaxPreferenceWarnings)
      warnings.push_back("line " + std::to_string(number) + ": " + what);
    else ++unsaid;
  }
  // A file that is not preferences at all gets a few lines, not one for each of its lines.
  if (unsaid > 0)
    warnings.push_back("and " + std::to_string(unsaid) + " more line" + (unsaid == 1 ? "" : "s") +
                       " with a warning, not named");
}

void ReadPreferences(const std::string& path, TOptions& options, const TKeyNameLookup& keyOfName,
                     std::vector<std::string>& warnings, const TKeyNameHint& nearest) {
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
                   keyOfName, lines, nearest);
  for (const std::string& w : lines) warnings.push_back(path + ": " + w);
}
