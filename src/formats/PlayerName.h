// A player's name on a score server's boards: 1 to 16 printable ASCII characters (space to '~'),
// neither beginning nor ending with a space. The server refuses any other; the options screen
// never writes one.
#pragma once

#include <cstddef>
#include <string_view>

constexpr size_t MaxPlayerNameLength = 16;

enum class TNameProblem { None, Empty, TooLong, NotPrintable, EdgeSpace };

inline TNameProblem PlayerNameProblem(std::string_view name) {
  if (name.empty()) return TNameProblem::Empty;
  if (name.size() > MaxPlayerNameLength) return TNameProblem::TooLong;
  for (const char c : name)
    if (c < 0x20 || c > 0x7E) return TNameProblem::NotPrintable;
  if (name.front() == ' ' || name.back() == ' ') return TNameProblem::EdgeSpace;
  return TNameProblem::None;
}
