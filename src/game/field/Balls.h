// A ball slot. Values in double precision; angles in tenths of a degree, 0 right, 900 down.
#pragma once

#include <cstdint>

struct TBall {
  uint8_t Active = 0;
  double Angle = 0;
  double X = 0;
  double Y = 0;
  double Speed = 0;
};
