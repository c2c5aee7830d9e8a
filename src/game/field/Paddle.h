// The paddle and the bullet slots.
#pragma once

#include <cstdint>
#include <string>

#include "platform/PictureCollection.h"

struct TUto {
  uint8_t Kind = 0;  // 0 normal, 1 wide, 3 fire
  int32_t X = 0;
  int32_t Y = 0;
  uint8_t Width = 64;
  TSpriteName Sprite;
};

constexpr uint8_t PaddleNormal = 0, PaddleWide = 1, PaddleFire = 3;

struct TBullet {
  uint8_t Free = 1;
  int32_t X = 0;
  int32_t Y = 0;
};
