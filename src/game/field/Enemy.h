// The roaming enemy, a fire wheel on a coloured box.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Surface.h"

struct TTuzKerek {
  int32_t Dir = 1;     // +1 moving right, -1 moving left
  uint8_t Active = 0;  // the variant: 0 none, 1..3
  int32_t X = 0;
  int32_t Y = 0;
  uint8_t Frame = 1;
  std::string Prefix;
  TColor Colour = 0;
  uint16_t Ticks = 0;
};
