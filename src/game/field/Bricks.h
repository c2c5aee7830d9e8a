// One cell of the 14 x 16 brick wall.
#pragma once

#include <cstdint>
#include <string>

#include "platform/PictureCollection.h"

struct TTegla {
  uint8_t State = 2;  // 0 unbreakable, 1 breakable, 2 empty
  int32_t X = 0;
  int32_t Y = 0;
  TSpriteName Sprite;
  uint8_t Hits = 0;          // hits still needed: 1..9 for a breakable cell, else 0
  uint8_t ShineFrame = 255;  // 1..8 while the shine runs, 255 when it does not
  uint16_t ShineTicks = 0;
};

constexpr uint8_t CellUnbreakable = 0, CellBreakable = 1, CellEmpty = 2;
constexpr uint8_t NoShine = 255;
constexpr int32_t WallColumns = 14, WallRows = 16;
