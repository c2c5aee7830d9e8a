// Game pads: the buttons' names, what each gives the game, and the reader of a pad's state.
#include "platform/Pad.h"

namespace {

// SDL's names, in SDL's order.
constexpr const char* ButtonNames[PadButtons] = {"a",
                                                 "b",
                                                 "x",
                                                 "y",
                                                 "back",
                                                 "guide",
                                                 "start",
                                                 "leftstick",
                                                 "rightstick",
                                                 "leftshoulder",
                                                 "rightshoulder",
                                                 "dpup",
                                                 "dpdown",
                                                 "dpleft",
                                                 "dpright"};

// Other spellings players write, folded as the names are (lower case, no blanks, '_' or '-').
struct TAlias {
  const char* Name;
  int Button;
};
constexpr TAlias Aliases[] = {
    {"select", PadBack},     {"view", PadBack},         {"menu", PadStart},      {"home", PadGuide},
    {"l3", PadLeftStick},    {"r3", PadRightStick},     {"lb", PadLeftShoulder}, {"rb", PadRightShoulder},
    {"l1", PadLeftShoulder}, {"r1", PadRightShoulder},  {"dpadup", PadDpUp},     {"dpaddown", PadDpDown},
    {"dpadleft", PadDpLeft}, {"dpadright", PadDpRight}, {"up", PadDpUp},         {"down", PadDpDown},
    {"left", PadDpLeft},     {"right", PadDpRight},     {"south", PadA},         {"east", PadB},
    {"west", PadX},          {"north", PadY},
};

// Every '-' goes, wherever it stands, and only the letters A to Z are lowered: "D-Pad Up" becomes
// "dpadup".
std::string Folded(const std::string& name) {
  std::string out;
  for (char c : name)
    if (c != ' ' && c != '_' && c != '-') out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

}  // namespace

std::string PadButtonName(int button) {
  return button >= 0 && button < PadButtons ? ButtonNames[button] : "";
}

// SDL's names are tried before the aliases. "D-Pad Up" matches no SDL name once folded, so the
// alias "dpadup" gives 11; a name of blanks alone folds to nothing and gives -1.
int PadButtonOfName(const std::string& name) {
  const std::string f = Folded(name);
  if (f.empty()) return -1;
  for (int b = 0; b < PadButtons; ++b)
    if (f == ButtonNames[b]) return b;
  for (const TAlias& a : Aliases)
    if (f == a.Name) return a.Button;
  return -1;
}

// Choices are laid over the defaults in order, so the last one for a button wins. Putting fire on
// PadB leaves PadA at 32 as well.
TPadMap::TPadMap(const std::vector<TPadChoice>& choices) {
  Codes[PadDpLeft] = 37;
  Codes[PadDpRight] = 39;
  Codes[PadDpUp] = 38;
  Codes[PadDpDown] = 40;
  Codes[PadA] = 32;
  Codes[PadStart] = 80;
  for (const TPadChoice& c : choices) {
    if (!InRange(c.Button)) continue;
    // The screenshot needs its own mark because its ActionCode is 0, which would read as a button
    // without a command.
    Codes[c.Button] = c.Action == TKeyAction::Screenshot ? ScreenshotMark : ActionCode(c.Action);
  }
}

// Works from the state the last Update stored, and only sets entries, so keys already held in the
// snapshot stay held. The test for a code above 0 passes over buttons with no command and the
// screenshot's.
void TPadReader::Hold(TKeyboard& keys) const {
  for (int b = 0; b < PadButtons; ++b)
    if (Last.Buttons[b] && Map.Code(b) > 0) keys.Snapshot[Map.Code(b)] = true;
  // The dead zone includes its edge: 350 gives side 0 and holds nothing, 351 holds the right
  // arrow.
  const int32_t side = Side(Last.StickX);
  if (side < 0) keys.Snapshot[SteerLeftCode] = true;
  if (side > 0) keys.Snapshot[SteerRightCode] = true;
}
