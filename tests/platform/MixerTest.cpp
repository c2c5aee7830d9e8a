// The sound clips' reader and the mixer, without any audio device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/SoundMixer.h"

namespace {

// A WAVE file byte by byte: RIFF header, the chunks given, in order.
struct TWave {
  // The length 12 is given because a plain C string would stop at the first zero byte. The RIFF
  // size field stays zero, even in the files that must decode.
  std::string Bytes = std::string("RIFF\0\0\0\0WAVE", 12);
  // Low byte first, as WAVE wants it: 0x1234 goes out as 34 12.
  void U16(uint16_t v) { Bytes += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v & 0xFFFF));
    U16(static_cast<uint16_t>(v >> 16));
  }
  // The size field leaves out the padding byte: the body "odd" is stored with size 3 but takes 4
  // bytes. Returning the wave itself lets calls be chained, in file order.
  TWave& Chunk(const std::string& id, const std::string& body) {
    Bytes += id;
    U32(static_cast<uint32_t>(body.size()));
    Bytes += body;
    if (body.size() % 2) Bytes += '\0';
    return *this;
  }
  // The defaults are a format the reader takes, so a test names just the value it wants refused.
  // The header is cleared first, as only the 16-byte chunk body is returned.
  static std::string Format(uint16_t tag = 1, uint16_t channels = 1, uint32_t rate = SoundRate,
                            uint16_t bits = 16) {
    TWave w;
    w.Bytes.clear();
    w.U16(tag);
    w.U16(channels);
    w.U32(rate);
    w.U32(rate * channels * bits / 8);
    w.U16(static_cast<uint16_t>(channels * bits / 8));
    w.U16(bits);
    return w.Bytes;
  }
  // The cast keeps the two's complement bits: -1 is written as FF FF.
  static std::string Samples(std::initializer_list<int16_t> s) {
    TWave w;
    w.Bytes.clear();
    for (int16_t v : s) w.U16(static_cast<uint16_t>(v));
    return w.Bytes;
  }
};

bool Decode(const std::string& bytes, std::vector<int16_t>& out, std::string& error) {
  return DecodeWave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error);
}

TEST(Wave, ReadsTheSamplesAndSkipsOtherChunks) {
  TWave w;
  // The LIST body has an odd length, so a reader that forgot the padding byte would look for
  // "data" one byte too early.
  w.Chunk("fmt ", TWave::Format())
      .Chunk("LIST", "odd")
      .Chunk("data", TWave::Samples({0, 1, -1, 32767, -32768}));
  std::vector<int16_t> s;
  std::string error;
  ASSERT_TRUE(Decode(w.Bytes, s, error)) << error;
  EXPECT_EQ(s, (std::vector<int16_t>{0, 1, -1, 32767, -32768}));
}

TEST(Wave, RefusesWhatTheMixerCannotPlay) {
  const std::string good = TWave::Samples({5, 6});
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Error;
  };
  auto with = [](std::initializer_list<std::pair<std::string, std::string>> chunks) {
    TWave w;
    for (const auto& [id, body] : chunks) w.Chunk(id, body);
    return w.Bytes;
  };
  // The data chunk still claims 4 bytes but only 3 are left.
  std::string cut = with({{"fmt ", TWave::Format()}, {"data", good}});
  cut.resize(cut.size() - 1);
  const std::vector<TCase> cases = {
      {"empty", "", "not a RIFF WAVE"},
      {"another RIFF form", std::string("RIFF\4\0\0\0AVI ", 12), "not a RIFF WAVE"},
      {"stereo", with({{"fmt ", TWave::Format(1, 2)}, {"data", good}}), "mono"},
      {"8 bits", with({{"fmt ", TWave::Format(1, 1, SoundRate, 8)}, {"data", good}}), "16-bit"},
      {"another rate", with({{"fmt ", TWave::Format(1, 1, 44100)}, {"data", good}}), "22050"},
      {"compressed", with({{"fmt ", TWave::Format(2)}, {"data", good}}), "PCM"},
      {"format chunk too short", with({{"fmt ", "abc"}, {"data", good}}), "too short"},
      {"data before the format", with({{"data", good}, {"fmt ", TWave::Format()}}), "before the format"},
      {"no data", with({{"fmt ", TWave::Format()}}), "no data chunk"},
      {"no format", with({{"LIST", "x"}}), "no format chunk"},
      {"data cut short", cut, "runs past the end"},
  };
  for (const TCase& c : cases) {
    std::vector<int16_t> s{1};
    std::string error;
    EXPECT_FALSE(Decode(c.Bytes, s, error)) << c.Name;
    // Only a telling part of the message is compared, so the rest can be reworded freely.
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Name << ": " << error;
  }
}

// A clip's place in the list is the number that Start takes.
TSoundBank Bank(std::initializer_list<std::vector<int16_t>> clips) { return TSoundBank{clips}; }

// The buffer starts with 12345 so that a sample Mix fails to write shows up; silence must be
// written as zeros.
std::vector<int16_t> Mixed(TMixer& m, size_t n) {
  std::vector<int16_t> out(n, 12345);
  m.Mix(out.data(), out.size());
  return out;
}

TEST(Mixer, EffectsStartedCloseTogetherAllPlayToTheirEnd) {
  // The same effect twice, three samples apart, and another one with them: the sum of all three.
  TMixer m(Bank({{100, 200, 300, 400, 500}, {}, {7, 7}}), 100);
  m.Start(0);
  // Leaves the first voice at its fourth sample, so the next mix begins with 400.
  EXPECT_EQ(Mixed(m, 3), (std::vector<int16_t>{100, 200, 300}));
  m.Start(0);
  m.Start(2);
  m.Start(1);  // no samples: nothing
  m.Start(9);  // no such effect: nothing
  // The empty clip and the unknown number take no voice.
  EXPECT_EQ(m.Playing(), 3);
  // The first effect and the short one both end after two samples, the second copy plays on alone,
  // and the rest is silence.
  EXPECT_EQ(Mixed(m, 7), (std::vector<int16_t>{400 + 100 + 7, 500 + 200 + 7, 300, 400, 500, 0, 0}));
  EXPECT_EQ(m.Playing(), 0);
}

TEST(Mixer, VolumeScalesTheSumAndClipsIt) {
  struct TCase {
    int32_t Volume;
    std::vector<int16_t> Expected;
  };
  // Two copies sum to 60000, which clips to 32767 at volume 100. At 50 the result is 30000, so the
  // volume is applied before clipping; the other order would give about 16383. Volume 250 still
  // gives 200 for the quiet sample, not 500, so it counts as 100.
  for (const TCase& c : std::vector<TCase>{{100, {32767, -32768, 200}},
                                           {50, {30000, -30000, 100}},
                                           {0, {0, 0, 0}},
                                           {250, {32767, -32768, 200}}}) {
    TMixer m(Bank({{30000, -30000, 100}}), c.Volume);
    m.Start(0);
    m.Start(0);
    EXPECT_EQ(Mixed(m, 3), c.Expected) << "volume " << c.Volume;
  }
}

TEST(Mixer, WhenEveryVoiceIsBusyTheOldestGivesWay) {
  // The clips differ in value so that the sum tells which voices play, and are long enough that
  // none ends by itself during the test.
  TMixer m(Bank({std::vector<int16_t>(100, 1), std::vector<int16_t>(100, 1000)}), 100);
  for (int i = 0; i < TMixer::Voices; ++i) {
    m.Start(0);
    // Mixing one sample after each start gives every voice a different age, so there is one
    // oldest.
    Mixed(m, 1);
  }
  m.Start(1);  // takes the first voice, 24 samples in
  EXPECT_EQ(m.Playing(), TMixer::Voices);
  // One quiet voice was replaced; the others add 1 each and the new one adds its first 1000.
  EXPECT_EQ(Mixed(m, 1)[0], (TMixer::Voices - 1) + 1000);
  m.Stop();
  EXPECT_EQ(m.Playing(), 0);
  EXPECT_EQ(Mixed(m, 2), (std::vector<int16_t>{0, 0}));
}

}  // namespace
