// The options: each command's keys and pad buttons set by pressing them, the sound and its
// volume, fullscreen, the scale, mouse steering, the question before Escape and the kept runs,
// each change written at once into the player's preferences file line by line (their comments
// and other lines stay).
#include <algorithm>
#include <cstdio>

#include "base/Files.h"
#include "game/Palette.h"
#include "game/SoundEffects.h"
#include "screens/Screens.h"
#include "shell/PreferencesFile.h"

namespace {

constexpr int ChosenColour = 35;
constexpr int UpCode = 38, DownCode = 40, EnterCode = 13, FirstRow = 3;
// The volume moves in steps of ten; the scale from 1 to 8, then auto.
constexpr int VolumeStep = 10;

const char* const SettingTitles[] = {"SOUND", "VOLUME",  "FULLSCREEN", "SCALE",
                                     "MOUSE", "CONFIRM", "KEEP RUNS"};
const char* const SettingNames[] = {"sound", "volume",       "fullscreen", "scale",
                                    "mouse", "confirm_quit", "keep_runs"};

std::string OnOff(bool on) { return on ? "on" : "off"; }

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
  } else if (Row >= KeyActionCount && (left || right || enter)) {
    ChangeSetting(left ? -1 : 1);
  }
  DrawOptions();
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
      o.Fullscreen = !o.Fullscreen;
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
    default: return;
  }
  if (Save([&](const std::string& text) { return SetPreferenceLine(text, name, value); }))
    Message_ = std::string(SettingTitles[setting]) + " " + value +
               (Row == RowScale || Row == RowKeepRuns ? "  AT THE NEXT START" : "  SAVED");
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
        case RowFullscreen: value = o.Fullscreen ? "ON" : "OFF"; break;
        case RowScale: value = o.Scale == 0 ? "AUTO" : std::to_string(o.Scale); break;
        case RowMouse: value = o.Mouse ? "ON" : "OFF"; break;
        case RowConfirm: value = o.ConfirmQuit ? "ON" : "OFF"; break;
        default: value = o.KeepRuns ? "ON" : "OFF"; break;
      }
      if (o.Given.count(SettingNames[r - KeyActionCount])) value += "  COMMAND LINE";
    }
    Text(NameColumn, row, value.substr(0, static_cast<size_t>(LineWidth - NameColumn + 1)), false);
  }
  if (!Message_.empty()) Text(1, 19, Message_.substr(0, static_cast<size_t>(LineWidth)), true);
  Text(1, 21, "UP DOWN CHOOSE  ENTER SETS A KEY", false);
  Text(1, 22, "LEFT RIGHT CHANGE  F2 OR ESCAPE CLOSE", false);
  PreferencesLines(23, "NONE");
}
