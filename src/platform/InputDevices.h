// Whether the system lists an input device that may be a joystick, from the kernel's list of
// input devices (/proc/bus/input/devices on Linux). The window starts SDL's joystick support,
// which loads the device manager's library and watches for devices, only once such a device is
// there. Plain text work, no SDL.
#pragma once

#include <string_view>

// Where Linux lists its input devices.
constexpr const char* InputDeviceList = "/proc/bus/input/devices";

// True when one of the devices in the text of the list is handled as a joystick (a "jsN"
// handler) or reports absolute axes together with a joystick's or a gamepad's buttons (BTN_JOYSTICK
// to BTN_GAMEPAD's last, or the extra "trigger happy" buttons), as joysticks and gamepads do and
// keyboards, mice, touchpads and accelerometers do not.
// The list writes its bitmaps a kernel word at a time: wordBits is the kernel's long (the
// program's own on Linux, KernelWordBits).
bool ListsJoystick(std::string_view devices, int wordBits);
constexpr int KernelWordBits = 8 * static_cast<int>(sizeof(long));
