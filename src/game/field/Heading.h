// A ball's heading: the cosine and the sine of an angle in tenths of a degree, from a table of the
// game's own (game/field/HeadingTable.cpp, written by tools/mkheading), so that every machine and every
// C library moves the balls by the very same bits.
//
// The rules only make whole angles. A served ball heads at 2900, a split or knocked ball at 0 to
// 3599, a paddle rebound at 1580 to 3820 (2700 turned 20 per pixel, at most 56 pixels off the
// widest paddle's middle), and a bounce mirrors an angle and turns it by up to 2, wrapping it once
// into 0 to 3599 from either side, which reaches -222 to 3820 and no further. The table holds
// -400 to 4000; an angle outside it (none the rules make) is taken as the same direction inside.
#pragma once

#include <cstdint>

struct THeading {
  double Cos;
  double Sin;
};

constexpr int32_t HeadingFirst = -400;
constexpr int32_t HeadingLast = 4000;
constexpr int32_t HeadingTurn = 3600;

extern const THeading HeadingTable[HeadingLast - HeadingFirst + 1];

inline const THeading& Heading(int32_t tenths) {
  int64_t a = tenths;
  if (a < HeadingFirst || a > HeadingLast)
    a = HeadingFirst + ((a - HeadingFirst) % HeadingTurn + HeadingTurn) % HeadingTurn;
  return HeadingTable[a - HeadingFirst];
}
