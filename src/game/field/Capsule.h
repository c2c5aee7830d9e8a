// The falling capsule.
#pragma once

#include <cstdint>
#include <string>

// What a capsule gives when caught; the kinds keep their numbers (a brick's capsule is drawn as
// 1 + Random(3), and each kind's catch sound follows SndCatchFire in the same order).
enum TCapsuleKind : uint8_t { CapsuleNone = 0, CapsuleFire = 1, CapsuleBalls = 2, CapsuleWide = 3 };

struct THordo {
  TCapsuleKind Kind = CapsuleNone;
  int32_t X = 0;
  int32_t Y = 0;
  uint8_t Frame = 1;
  std::string Prefix;
  uint16_t Ticks = 0;
};
