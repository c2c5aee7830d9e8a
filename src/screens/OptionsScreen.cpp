// The options: each command's keys and pad buttons set by pressing them, the sound and its
// volume, fullscreen, the scale, mouse steering, the question before Escape, the kept runs, the
// player's name and score server (typed) and the sending of the kept runs, each change written
// at once into the player's preferences file line by line (their comments and other lines stay).
#include <algorithm>
#include <cstdio>

#include "base/Files.h"
#include "formats/PlayerName.h"
#include "game/Palette.h"
#include "game/SoundEffects.h"
#include "screens/Screens.h"
#include "shell/PreferencesFile.h"
#include "shell/Submit.h"

namespace {

constexpr int ChosenColour = 35;
constexpr int UpCode = 38, DownCode = 40, EnterCode = 13, BackspaceCode = 8, FirstRow = 3;
// The rows under the lines: what the last change did, what the keys do here, where the file is.
constexpr int MessageRow = FirstRow + TScreens::Rows + 1, LegendRow = MessageRow + 1,
              PreferencesRow = LegendRow + 1;
// A typed server address: far longer than any the player needs.
constexpr size_t MaxServerLength = 200;
// The volume moves in steps of ten; the scale from 1 to 8, then auto.
constexpr int VolumeStep = 10;

const char* const SettingTitles[] = {"SOUND",   "VOLUME",    "FULLSCREEN", "SCALE",  "MOUSE",
                                     "CONFIRM", "KEEP RUNS", "NAME",       "SERVER", "SUBMIT"};
const char* const SettingNames[] = {"sound",        "volume",    "fullscreen", "scale",  "mouse",
                                    "confirm_quit", "keep_runs", "name",       "server", "submit"};
static_assert(std::size(SettingNames) == TScreens::Rows - KeyActionCount);

std::string OnOff(bool on) { return on ? "on" : "off"; }

bool Typed(int row) { return row == TScreens::RowName || row == TScreens::RowServer; }

// The character a press types, as the keys of a US keyboard give it (0: none). Every printable
// ASCII character can be typed; the font shows the capitals, the digits, '=' and the path's signs.
char TypedCharacter(const TKeyPress& p) {
  static const struct {
    int Code;
    char Plain, Shifted;
  } signs[] = {{189, '-', '_'}, {187, '=', '+'},    {219, '[', '{'}, {221, ']', '}'}, {220, '\\', '|'},
               {186, ';', ':'}, {222, '\'', '"'},   {192, '`', '~'}, {188, ',', '<'}, {190, '.', '>'},
               {191, '/', '?'}, {106, '*', '*'},    {107, '+', '+'}, {109, '-', '-'}, {110, '.', '.'},
               {111, '/', '/'}, {VkSpace, ' ', ' '}};
  if (p.Ctrl) return 0;
  if (p.Code >= 'A' && p.Code <= 'Z') return static_cast<char>(p.Shift ? p.Code : p.Code - 'A' + 'a');
  if (p.Code >= '0' && p.Code <= '9') return p.Shift ? ")!@#$%^&*("[p.Code - '0'] : static_cast<char>(p.Code);
  if (p.Code >= 96 && p.Code <= 105) return static_cast<char>('0' + p.Code - 96);  // the keypad's digits
  for (const auto& sign : signs)
    if (sign.Code == p.Code) return p.Shift ? sign.Shifted : sign.Plain;
  return 0;
}

// Why the name cannot stand on a score server's boards, in the font's letters; empty when it can.
std::string NameRefusal(const std::string& name) {
  switch (PlayerNameProblem(name)) {
    case TNameProblem::Empty:
    case TNameProblem::TooLong: return "A NAME IS 1 TO 16 CHARACTERS";
    case TNameProblem::NotPrintable: return "ONLY PRINTABLE ASCII IN A NAME";
    case TNameProblem::EdgeSpace: return "NO BLANK AT A NAMES START OR END";
    case TNameProblem::None: break;
  }
  return "";
}

}  // namespace

void TScreens::OptionsFrame(const TKeyboard& keys) {
  if (KeysRemapped) {
    // The key just taken, or the one that chose the row, may still be down and read as another
    // code now (with fire = W, W gives its own code while a key is awaited and Space, which
    // chooses a row, once the player's keys are back): what is down in the first reading under
    // the new keys counts as held since before, not as a press.
    KeysRemapped = false;
    for (int vk = 1; vk < 256; ++vk) WasDown[vk] = keys.Keys(vk);
  }
  if (Editing >= 0) {
    EditFrame(keys);
    DrawOptions();
    return;
  }
  if (Awaited >= 0 && PadPressed >= 0) {
    // A pad's button, whatever keys it gives now.
    Settings.Book.Apply(Settings.Keys);
    KeysRemapped = true;
    TakeButton(PadPressed);
    DrawOptions();
    return;
  }
  if (Awaited >= 0) {
    // The first key pressed now is the one; Escape leaves the command as it was.
    int pressed = 0;
    for (int vk = 1; vk < 256; ++vk)
      if (Pressed(keys, vk) && pressed == 0) pressed = vk;
    if (pressed != 0) {
      Settings.Book.Apply(Settings.Keys);
      KeysRemapped = true;
      if (pressed == VkEscape) {
        Message_ = "NOT CHANGED";
        Awaited = -1;
      } else {
        TakeKey(pressed);
      }
    }
    DrawOptions();
    return;
  }
  const bool close = Pressed(keys, OptionsKeyCode) | Pressed(keys, VkEscape);
  const bool up = Pressed(keys, UpCode), down = Pressed(keys, DownCode);
  const bool left = Pressed(keys, VkLeft), right = Pressed(keys, VkRight);
  const bool enter = Pressed(keys, EnterCode) | Pressed(keys, VkSpace);
  for (int vk = 1; vk < 256; ++vk) WasDown[vk] = keys.Keys(vk);
  if (close) {
    Page_ = TPage::None;
    return;
  }
  if (up) Row = (Row + Rows - 1) % Rows;
  if (down) Row = (Row + 1) % Rows;
  if (Row < KeyActionCount && enter) {
    // Every key gives its own code until the new one is taken, so that a key the player has
    // put on a command is seen as itself.
    Awaited = Row;
    Settings.Book.Apply({});
    KeysRemapped = true;
    Message_ = std::string("PRESS A KEY FOR ") + CommandTitle(Row) + "  OR A PAD BUTTON";
  } else if (Typed(Row) && enter) {
    if (Settings.Options.Given.count(SettingNames[Row - KeyActionCount])) {
      Message_ = "GIVEN ON THE COMMAND LINE";
    } else {
      // Every key types itself, whatever command the player put on it.
      Editing = Row;
      Edit = Row == RowName ? Settings.Options.Name : Settings.Options.Server;
      Settings.Book.Apply({});
      KeysRemapped = true;
      Message_ = Row == RowName ? "TYPE YOUR NAME  1 TO 16 CHARACTERS" : "TYPE THE SERVERS ADDRESS";
    }
  } else if (Row >= KeyActionCount && !Typed(Row) && (left || right || enter)) {
    ChangeSetting(left ? -1 : 1);
  }
  DrawOptions();
}

void TScreens::EditFrame(const TKeyboard& keys) {
  // The presses in their order: a key held gives one. What the snapshot holds now counts as held
  // once the typing ends.
  for (int vk = 1; vk < 256; ++vk) WasDown[vk] = keys.Keys(vk);
  const size_t longest = Editing == RowName ? MaxPlayerNameLength : MaxServerLength;
  for (const TKeyPress& p : KeyPresses) {
    if (p.Code == EnterCode) {
      KeepEdit();
    } else if (p.Code == VkEscape) {
      Message_ = "NOT CHANGED";
    } else if (p.Code == BackspaceCode) {
      if (!Edit.empty()) Edit.pop_back();
      continue;
    } else {
      const char c = TypedCharacter(p);
      if (c != 0 && Edit.size() < longest) Edit += c;
      continue;
    }
    Editing = -1;
    Settings.Book.Apply(Settings.Keys);
    KeysRemapped = true;
    return;
  }
}

void TScreens::KeepEdit() {
  TOptions& o = Settings.Options;
  const std::string refusal = [&]() -> std::string {
    if (Editing == RowName) return NameRefusal(Edit);
    std::string base, error;
    // Empty would mean the default server: the player types it out.
    return !Edit.empty() && ScoreServerBase(Edit, base, error) ? "" : "AN ADDRESS BEGINS HTTP OR HTTPS";
  }();
  if (!refusal.empty()) {
    Message_ = refusal + "  NOT SAVED";
    return;
  }
  const char* name = SettingNames[Editing - KeyActionCount];
  if (!Save([&](const std::string& text) { return SetPreferenceLine(text, name, Edit); })) return;
  (Editing == RowName ? o.Name : o.Server) = Edit;
  // The kept runs' sender starts with the game, on the name and the server it had then.
  Message_ = std::string(SettingTitles[Editing - KeyActionCount]) + "  AT THE NEXT START";
}

void TScreens::TakeKey(int code) {
  const int action = Awaited;
  Awaited = -1;
  std::string name;
  for (const TNamedKey& k : Settings.Book.KeysOf({}))
    if (k.Code == code) {
      name = k.Name;
      break;
    }
  const int scancode = name.empty() || !Settings.Book.ScancodeOf ? -1 : Settings.Book.ScancodeOf(name);
  if (code == HelpKeyCode || code == OptionsKeyCode || scancode == ReservedKey) {
    Message_ = FontKeyName(name) + " STAYS THE WINDOWS OWN";
    return;
  }
  if (scancode < 0) {
    Message_ = "THAT KEY HAS NO NAME HERE";
    return;
  }
  // What the key does now, with the player's keys.
  for (const TNamedKey& k : Settings.Book.KeysOf(Settings.Keys)) {
    if (k.Name != name) continue;
    for (int a = 0; a < KeyActionCount; ++a)
      for (int c : CommandCodes(static_cast<TKeyAction>(a)))
        if (c == k.Code) {
          Message_ = FontKeyName(name) + (a == action ? " IS " : " IS TAKEN BY ") + CommandTitle(a);
          return;
        }
  }
  const TKeyAction what = static_cast<TKeyAction>(action);
  Settings.Keys.push_back({what, scancode});
  Settings.Options.Keys = Settings.Keys;
  Settings.Book.Apply(Settings.Keys);
  if (Save([&](const std::string& text) { return AddPreferenceLine(text, KeyActionName(what), name); }))
    Message_ = FontKeyName(name) + " NOW " + CommandTitle(action) + "  SAVED";
}

void TScreens::TakeButton(int button) {
  const int action = Awaited;
  Awaited = -1;
  const std::string name = PadButtonName(button);
  const std::string shown = "PAD " + FontKeyName(name);
  // What the button does now, with the player's buttons.
  const TPadMap now(Settings.Options.Pad);
  const int code = now.Screenshot(button) ? ScreenshotKeyCode : now.Code(button);
  for (int a = 0; a < KeyActionCount; ++a)
    for (int c : CommandCodes(static_cast<TKeyAction>(a)))
      if (c == code) {
        Message_ = shown + (a == action ? " IS " : " IS TAKEN BY ") + CommandTitle(a);
        return;
      }
  const TKeyAction what = static_cast<TKeyAction>(action);
  Settings.Options.Pad.push_back({what, button});
  if (Settings.Book.ApplyPad) Settings.Book.ApplyPad(Settings.Options.Pad);
  if (Save([&](const std::string& text) {
        return AddPreferenceLine(text, std::string("pad_") + KeyActionName(what), name);
      }))
    Message_ = shown + " NOW " + CommandTitle(action) + "  SAVED";
}

void TScreens::ChangeSetting(int step) {
  TOptions& o = Settings.Options;
  const int setting = Row - KeyActionCount;
  const std::string name = SettingNames[setting];
  if (o.Given.count(name)) {
    Message_ = "GIVEN ON THE COMMAND LINE";
    return;
  }
  std::string value;
  switch (Row) {
    case RowSound:
      o.Sound = !o.Sound;
      // A device opened now plays at the volume chosen here.
      App.SetSoundVolume(o.Volume);
      App.SetSoundOn(o.Sound);
      if (o.Sound && !App.SoundOpen()) Game.LoadSounds();
      if (o.Sound) App.QueueSound(SndPaddle);
      value = OnOff(o.Sound);
      break;
    case RowVolume:
      o.Volume = std::clamp(o.Volume + step * VolumeStep, 0, 100);
      App.SetSoundVolume(o.Volume);
      // Heard as it changes.
      App.QueueSound(SndPaddle);
      value = std::to_string(o.Volume);
      break;
    case RowFullscreen:
      // From what the picture is now: the page may not be what its preferences say.
      o.Fullscreen = !App.Backend().FullscreenNow().value_or(o.Fullscreen);
      App.Backend().SetFullscreen(o.Fullscreen);
      value = OnOff(o.Fullscreen);
      break;
    case RowScale:
      // 1 to 8, then auto (0), in a ring.
      o.Scale =
          ((o.Scale == 0 ? MaxOptionScale : o.Scale - 1) + step + MaxOptionScale + 1) % (MaxOptionScale + 1);
      o.Scale = o.Scale == MaxOptionScale ? 0 : o.Scale + 1;
      value = o.Scale == 0 ? "auto" : std::to_string(o.Scale);
      break;
    case RowMouse:
      o.Mouse = !o.Mouse;
      if (o.Mouse) Game.SteerWithMouse();
      else Game.Input().Steering.On = false;
      value = OnOff(o.Mouse);
      break;
    case RowConfirm:
      o.ConfirmQuit = !o.ConfirmQuit;
      Settings.ConfirmQuit = o.ConfirmQuit;
      value = OnOff(o.ConfirmQuit);
      break;
    case RowKeepRuns:
      // A run is kept or not from its start: this one stays as it began.
      o.KeepRuns = !o.KeepRuns;
      value = OnOff(o.KeepRuns);
      break;
    case RowSubmit:
      // The kept runs' sender starts with the game.
      o.SubmitRuns = !o.SubmitRuns;
      value = OnOff(o.SubmitRuns);
      break;
    default: return;
  }
  if (Save([&](const std::string& text) { return SetPreferenceLine(text, name, value); }))
    Message_ =
        std::string(SettingTitles[setting]) + " " + value +
        (Row == RowScale || Row == RowKeepRuns || Row == RowSubmit ? "  AT THE NEXT START" : "  SAVED");
}

bool TScreens::Save(const std::function<std::string(const std::string&)>& edit) {
  const std::string& path = Settings.PreferencesPath;
  if (path.empty()) {
    Message_ = "NO PREFERENCES FOLDER  NOT SAVED";
    return false;
  }
  try {
    SavePreferencesText(path, edit(ReadPreferencesText(path)));
    return true;
  } catch (const Exception& e) {
    std::fprintf(stderr, "zolbarix: %s: %s%s\n", e.File.empty() ? path.c_str() : e.File.c_str(), e.what(),
                 e.Failure.empty() ? "" : (" (" + e.Failure + ")").c_str());
    Message_ = "NOT SAVED  " + std::string(e.what());
    return false;
  }
}

void TScreens::DrawOptions() {
  Game.Display().Fill(0);
  Text(1, 1, " ZOLBARIX OPTIONS ", false);
  const std::array<std::string, KeyActionCount> legend = KeyLegend();
  const TOptions& o = Settings.Options;
  for (int r = 0; r < Rows; ++r) {
    const int row = FirstRow + r + (r >= KeyActionCount ? 1 : 0);
    const TColor colour = Game.Colour(r == Row ? ChosenColour : ColourLabelBox);
    const std::string title = r < KeyActionCount ? CommandTitle(r) : SettingTitles[r - KeyActionCount];
    const size_t width = static_cast<size_t>(NameColumn - 2);
    Game.DrawText(1, static_cast<uint8_t>(row),
                  title + std::string(width - std::min(width, title.size()), ' '), colour);
    std::string value;
    if (r < KeyActionCount) {
      value = r == Awaited ? "PRESS A KEY" : legend[r].empty() ? "NONE" : legend[r];
    } else {
      switch (r) {
        case RowSound: value = o.Sound ? "ON" : "OFF"; break;
        case RowVolume: value = std::to_string(o.Volume); break;
        case RowFullscreen: {
          // What the picture is; the page starts in its frame whatever the file says.
          const std::optional<bool> now = App.Backend().FullscreenNow();
          value = now.value_or(o.Fullscreen) ? "ON" : "OFF";
          if (now && !*now && o.Fullscreen) value += "  THE FILE SAYS ON";
          break;
        }
        case RowScale: value = o.Scale == 0 ? "AUTO" : std::to_string(o.Scale); break;
        case RowMouse: value = o.Mouse ? "ON" : "OFF"; break;
        case RowConfirm: value = o.ConfirmQuit ? "ON" : "OFF"; break;
        case RowKeepRuns: value = o.KeepRuns ? "ON" : "OFF"; break;
        case RowName: value = r == Editing ? Edit + "_" : o.Name.empty() ? "NONE" : o.Name; break;
        case RowServer:
          value = r == Editing ? Edit + "_" : o.Server.empty() ? DefaultScoreServer : o.Server;
          break;
        default: value = o.SubmitRuns ? "ON" : "OFF"; break;
      }
      if (o.Given.count(SettingNames[r - KeyActionCount])) value += "  COMMAND LINE";
    }
    if (Typed(r)) {
      // As typed: the capitals of its letters and the signs of a path; what is being typed keeps
      // its end in sight.
      PathText(NameColumn, row, value, r != Editing);
    } else {
      Text(NameColumn, row, value.substr(0, static_cast<size_t>(LineWidth - NameColumn + 1)), false);
    }
  }
  if (!Message_.empty()) Text(1, MessageRow, Message_.substr(0, static_cast<size_t>(LineWidth)), true);
  Text(1, LegendRow,
       Editing >= 0           ? "ENTER KEEPS  ESCAPE DROPS THE CHANGE"
       : Row < KeyActionCount ? "ENTER SETS A KEY  F2 OR ESCAPE CLOSE"
       : Typed(Row)           ? "ENTER TO TYPE  F2 OR ESCAPE CLOSE"
                              : "LEFT RIGHT CHANGE  F2 OR ESCAPE CLOSE",
       false);
  PreferencesLines(PreferencesRow, "NONE");
}
