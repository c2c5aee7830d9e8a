// Readable names for the cases of a table test, in the characters a test name may hold.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

#include "game/field/Paddle.h"

namespace zxtest {

// Letters and digits stay, every other character becomes '_'; an empty text is "empty".
inline std::string CaseName(std::string text) {
  if (text.empty()) return "empty";
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return text;
}

// A number as it is written, its point as '_': 184.5 is "184_5".
inline std::string CaseName(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", v);
  return CaseName(std::string(s));
}

// A prefix and a number: CaseName("x", 184.5) is "x184_5".
inline std::string CaseName(const std::string& prefix, double v) {
  std::string s = prefix;
  s += CaseName(v);
  return s;
}

// A paddle kind by its look: "normal", "wide" or "fire".
inline std::string PaddleKindName(uint8_t kind) {
  return kind == PaddleWide ? "wide" : kind == PaddleFire ? "fire" : "normal";
}

// The gtest name generator for a table whose cases carry a What.
struct ByWhat {
  template <class Info>
  std::string operator()(const Info& info) const {
    return CaseName(std::string(info.param.What));
  }
};

}  // namespace zxtest
