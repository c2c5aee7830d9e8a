// The game's own string helpers, shared by the level loader and the settings parser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// s without its leading and trailing blanks (code 32 only; tabs and other characters stay).
std::string TrimBlanks(const std::string& s);
// The same, as a view into s.
std::string_view TrimBlanksView(std::string_view s);
// The n-th field of s, fields separated by the one-character delimiter: the text before the
// first delimiter is field 1. With fewer than n - 1 delimiters the result is the whole of s.
std::string FieldOf(const std::string& s, const std::string& delimiter, uint8_t n);
// s with a..z made A..Z; every other character unchanged.
std::string UpperCaseAscii(const std::string& s);
// s with A..Z made a..z.
std::string LowerCaseAscii(const std::string& s);
// s padded on the left with pad to at least width characters.
std::string PadLeft(const std::string& s, size_t width, char pad);
