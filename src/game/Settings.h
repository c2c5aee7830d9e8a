// The start-up settings table: one entry per keyword of "StartUp.Ini".
#pragma once

#include <cstdint>
#include <string>

struct TParancs {
  uint8_t Kind = 1;  // 1 command, 2 number, 3 text, 4 switch
  std::string Name;  // the keyword, lower case
  int32_t Min = 0;
  int32_t Max = 0;  // number entries: largest value; command entries: words after the keyword
  std::string Text;
  int32_t Number = 0;
  uint8_t Switch = 1;
};

constexpr uint8_t KindCommand = 1, KindNumber = 2, KindText = 3, KindSwitch = 4;
constexpr const char* StartupFileName = "StartUp.Ini";

// Converts a whole word to a 32-bit signed number: optional leading blanks, an optional sign and
// decimal digits, or "$" and hexadecimal digits, nothing else, within the 32-bit signed range.
bool StrToInt32(const std::string& s, int32_t& value);
