// The kernel's list of input devices read for joysticks: the window starts SDL's joystick
// support only when the list names one, so a joystick the test misses would never be read.
#include "platform/InputDevices.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

struct TDeviceCase {
  const char* Name;
  const char* List;
  bool Joystick;
};

// Blocks as Linux writes them (64-bit words).
constexpr const char* Keyboard =
    "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
    "N: Name=\"AT Translated Set 2 keyboard\"\n"
    "H: Handlers=sysrq kbd event0 leds\n"
    "B: EV=120013\n"
    "B: KEY=402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe\n"
    "B: MSC=10\n";
constexpr const char* Mouse =
    "I: Bus=0003 Vendor=046d Product=c077 Version=0111\n"
    "N: Name=\"Logitech USB Optical Mouse\"\n"
    "H: Handlers=mouse0 event3\n"
    "B: EV=17\n"
    "B: KEY=ff0000 0 0 0 0\n"
    "B: REL=903\n";
// Absolute axes and BTN_TOUCH, BTN_TOOL_FINGER: not a joystick.
constexpr const char* Touchpad =
    "N: Name=\"SynPS/2 Synaptics TouchPad\"\n"
    "H: Handlers=mouse1 event6\n"
    "B: EV=b\n"
    "B: KEY=e520 10000 0 0 0 0\n"
    "B: ABS=660800011000003\n";
// A gamepad without the joystick driver loaded: BTN_SOUTH (0x130) and its neighbours.
constexpr const char* Gamepad =
    "N: Name=\"Logitech Gamepad F310\"\n"
    "H: Handlers=event5\n"
    "B: EV=20000b\n"
    "B: KEY=7cdb000000000000 0 0 0 0\n"
    "B: ABS=3003f\n";
// A joystick's BTN_TRIGGER (0x120) alone.
constexpr const char* Stick =
    "N: Name=\"Old Stick\"\n"
    "H: Handlers=event7\n"
    "B: EV=b\n"
    "B: KEY=100000000 0 0 0 0\n"
    "B: ABS=3\n";
// Only the extra "trigger happy" buttons (0x2c0 on).
constexpr const char* Pad =
    "N: Name=\"Dance Pad\"\n"
    "H: Handlers=event8\n"
    "B: EV=b\n"
    "B: KEY=f 0 0 0 0 0 0 0 0 0 0 0\n"
    "B: ABS=3\n";
// Buttons in the joystick range but no axes (a remote control): not a joystick.
constexpr const char* NoAxes =
    "N: Name=\"Remote\"\n"
    "H: Handlers=kbd event9\n"
    "B: EV=3\n"
    "B: KEY=ffff 0 0 0 0\n";
constexpr const char* JsHandler =
    "N: Name=\"Any Joystick\"\n"
    "H: Handlers=js0 event10\n"
    "B: EV=1\n";

std::string Join(std::initializer_list<const char*> blocks) {
  std::string out;
  for (const char* b : blocks) out += std::string(b) + "\n";
  return out;
}

class InputDevicesTest : public ::testing::TestWithParam<TDeviceCase> {};

TEST_P(InputDevicesTest, TellsJoysticksFromTheOtherDevices) {
  EXPECT_EQ(ListsJoystick(GetParam().List, 64), GetParam().Joystick) << GetParam().List;
}

// A 32-bit kernel writes the same bitmaps in words of 32 bits: the gamepad's buttons at 0x130
// are then in the tenth word, not the fifth.
TEST(InputDevices, ReadsTheWordsAsWideAsTheKernelWritesThem) {
  const char* gamepad32 =
      "N: Name=\"Logitech Gamepad F310\"\n"
      "H: Handlers=event5\n"
      "B: EV=20000b\n"
      "B: KEY=7cdb0000 0 0 0 0 0 0 0 0 0\n"
      "B: ABS=3003f\n";
  EXPECT_TRUE(ListsJoystick(gamepad32, 32));
  EXPECT_FALSE(ListsJoystick(gamepad32, 64));
  EXPECT_FALSE(ListsJoystick(Gamepad, 32));
}

const std::string Desk = Join({Keyboard, Mouse, Touchpad});
const std::string DeskWithPad = Join({Keyboard, Gamepad, Mouse});
const std::string LastBlockUnended = Join({Keyboard, Mouse}) + Stick;
const std::string Damaged = std::string(Keyboard) + "B: KEY=zz 7cdb000000000000\nB: EV=b\n\n";

INSTANTIATE_TEST_SUITE_P(Lists, InputDevicesTest,
                         ::testing::Values(TDeviceCase{"Empty", "", false},
                                           TDeviceCase{"KeyboardMouseTouchpad", Desk.c_str(), false},
                                           TDeviceCase{"GamepadAmongThem", DeskWithPad.c_str(), true},
                                           TDeviceCase{"JoystickTrigger", Stick, true},
                                           TDeviceCase{"TriggerHappyButtons", Pad, true},
                                           TDeviceCase{"ButtonsWithoutAxes", NoAxes, false},
                                           TDeviceCase{"JoystickHandler", JsHandler, true},
                                           TDeviceCase{"LastBlockWithoutBlankLine", LastBlockUnended.c_str(),
                                                       true},
                                           TDeviceCase{"DamagedBitmap", Damaged.c_str(), false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The look once a second: the list is read when the device folder is new, changed, or not yet
// seen unchanged twice, and never without the folder; otherwise the last answer holds.
TEST(JoystickLook, ReadsTheListOnlyWhenTheDeviceFolderMayHaveChanged) {
  const TChangeMark none{}, early{true, 5, 9, 100, 1}, later{true, 5, 9, 100, 2};
  struct TStep {
    TChangeMark Folder;
    bool ListSays;
    bool ExpectRead, ExpectAnswer;
  };
  const TStep steps[] = {
      {none, true, false, false},   // no device nodes: nothing SDL could open, the list unread
      {early, false, true, false},  // the folder appears: read
      {early, true, true, true},    // unchanged once: read again, a change in the first look's tick
      {early, false, false, true},  // unchanged twice: the answer holds, nothing read
      {early, false, false, true},
      {later, false, true, false},  // a device came or went
      {later, false, true, false},
      {later, true, false, false},  // a change the folder's time cannot show is not seen, by design
      {none, true, false, false},   // the folder went away
      {later, true, true, true},    // and came back: read at once
  };
  TJoystickLook look;
  int step = 0;
  for (const TStep& s : steps) {
    bool read = false;
    const bool answer = look.MayBeThere(s.Folder, [&] {
      read = true;
      return s.ListSays;
    });
    EXPECT_EQ(read, s.ExpectRead) << "look " << step;
    EXPECT_EQ(answer, s.ExpectAnswer) << "look " << step;
    ++step;
  }
}

#if !defined(_WIN32)
// The mark the look keeps moves when an entry comes into the folder or leaves it (the device
// folder is looked at on Linux alone).
TEST(JoystickLook, AFolderChangeMarkMovesWithItsEntries) {
  char templ[] = "/tmp/zx-look-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string folder = templ, node = folder + "/event7";
  EXPECT_FALSE(ChangeMarkOf(folder + "/nothing").There);
  const TChangeMark before = ChangeMarkOf(folder);
  ASSERT_TRUE(before.There);
  EXPECT_EQ(ChangeMarkOf(folder), before);
  // The folder's time moves by the clock's tick: wait past one so the change can show.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int fd = ::open(node.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const TChangeMark added = ChangeMarkOf(folder);
  EXPECT_NE(added, before);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(::unlink(node.c_str()), 0);
  EXPECT_NE(ChangeMarkOf(folder), added);
  ::rmdir(templ);
}
#endif

}  // namespace
