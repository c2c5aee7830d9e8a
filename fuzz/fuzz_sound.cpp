// A sound effect's file: read as the game reads an archive entry, then mixed, twice over and
// with a start in between, through buffers of the audio callback's size.
#include <vector>

#include "World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int16_t> samples;
  std::string error;
  if (!DecodeWave(data, size, samples, error)) {
    if (error.empty()) zxfuzz::Broken("a refused sound gives no reason");
    return 0;
  }
  if (samples.size() > size / 2) zxfuzz::Broken("more samples than the file has bytes for");
  TSoundBank bank;
  bank.Clips = {samples};
  TMixer mixer(bank, 100);
  mixer.Start(0);
  std::vector<int16_t> out(SoundBufferSamples);
  for (int round = 0; round < 64 && mixer.Playing() > 0; ++round) {
    mixer.Mix(out.data(), out.size());
    if (round == 1) mixer.Start(0);
  }
  return 0;
}
