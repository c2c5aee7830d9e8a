// The sound clips' reader and the mixer.
#include "platform/SoundMixer.h"

#include <algorithm>
#include <limits>

#include "base/Bytes.h"

// Turns the bytes of WAVE files into samples and adds the clips that play into one stream.
// DecodeWave fills one clip; the mixer takes over a bank of clips, Start points a voice at one of
// them, and each Mix moves the busy voices on and frees those whose clip has run out. Nothing here
// takes a lock, so a caller that mixes on another thread must keep Start, Stop, SetVolume and Mix
// from overlapping.
bool TSoundBank::Silent() const {
  return std::all_of(Clips.begin(), Clips.end(), [](const auto& c) { return c.empty(); });
}

bool DecodeWave(const uint8_t* data, size_t size, std::vector<int16_t>& samples, std::string& error) {
  samples.clear();
  if (size < 12 || std::string(reinterpret_cast<const char*>(data), 4) != "RIFF" ||
      std::string(reinterpret_cast<const char*>(data) + 8, 4) != "WAVE") {
    error = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= size) {
    const std::string id(reinterpret_cast<const char*>(data) + at, 4);
    const uint32_t length = Le32(data + at + 4);
    at += 8;
    // Compared with what is left rather than by adding to at, so a huge length cannot wrap around.
    if (length > size - at) {
      error = "chunk '" + id + "' runs past the end of the file";
      return false;
    }
    const uint8_t* body = data + at;
    if (id == "fmt ") {
      if (length < 16) {
        error = "format chunk too short";
        return false;
      }
      const uint16_t tag = Le16(body), channels = Le16(body + 2), bits = Le16(body + 14);
      const uint32_t rate = Le32(body + 4);
      if (tag != 1 || channels != 1 || bits != 16 || rate != static_cast<uint32_t>(SoundRate)) {
        error = "not 16-bit mono PCM at " + std::to_string(SoundRate) + " Hz";
        return false;
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        error = "data before the format chunk";
        return false;
      }
      // An odd last byte is dropped: a length of 5 gives 2 samples.
      samples.resize(length / 2);
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(Le16(body + 2 * i));
      return true;
    }
    at += length + (length & 1);  // chunks are padded to an even length
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return false;
}

TMixer::TMixer(TSoundBank bank, int32_t volume)
    : Bank(std::move(bank)), Gain(std::clamp(volume, 0, 100) * 256 / 100) {}

// Volume 50 gives a gain of 128, half of full level.
void TMixer::SetVolume(int32_t volume) { Gain = std::clamp(volume, 0, 100) * 256 / 100; }

void TMixer::Start(uint8_t sound) {
  // A start at zero gain is dropped, not played silently, so raising the volume later does not
  // bring it in.
  if (sound >= Bank.Clips.size() || Bank.Clips[sound].empty() || Gain == 0) return;
  TVoice* v = &Voice[0];
  for (TVoice& candidate : Voice) {
    if (!candidate.Clip) {
      v = &candidate;
      break;
    }
    if (candidate.Serial < v->Serial) v = &candidate;
  }
  *v = {&Bank.Clips[sound], 0, ++Starts};
}

void TMixer::Stop() {
  for (TVoice& v : Voice) v.Clip = nullptr;
}

int32_t TMixer::Playing() const {
  return static_cast<int32_t>(
      std::count_if(Voice.begin(), Voice.end(), [](const TVoice& v) { return v.Clip; }));
}

void TMixer::Mix(int16_t* out, size_t count) {
  bool any = false;
  for (TVoice& v : Voice) {
    if (!v.Clip) continue;
    if (!any) {
      Sum.assign(count, 0);
      any = true;
    }
    // A busy voice has at least one sample left, as Start refuses empty clips and finished ones
    // are freed below.
    const size_t n = std::min(count, v.Clip->size() - v.Position);
    const int16_t* from = v.Clip->data() + v.Position;
    for (size_t i = 0; i < n; ++i) Sum[i] += from[i];
    v.Position += n;
    if (v.Position >= v.Clip->size()) v.Clip = nullptr;
  }
  if (!any) {
    // Most of the time nothing plays: one pass of zeros.
    std::fill(out, out + count, int16_t{0});
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    // With 24 voices the product stays near 201 million, within 32 bits. Two samples of 20000 at
    // gain 256 give 40000, clipped to 32767.
    const int32_t s = Sum[i] * Gain / 256;
    out[i] = static_cast<int16_t>(
        std::clamp<int32_t>(s, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
  }
}
