// Little-endian numbers out of a run of bytes, the byte order of every file the game reads: the
// archive and its directory, the replay file, the sprite collection, the colour table, BMP and
// WAVE. The caller has made sure the bytes are there.
#pragma once

#include <cstdint>

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t LeInt32(const uint8_t* p) { return static_cast<int32_t>(Le32(p)); }

// The same out of characters (a file read into a string).
inline uint16_t Le16(const char* p) { return Le16(reinterpret_cast<const uint8_t*>(p)); }
inline uint32_t Le32(const char* p) { return Le32(reinterpret_cast<const uint8_t*>(p)); }
