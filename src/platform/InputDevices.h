// Whether the system lists an input device that may be a joystick, from the kernel's list of
// input devices (/proc/bus/input/devices on Linux). The window starts SDL's joystick support,
// which loads the device manager's library and watches for devices, only once such a device is
// there. Plain text work, no SDL.
#pragma once

#include <functional>
#include <string_view>

#include "base/Files.h"

// Where Linux lists its input devices, and the folder of their device nodes, which SDL opens.
constexpr const char* InputDeviceList = "/proc/bus/input/devices";
constexpr const char* InputDeviceFolder = "/dev/input";

// True when one of the devices in the text of the list is handled as a joystick (a "jsN"
// handler) or reports absolute axes together with a joystick's or a gamepad's buttons (BTN_JOYSTICK
// to BTN_GAMEPAD's last, or the extra "trigger happy" buttons), as joysticks and gamepads do and
// keyboards, mice, touchpads and accelerometers do not.
// The list writes its bitmaps a kernel word at a time: wordBits is the kernel's long (the
// program's own on Linux, KernelWordBits).
bool ListsJoystick(std::string_view devices, int wordBits);
constexpr int KernelWordBits = 8 * static_cast<int>(sizeof(long));

// The look for a joystick, once a second while none is open: the list is read again only when
// the device folder's entries have changed since the last reading (a device came or went), and
// without the folder no joystick can be opened, so the list is not read at all. A folder's time
// moves by the system clock's tick, so a second change within the tick of a look leaves it as
// that look saw it: a new mark is trusted only once the next look finds it unchanged, and the
// list is read at both. A steady machine costs one look at the folder a second.
class TJoystickLook {
 public:
  // folderNow: the device folder's mark now; readList: reads the list and answers ListsJoystick
  // of it (true when it cannot be read).
  bool MayBeThere(const TChangeMark& folderNow, const std::function<bool()>& readList) {
    if (!folderNow.There) {
      Read = false;
      return false;
    }
    const bool unchanged = Read && folderNow == Folder;
    if (!unchanged || !Confirmed) Answer = readList();
    Confirmed = unchanged;
    Folder = folderNow;
    Read = true;
    return Answer;
  }

 private:
  TChangeMark Folder;
  bool Read = false, Confirmed = false, Answer = false;
};
