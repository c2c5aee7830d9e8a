// A row of the high-score table.
#pragma once

#include <cstdint>
#include <string>

struct THighScore {
  std::string Name;  // at most 6 characters
  uint16_t Points = 0;
};

// Palette indexes of the high-score name boxes, twice over so a shift of up to 7 needs no wrap.
constexpr uint8_t ScoreColourTable[16] = {3, 19, 35, 51, 67, 83, 99, 115, 3, 19, 35, 51, 67, 83, 99, 115};
