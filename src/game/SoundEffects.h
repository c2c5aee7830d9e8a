// The game's sound effects and the archive entries that hold them. The rules never look at
// sound: the frame's code queues an effect where its event happens, and that is all.
#pragma once

#include <cstdint>

enum TSound : uint8_t {
  SndWall,          // a ball off a wall
  SndPaddle,        // a ball off the paddle
  SndBrickBreaks,   // a ball breaks a brick
  SndBrickHit,      // a ball takes one hit off a brick that stays
  SndUnbreakable,   // a ball off an unbreakable brick
  SndFire,          // a pair of bullets fired
  SndBulletHit,     // a bullet hits a brick
  SndCatchFire,     // the fire paddle's capsule caught
  SndCatchBalls,    // the extra balls' capsule caught
  SndCatchWide,     // the wide paddle's capsule caught
  SndEnemy,         // the roaming enemy knocks a ball off course
  SndBallLost,      // a ball falls out
  SndLevelCleared,  // the last hit of a level
  SndGameOver,      // the last ball of the last life
  SndPause,
  SndResume,
  SoundCount
};

// Archive entry of each effect, in the order above: a RIFF WAVE file, 16-bit mono at 22050 Hz.
// The game's own entries never start with "FX".
constexpr const char* SoundEntries[SoundCount] = {
    "FXWALL",   "FXPADDLE", "FXBREAK", "FXHIT",  "FXSTEEL", "FXFIRE", "FXBULLET", "FXCFIRE",
    "FXCBALLS", "FXCWIDE",  "FXENEMY", "FXLOST", "FXCLEAR", "FXOVER", "FXPAUSE",  "FXRESUME"};
