// The kernel's list of input devices, read for joysticks (see InputDevices.h).
#include "platform/InputDevices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Event types and key codes of the kernel's input interface.
constexpr int EvKey = 1, EvAbs = 3;
constexpr int FirstJoystickButton = 0x120, LastGamepadButton = 0x13f;
constexpr int FirstTriggerHappy = 0x2c0, LastTriggerHappy = 0x2ff;

// A bitmap as the list writes it: words of hexadecimal digits without leading zeros, the most
// significant first; returned least significant first.
std::vector<uint64_t> Words(std::string_view hex) {
  // Scanning from the end of the text puts the least significant word first: "3 1f" gives {0x1f,
  // 0x3}.
  std::vector<uint64_t> words;
  size_t end = hex.size();
  while (end > 0) {
    while (end > 0 && hex[end - 1] == ' ') --end;
    size_t start = end;
    while (start > 0 && hex[start - 1] != ' ') --start;
    if (start == end) break;
    uint64_t w = 0;
    for (size_t i = start; i < end; ++i) {
      const char c = hex[i];
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      // One character that is not a hexadecimal digit discards the whole bitmap, which then reads
      // as having no bits set.
      if (d < 0) return {};
      w = (w << 4) | static_cast<uint64_t>(d);
    }
    words.push_back(w);  // least significant first
    end = start;
  }
  return words;
}

// Words past the end count as zero, since the list may leave out leading ones. Bit 0x120 (288) is
// bit 32 of word 4 with 64-bit words, and bit 0 of word 9 with 32-bit words.
bool AnyBit(const std::vector<uint64_t>& words, int wordBits, int first, int last) {
  for (int bit = first; bit <= last; ++bit) {
    const size_t word = static_cast<size_t>(bit / wordBits);
    if (word < words.size() && ((words[word] >> (bit % wordBits)) & 1u)) return true;
  }
  return false;
}

// What one device's block has told so far. It is judged only when the block ends, so the order of
// its lines does not matter.
struct TDevice {
  bool JsHandler = false;
  std::vector<uint64_t> Events, Keys;
  bool IsJoystick(int wordBits) const {
    if (JsHandler) return true;
    if (!AnyBit(Events, wordBits, EvAbs, EvAbs) || !AnyBit(Events, wordBits, EvKey, EvKey)) return false;
    return AnyBit(Keys, wordBits, FirstJoystickButton, LastGamepadButton) ||
           AnyBit(Keys, wordBits, FirstTriggerHappy, LastTriggerHappy);
  }
};

}  // namespace

bool ListsJoystick(std::string_view devices, int wordBits) {
  // With any other word size the bitmaps cannot be indexed, so the answer is that there may be a
  // joystick.
  if (wordBits != 32 && wordBits != 64) return true;
  TDevice device;
  size_t pos = 0;
  // The <= allows a last pass at the very end of the text, where the line is empty and closes the
  // block; pos then moves past the end and the loop stops.
  while (pos <= devices.size()) {
    size_t eol = devices.find('\n', pos);
    if (eol == std::string_view::npos) eol = devices.size();
    const std::string_view line = devices.substr(pos, eol - pos);
    pos = eol + 1;
    if (line.empty()) {
      // A blank line ends a device's block.
      if (device.IsJoystick(wordBits)) return true;
      // Starting afresh keeps one device's axes from being combined with another's buttons.
      device = TDevice{};
      continue;
    }
    if (line.starts_with("H: Handlers=")) {
      std::string_view h = line.substr(12);
      while (!h.empty()) {
        const size_t space = h.find(' ');
        const std::string_view name = h.substr(0, space);
        // At least one digit must follow, and nothing but digits: "js0" counts, "js" and "jsx" do
        // not.
        if (name.size() > 2 && name.starts_with("js") &&
            name.find_first_not_of("0123456789", 2) == std::string_view::npos)
          device.JsHandler = true;
        if (space == std::string_view::npos) break;
        h = h.substr(space + 1);
      }
    } else if (line.starts_with("B: EV=")) {
      device.Events = Words(line.substr(6));
    } else if (line.starts_with("B: KEY=")) {
      device.Keys = Words(line.substr(7));
    }
  }
  // Judges a last block that no blank line has closed.
  return device.IsJoystick(wordBits);
}
