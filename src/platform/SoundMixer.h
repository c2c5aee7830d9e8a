// Sound effects: the clips, the reader of their files, the mixer and the audio seam.
//
// Nothing here knows SDL. The clips come out of the archive as small WAVE files; the mixer sums
// whatever plays at the moment into one stream; a TAudio takes the effects a frame queued. The
// SDL audio device behind it lives in WindowAudio.cpp, the off-screen one records what it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Every clip and the mixed stream: mono, signed 16-bit samples, this many a second.
constexpr int32_t SoundRate = 22050;

// The effects by number; a number without samples plays nothing.
struct TSoundBank {
  std::vector<std::vector<int16_t>> Clips;
  // True when no effect has a single sample.
  bool Silent() const;
};

// Reads a RIFF WAVE file of uncompressed 16-bit mono samples at SoundRate. Chunks other than
// "fmt " and "data" are skipped. False, with the reason in error, for anything else.
bool DecodeWave(const uint8_t* data, size_t size, std::vector<int16_t>& samples, std::string& error);

// Sums the effects that play at the same time. Each start takes a voice of its own, so a bounce
// that follows another one a few milliseconds later never cuts the first short; only when every
// voice is busy does a start take over the voice that has played longest.
class TMixer {
 public:
  static constexpr int Voices = 24;
  // volume: 0 (silent) to 100 (each clip at its full level).
  TMixer(TSoundBank bank, int32_t volume);
  // The voices point into the mixer's own clips.
  TMixer(const TMixer&) = delete;
  TMixer& operator=(const TMixer&) = delete;
  void Start(uint8_t sound);
  // Ends every effect at once.
  void Stop();
  // The volume from now on, 0 to 100.
  void SetVolume(int32_t volume);
  // Writes the next count samples of the mix, clipped to 16 bits.
  void Mix(int16_t* out, size_t count);
  int32_t Playing() const;

 private:
  struct TVoice {
    const std::vector<int16_t>* Clip = nullptr;  // nullptr: free
    size_t Position = 0;
    uint64_t Serial = 0;  // order of the starts
  };
  TSoundBank Bank;
  int32_t Gain;  // 256 = full level
  std::array<TVoice, Voices> Voice{};
  uint64_t Starts = 0;
  std::vector<int32_t> Sum;  // the mix before the volume and the clipping
};

// Where a frame's effects go. Play is called once per presented frame that queued any, with the
// effects in the order the frame queued them.
class TAudio {
 public:
  virtual ~TAudio() = default;
  virtual void Play(const std::vector<uint8_t>& sounds) = 0;
  // Ends whatever plays (the sound was turned off).
  virtual void Silence() = 0;
  // The volume from now on, 0 to 100 (the options screen).
  virtual void SetVolume(int32_t /*volume*/) {}
  // A line about the device and its timing, for the measurements; empty when there is none.
  virtual std::string Describe() const { return {}; }
};

// The SDL audio device (WindowAudio.cpp): its own audio subsystem, opened with SoundBufferSamples per
// callback. nullptr, with a line on standard error, when no device can be opened.
constexpr int32_t SoundBufferSamples = 256;
std::unique_ptr<TAudio> CreateSdlAudio(const TSoundBank& bank, int32_t volume);
