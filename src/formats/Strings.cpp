#include "formats/Strings.h"

std::string TrimBlanks(const std::string& s) { return std::string(TrimBlanksView(s)); }

std::string_view TrimBlanksView(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string FieldOf(const std::string& s, const std::string& delimiter, uint8_t n) {
  // Positions count from 1, in 8 bits: a longer string is taken by its first 255 characters.
  const size_t len = s.size() < 255 ? s.size() : 255;
  size_t count = 1, start = 0, stop = len + 1;
  // Only a delimiter of one character is ever found. i is the position of each, from 1.
  for (size_t i = 0; delimiter.size() == 1 && (i = s.find(delimiter[0], i)) < len;) {
    ++i;
    ++count;
    if (count == n) start = i;
    if (count == static_cast<size_t>(n) + 1) stop = i;
  }
  if (stop <= start + 1) return {};
  return s.substr(start, stop - start - 1);
}

std::string UpperCaseAscii(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerCaseAscii(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string PadLeft(const std::string& s, size_t width, char pad) {
  return s.size() >= width ? s : std::string(width - s.size(), pad) + s;
}
