// A player's name on a score server's boards: 1 to 16 printable ASCII characters (space to '~'),
// neither beginning nor ending with a space. The server refuses any other; the game refuses one
// where it reads it (the command line, the preferences) and the options screen never writes one.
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

// The rule as the game's and the server's messages give it.
constexpr const char* PlayerNameRule =
    "1 to 16 printable ASCII characters (space to ~), no blank at the start or end";

// What is wrong with a name, in words; empty for TNameProblem::None.
inline const char* PlayerNameProblemText(TNameProblem problem) {
  switch (problem) {
    case TNameProblem::Empty: return "a name is needed (1 to 16 characters)";
    case TNameProblem::TooLong: return "the name is longer than 16 characters";
    case TNameProblem::NotPrintable: return "the name holds a character outside printable ASCII (space to ~)";
    case TNameProblem::EdgeSpace: return "the name begins or ends with a space";
    case TNameProblem::None: break;
  }
  return "";
}
