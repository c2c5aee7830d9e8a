// The falling capsule.
#pragma once

#include <cstdint>
#include <string>

struct THordo {
  uint8_t Kind = 0;  // 0 none, 1 fire, 2 extra balls, 3 wide paddle
  int32_t X = 0;
  int32_t Y = 0;
  uint8_t Frame = 1;
  std::string Prefix;
  uint16_t Ticks = 0;
};
