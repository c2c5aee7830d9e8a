// The screens' hold on the frames and the snapshots, and the question before Escape.
#include "screens/Screens.h"

#include <utility>

TScreens::TScreens(TApplication& app, TGame& game, TScreenSettings settings)
    : App(app), Game(game), Settings(std::move(settings)) {}

void TScreens::Attach() {
  auto gameFrame = Game.FrameTimer().OnTimer;
  Game.FrameTimer().OnTimer = [this, gameFrame](int32_t lag) {
    if (Page_ == TPage::None) {
      if (gameFrame) gameFrame(lag);
    } else {
      Frame();
    }
  };
  auto seen = Game.Input().OnSnapshot;
  Game.Input().OnSnapshot = [this, seen](TKeyboard& keys, TJoystick& joystick) {
    Filter(keys);
    if (seen) seen(keys, joystick);
  };
}

bool TScreens::Pressed(const TKeyboard& keys, int vk) {
  const bool down = keys.Keys(vk);
  const bool pressed = down && !WasDown[vk];
  WasDown[vk] = down;
  return pressed;
}

void TScreens::Filter(TKeyboard& keys) {
  bool& escape = keys.Snapshot[VkEscape];
  if (GiveEscape) {
    // The answer Y: the game gets the Escape it was asked about, and ends as it always did.
    GiveEscape = false;
    escape = true;
    WasDown[VkEscape] = true;
    return;
  }
  const bool help = Pressed(keys, HelpKeyCode);
  keys.Snapshot[HelpKeyCode] = false;
  if (HoldEscape) {
    if (!escape) HoldEscape = false;
    escape = false;
  }
  const bool escapePressed = Pressed(keys, VkEscape);
  if (Page_ != TPage::None) {
    // Opened by an earlier reading of this frame: the rest of the frame runs without the key.
    escape = false;
    return;
  }
  const bool options = Pressed(keys, OptionsKeyCode), hall = Pressed(keys, HallKeyCode);
  keys.Snapshot[OptionsKeyCode] = keys.Snapshot[HallKeyCode] = false;
  if (help && (Settings.HelpAnywhere || Game.Mode() == ModeTitle)) {
    OpenHelp();
  } else if (hall && Settings.HallText && !Settings.HelpAnywhere && Game.Mode() == ModeTitle) {
    OpenHall();
  } else if (options && !Settings.HelpAnywhere && Game.Mode() == ModeTitle) {
    Page_ = TPage::Options;
    Awaited = Editing = -1;
    Message_.clear();
  } else if (escapePressed && Settings.ConfirmQuit && Game.Mode() == ModePlay) {
    escape = false;
    Page_ = TPage::Quit;
  }
}

void TScreens::OpenHelp() {
  Page_ = TPage::Help;
  HelpPage_ = 0;
}

void TScreens::Frame() {
  if (!Game.Display().CanDraw()) return;
  TKeyboard keys;
  TJoystick joystick;
  // Without the focus every key reads as up, as for the game.
  if (App.Active()) App.Backend().ReadInput(keys, joystick);
  // The presses made on a screen are the screen's: none of them waits for the game (the editor
  // reads every press in order, and would take the Escape that closed the help for its own).
  TKeyPress press;
  PadPressed = -1;
  KeyPresses.clear();
  while (App.Backend().TakeKeyPress(press))
    if (press.PadButton < 0) KeyPresses.push_back(press);
    else if (PadPressed < 0) PadPressed = press.PadButton;
  switch (Page_) {
    case TPage::Help: HelpFrame(keys); break;
    case TPage::Quit: QuitFrame(keys); break;
    case TPage::Options: OptionsFrame(keys); break;
    case TPage::Hall: HallFrame(keys); break;
    case TPage::None: break;
  }
  Game.Display().Canvas.Release();
  Game.Display().Flip();
}

void TScreens::QuitFrame(const TKeyboard& keys) {
  const bool yes = Pressed(keys, YesKeyCode), no = Pressed(keys, NoKeyCode) || Pressed(keys, VkEscape);
  if (yes || no) {
    Page_ = TPage::None;
    GiveEscape = yes;
    HoldEscape = !yes;
    // The picture of play comes back with the game's next frame.
    return;
  }
  // Over the field of the frame the game drew last.
  Text(5, 12, "                      ", true);
  Text(5, 13, " END THE GAME  Y OR N ", true);
  Text(5, 14, "                      ", true);
}
