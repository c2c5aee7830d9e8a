// The sound effects. Their synthesis lives with the other game data in
// assets/sound/ and is compiled into mkwad.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Formats.h"

namespace mkwad {

inline constexpr int kSoundRate = 22050;  // samples a second, mono

struct NamedSound {
    std::string name;  // the archive entry
    std::vector<std::int16_t> samples;
};

// Every effect, in the order the archive keeps them.
std::vector<NamedSound> SynthesiseSounds();

// A RIFF WAVE file: 16-bit mono PCM at kSoundRate.
Bytes EncodeWave(const std::vector<std::int16_t>& samples);

}  // namespace mkwad
