// The play field's geometry, in pixels of the 640 x 400 display. Walls stand along the top
// (y 0 to 15) and down both sides (x 0 to 31 and 480 to 511); the bottom is open.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

// The smallest x of a ball or the paddle: they may cover the left wall's last column.
constexpr int32_t FieldLeft = 31;
// The right limit: the paddle's x plus its width stays at or below it. The roaming enemy enters
// from the right there and is restarted when it gets back to it.
constexpr int32_t FieldRight = 479;
// The smallest y of a ball.
constexpr int32_t FieldTop = 15;
// The largest x of a ball: the right limit less the ball's 16 pixels.
constexpr int32_t BallMaxX = FieldRight - 16;
// The paddle's row: the paddle stands there at every level start, a ball is served at that height
// and is lost once below it.
constexpr int32_t PaddleRow = 383;
// Where the paddle stands at every level start.
constexpr int32_t PaddleStartX = 207;
// How far one move of the paddle takes it.
constexpr int32_t PaddleStep = 2;

// A ball's fractional position as a pixel: the nearest integer, halfway cases to the even one
// (under the default rounding mode); positions beyond the 32-bit range stop at its ends.
inline int32_t Nearest(double v) {
  const double r = std::nearbyint(v);
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (!(r < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(r);
}
