// The window's input on SDL without a display: key presses reported one by one however short
// (with X11's own key events and without), and pads through SDL's game controllers on virtual
// devices (SDL's virtual joystick API, so no device is needed): the d-pad, the stick and the buttons as the
// game's keys, plugging in and out, the player's buttons, and a joystick SDL knows no mapping for steering by
// its axis.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/Pad.h"
#include "platform/WindowInput.h"

namespace {

class WindowPad : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
  void TearDown() override {
    Input.CloseJoystick();
    Unplug();
    SDL_Quit();
  }
  // A virtual device plugged in: a game controller with every button and axis, or a plain
  // joystick SDL knows no mapping for.
  void Plug(bool controller = true) {
    const int i = controller
                      ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                  SDL_CONTROLLER_BUTTON_MAX, 0)
                      : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    ASSERT_GE(i, 0) << SDL_GetError();
    Device = SDL_JoystickOpen(i);
    ASSERT_NE(Device, nullptr) << SDL_GetError();
    Index = i;
  }
  void Unplug() {
    if (!Device) return;
    SDL_JoystickClose(Device);
    SDL_JoystickDetachVirtual(Index);
    Device = nullptr;
  }
  void Button(int b, bool down) { SDL_JoystickSetVirtualButton(Device, b, down ? 1 : 0); }
  void Axis(int a, int16_t v) { SDL_JoystickSetVirtualAxis(Device, a, v); }
  // One frame's reading.
  void Read() {
    Input.NewPass();
    Input.Read(Keys, Joy, true);
  }
  std::vector<TKeyPress> Presses() {
    std::vector<TKeyPress> out;
    for (TKeyPress p; Input.TakeKeyPress(p);) out.push_back(p);
    return out;
  }
  // A key going down at SDL's time at (ms).
  static SDL_KeyboardEvent Key(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = KMOD_NONE,
                               bool repeat = false, uint32_t at = 1000) {
    SDL_KeyboardEvent k{};
    k.timestamp = at;
    k.type = SDL_KEYDOWN;
    k.keysym.scancode = sc;
    k.keysym.sym = sym;
    k.keysym.mod = mod;
    k.repeat = repeat ? 1 : 0;
    return k;
  }

  TWindowInput Input;
  TKeyboard Keys;
  TJoystick Joy;
  SDL_Joystick* Device = nullptr;
  int Index = -1;
};

TEST_F(WindowPad, TheDpadStickAndButtonsAreTheGamesKeysAndPresses) {
  Plug();
  Read();
  EXPECT_TRUE(Presses().empty());
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Read();
  EXPECT_TRUE(Keys.Keys(37));
  EXPECT_EQ(Presses(), (std::vector<TKeyPress>{{37, false, false, PadDpLeft}}));
  Read();
  EXPECT_TRUE(Keys.Keys(37)) << "held";
  EXPECT_TRUE(Presses().empty()) << "one press while held";
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Button(SDL_CONTROLLER_BUTTON_START, true);
  Button(SDL_CONTROLLER_BUTTON_BACK, true);
  Read();
  EXPECT_FALSE(Keys.Keys(37));
  EXPECT_TRUE(Keys.Keys(32));
  EXPECT_TRUE(Keys.Keys(80));
  // Back gives the game no key; the editor reads its press.
  EXPECT_EQ(Presses(),
            (std::vector<TKeyPress>{
                {32, false, false, PadA}, {0, false, false, PadBack}, {80, false, false, PadStart}}));
  for (int b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK})
    Button(b, false);
  // The left stick past its dead zone; inside it, nothing.
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  Read();
  EXPECT_TRUE(Keys.Keys(39));
  EXPECT_EQ(Presses(), (std::vector<TKeyPress>{{39}}));
  Axis(SDL_CONTROLLER_AXIS_LEFTX, -8000);
  Read();
  EXPECT_FALSE(Keys.Keys(37) || Keys.Keys(39));
  EXPECT_EQ(Joy.X, 0) << "a pad reaches the game as keys only";
}

TEST_F(WindowPad, APadPluggedOutMidMoveHoldsNothingAndOnePluggedInIsFound) {
  Plug();
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Read();
  ASSERT_TRUE(Keys.Keys(39));
  Unplug();
  Read();
  EXPECT_FALSE(Keys.Keys(39));
  Read();
  EXPECT_FALSE(Keys.Keys(39));
  Presses();
  // A new pad is looked for once a second.
  Plug();
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  SDL_Delay(1100);
  Read();
  EXPECT_TRUE(Keys.Keys(39));
  EXPECT_EQ(Presses(), (std::vector<TKeyPress>{{39, false, false, PadDpRight}}));
}

TEST_F(WindowPad, ThePlayersButtonsGiveTheirCommandsCodes) {
  Input.SetPad(TPadMap({{TKeyAction::Fire, PadB}, {TKeyAction::Screenshot, PadY}}));
  Plug();
  Button(SDL_CONTROLLER_BUTTON_B, true);
  Button(SDL_CONTROLLER_BUTTON_Y, true);
  Read();
  EXPECT_TRUE(Keys.Keys(32));
  EXPECT_TRUE(Input.TakeScreenshotRequest());
  EXPECT_FALSE(Input.TakeScreenshotRequest());
  EXPECT_EQ(Presses(), (std::vector<TKeyPress>{{32, false, false, PadB}}));
}

TEST_F(WindowPad, AJoystickWithoutAMappingSteersByItsAxisAsJoysticksAlwaysDid) {
  Plug(false);
  Axis(0, -32767);
  Button(0, true);
  Read();
  EXPECT_EQ(Joy.X, -1000);
  EXPECT_FALSE(Keys.Keys(32));
  EXPECT_TRUE(Presses().empty());
}

TEST_F(WindowPad, EveryKeyPressIsReportedOnceInOrderWithItsModifiers) {
  // Down and up again before any reading, the way xdotool's shortest presses come.
  EXPECT_FALSE(Input.KeyDown(Key(SDL_SCANCODE_SPACE, SDLK_SPACE)));
  Input.KeyUp(Key(SDL_SCANCODE_SPACE, SDLK_SPACE));
  Input.KeyDown(Key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL));
  Input.KeyDown(Key(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL | KMOD_LSHIFT));
  Input.KeyDown(Key(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL, true, 1500));  // the key's repeat is no press
  Input.KeyUp(Key(SDL_SCANCODE_S, SDLK_s));
  Input.KeyDown(Key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL));  // quits, counted apart
  Input.KeyDown(Key(SDL_SCANCODE_F12, SDLK_F12));          // the screenshot, counted apart
  EXPECT_TRUE(Input.KeyDown(Key(SDL_SCANCODE_F11, SDLK_F11)));
  Input.KeyDown(Key(SDL_SCANCODE_M, SDLK_m));
  Input.KeyDown(Key(SDL_SCANCODE_SPACE, SDLK_SPACE));
  EXPECT_EQ(Presses(), (std::vector<TKeyPress>{{32}, {17, true}, {'S', true, true}, {77}, {32}}));
  EXPECT_TRUE(Input.TakeQuitRequest());
  EXPECT_TRUE(Input.TakeScreenshotRequest());
  // The snapshot still sees each key once, as the rules read it.
  Input.Read(Keys, Joy, false);
  EXPECT_TRUE(Keys.Keys(32) && Keys.Keys('S') && Keys.Keys(77));
  // Presses of one key a millisecond apart, which SDL on X11 reports as the key's repeat with no
  // release between, are presses each; the keyboard's own repeat, half a second on, is none.
  for (uint32_t at : {2000u, 2001u, 2002u, 2003u, 2600u, 2640u})
    Input.KeyDown(Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, at != 2000u, at));
  EXPECT_EQ(Presses(), (std::vector<TKeyPress>(4, TKeyPress{8})));
  for (uint32_t at : {3000u, 3001u, 3002u})
    Input.KeyDown(Key(SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, at != 3000u, at));
  int shots = 0;
  while (Input.TakeScreenshotRequest()) ++shots;
  EXPECT_EQ(shots, 3);

  // More presses than a frame could leave waiting: the first ones are kept, in order.
  for (int i = 0; i < 200; ++i)
    Input.KeyDown(Key(i % 2 ? SDL_SCANCODE_A : SDL_SCANCODE_B, i % 2 ? SDLK_a : SDLK_b));
  const std::vector<TKeyPress> many = Presses();
  ASSERT_GE(many.size(), 64u);
  for (size_t i = 0; i < many.size(); ++i) EXPECT_EQ(many[i].Code, i % 2 ? 'A' : 'B') << i;
}

// Where X11's own key events come along (SystemKey), a repeat SDL reports after a release it
// swallowed is a press, and the keyboard's own repeat is none, whatever SDL's times say: a program
// held up reads a quick stream of presses long after the first, and a held key's repeats together
// with its press. Each event is one word: P or R and X11's key code (its press or release), then
// SDL's key going down ('d'), its repeat ('r', at SDL's time after the '@'), or its release ('u').
TEST_F(WindowPad, ARepeatAfterAReleaseSdlSwallowedIsAPress) {
  struct TCase {
    const char* Name;
    const char* Events;
    size_t Presses;
  } const cases[] = {
      {"quick presses read late", "P22 d@1000 R22 P22 r@1000 R22 P22 r@1700 R22 P22 r@2400", 4},
      {"the keyboard's repeat read with its press", "P22 d@1000 P22 r@1000 P22 r@1001 P22 r@1001", 1},
      {"the keyboard's repeat read on time", "P22 d@1000 P22 r@1500 P22 r@1533", 1},
      {"a release SDL reported", "P22 d@1000 R22 u P22 d@1010 P22 r@1600", 2},
      {"another key's release", "P22 d@1000 P50 R50 P22 r@1001", 1},
      {"a release then another key's press", "P22 d@1000 R22 P50 P22 r@1001", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWindowInput input;
    std::istringstream words(c.Events);
    for (std::string w; words >> w;) {
      const uint32_t number =
          w.size() > 1 ? static_cast<uint32_t>(std::stoul(w.substr(w[1] == '@' ? 2 : 1))) : 0;
      if (w[0] == 'P' || w[0] == 'R') input.SystemKey(w[0] == 'P', number);
      if (w[0] == 'd' || w[0] == 'r')
        input.KeyDown(Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, w[0] == 'r', number));
      if (w[0] == 'u') input.KeyUp(Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
    }
    size_t presses = 0;
    for (TKeyPress p; input.TakeKeyPress(p); ++presses) EXPECT_EQ(p.Code, 8);
    EXPECT_EQ(presses, c.Presses);
  }
}

}  // namespace
