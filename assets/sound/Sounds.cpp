// Zolbarix sound effects. Every effect is built here from a few tones,
// sweeps and bursts of noise; mkwad packs each one as a WAVE entry of the
// archive. Change a note or a length below and rebuild.
//
// The sound: short, soft-edged blips for the bounces, metal for the hard
// bricks, little tunes for the capsules and the end of a level or a game.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "Sfx.h"

namespace mkwad {
namespace {

using Wave = std::vector<float>;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

int Samples(float seconds) { return static_cast<int>(seconds * kSoundRate + 0.5f); }

// The frequency of a note: 69 is the A at 440 Hz, a step is a semitone.
float Note(int n) { return 440.f * std::pow(2.f, (n - 69) / 12.f); }

enum class Shape { Sine, Square, Triangle, Noise };

// One cycle of a shape at phase p (0..1). The square and the triangle are
// made of their first odd harmonics, which keeps them round and free of
// aliasing at our low sample rate.
float Cycle(Shape shape, float p) {
  switch (shape) {
    case Shape::Sine: return std::sin(kTwoPi * p);
    case Shape::Square: {
      float s = 0;
      for (int k = 1; k <= 7; k += 2) s += std::sin(kTwoPi * p * k) / k;
      return s * 0.9f;
    }
    case Shape::Triangle: {
      float s = 0, sign = 1;
      for (int k = 1; k <= 7; k += 2, sign = -sign) s += sign * std::sin(kTwoPi * p * k) / (k * k);
      return s * 0.81f;
    }
    case Shape::Noise: break;
  }
  return 0;
}

// Noise from our own generator, so every build gives the same bytes.
struct Noise {
  std::uint32_t state = 0x2F6E2B1u;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.f - 1.f;
  }
};

struct Tone {
  float seconds = 0.1f;
  float from = 440, to = 440;  // frequency at the start and at the end (an exponential sweep)
  Shape shape = Shape::Sine;
  float attack = 0.002f;                  // seconds to full level
  float decay = 1e9f;                     // time constant of the fall afterwards, seconds
  float vibratoHz = 0, vibratoDepth = 0;  // depth as a share of the frequency
  float gain = 1;
};

// A tone on its own; the last 3 ms fade out, so no effect ends in a click.
Wave Make(const Tone& t) {
  const int n = Samples(t.seconds);
  Wave w(static_cast<std::size_t>(n));
  Noise noise;
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    const float time = static_cast<float>(i) / kSoundRate;
    const float along = n > 1 ? static_cast<float>(i) / (n - 1) : 0;
    float f = t.from * std::pow(t.to / t.from, along);
    if (t.vibratoHz > 0) f *= 1 + t.vibratoDepth * std::sin(kTwoPi * t.vibratoHz * time);
    phase += f / kSoundRate;
    phase -= std::floor(phase);
    float level = time < t.attack ? time / t.attack : std::exp(-(time - t.attack) / t.decay);
    const float tail = (n - 1 - i) / (0.003f * kSoundRate);
    level *= std::min(1.f, tail);
    const float v = t.shape == Shape::Noise ? noise.Next() : Cycle(t.shape, phase);
    w[static_cast<std::size_t>(i)] = v * level * t.gain;
  }
  return w;
}

// Adds w into `into`, starting `at` seconds in; `into` grows as needed.
void Add(Wave& into, const Wave& w, float at = 0) {
  const std::size_t start = static_cast<std::size_t>(Samples(at));
  if (into.size() < start + w.size()) into.resize(start + w.size(), 0.f);
  for (std::size_t i = 0; i < w.size(); ++i) into[start + i] += w[i];
}

Wave Sum(std::initializer_list<Tone> tones) {
  Wave w;
  for (const Tone& t : tones) Add(w, Make(t));
  return w;
}

// Notes one after another, each `step` seconds after the one before.
Wave Tune(std::initializer_list<int> notes, float step, Tone voice, float lastSeconds = 0) {
  Wave w;
  float at = 0;
  int k = 0;
  for (int n : notes) {
    Tone t = voice;
    t.from = t.to = Note(n);
    if (++k == static_cast<int>(notes.size()) && lastSeconds > 0) t.seconds = lastSeconds;
    Add(w, Make(t), at);
    at += step;
  }
  return w;
}

// Scales the loudest sample to `peak` (of full scale) and turns it into samples.
std::vector<std::int16_t> Pcm(const Wave& w, float peak) {
  float most = 0;
  for (float v : w) most = std::max(most, std::abs(v));
  const float scale = most > 0 ? peak * 32767.f / most : 0;
  std::vector<std::int16_t> out(w.size());
  for (std::size_t i = 0; i < w.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(w[i] * scale, -32767.f, 32767.f)));
  return out;
}

// ------------------------------------------------------------ the effects

// Bounces are quiet and short: several may sound in one frame.
constexpr float kSoft = 0.35f, kMid = 0.5f, kLoud = 0.6f;

Wave Wall() {
  return Sum({{.seconds = 0.05f, .from = 660, .to = 620, .shape = Shape::Triangle, .decay = 0.012f},
              {.seconds = 0.006f, .shape = Shape::Noise, .attack = 0.0005f, .decay = 0.002f, .gain = 0.3f}});
}

Wave PaddleBounce() {
  return Sum({{.seconds = 0.09f, .from = 330, .to = 300, .shape = Shape::Square, .decay = 0.03f},
              {.seconds = 0.06f, .from = 660, .to = 600, .decay = 0.02f, .gain = 0.4f}});
}

Wave BrickBreaks() {
  return Sum({{.seconds = 0.14f, .shape = Shape::Noise, .attack = 0.001f, .decay = 0.035f, .gain = 0.7f},
              {.seconds = 0.16f, .from = 880, .to = 420, .shape = Shape::Square, .decay = 0.05f}});
}

// A grey brick that takes a hit and stays: a bright metal ping.
Wave BrickHit() {
  return Sum({{.seconds = 0.14f, .from = 1250, .to = 1240, .decay = 0.04f},
              {.seconds = 0.1f, .from = 3450, .to = 3440, .decay = 0.02f, .gain = 0.35f},
              {.seconds = 0.004f, .shape = Shape::Noise, .attack = 0.0005f, .decay = 0.0015f, .gain = 0.3f}});
}

// Unbreakable: a low clank of partials that are no harmonics of each other.
Wave Unbreakable() {
  return Sum({{.seconds = 0.22f, .from = 180, .to = 176, .decay = 0.07f},
              {.seconds = 0.18f, .from = 467, .to = 460, .decay = 0.05f, .gain = 0.6f},
              {.seconds = 0.12f, .from = 1013, .to = 1000, .decay = 0.03f, .gain = 0.4f},
              {.seconds = 0.01f, .shape = Shape::Noise, .attack = 0.0005f, .decay = 0.003f, .gain = 0.5f}});
}

Wave Fire() {
  return Sum({{.seconds = 0.12f, .from = 1400, .to = 350, .shape = Shape::Square, .decay = 0.05f}});
}

Wave BulletHit() {
  return Sum({{.seconds = 0.08f, .shape = Shape::Noise, .attack = 0.0005f, .decay = 0.02f, .gain = 0.8f},
              {.seconds = 0.08f, .from = 220, .to = 80, .decay = 0.03f}});
}

// The three capsules each have a tune of their own.
Wave CatchFire() {  // a rising, buzzing arpeggio
  return Tune({76, 79, 83, 88}, 0.045f, {.seconds = 0.07f, .shape = Shape::Square, .decay = 0.04f}, 0.14f);
}

Wave CatchBalls() {  // three round bloops, each a little higher
  Wave w;
  for (int k = 0; k < 3; ++k)
    Add(w, Make({.seconds = 0.08f, .from = Note(67 + 4 * k), .to = Note(72 + 4 * k), .decay = 0.04f}),
        0.07f * k);
  return w;
}

Wave CatchWide() {  // a slide up that spreads out with a slow wobble
  return Sum({{.seconds = 0.3f,
               .from = 260,
               .to = 900,
               .shape = Shape::Triangle,
               .attack = 0.01f,
               .decay = 0.15f,
               .vibratoHz = 12,
               .vibratoDepth = 0.04f},
              {.seconds = 0.3f, .from = 390, .to = 1350, .attack = 0.01f, .decay = 0.12f, .gain = 0.3f}});
}

Wave Enemy() {  // the fire wheel's warble
  return Sum({{.seconds = 0.25f,
               .from = 520,
               .to = 380,
               .shape = Shape::Square,
               .attack = 0.005f,
               .decay = 0.09f,
               .vibratoHz = 30,
               .vibratoDepth = 0.25f},
              {.seconds = 0.05f, .shape = Shape::Noise, .decay = 0.015f, .gain = 0.4f}});
}

Wave BallLost() {
  return Sum({{.seconds = 0.6f,
               .from = 700,
               .to = 110,
               .shape = Shape::Triangle,
               .attack = 0.005f,
               .decay = 0.35f,
               .vibratoHz = 7,
               .vibratoDepth = 0.03f}});
}

Wave LevelCleared() {  // a short fanfare, a triangle doubled an octave down
  const Tone voice{.seconds = 0.12f, .shape = Shape::Square, .attack = 0.004f, .decay = 0.12f};
  Wave w = Tune({72, 76, 79, 84}, 0.1f, voice, 0.45f);
  Add(w, Tune({60, 64, 67, 72}, 0.1f,
              {.seconds = 0.12f, .shape = Shape::Triangle, .decay = 0.15f, .gain = 0.6f}, 0.45f));
  return w;
}

Wave GameOver() {  // a slow fall by semitones
  const Tone voice{.seconds = 0.26f, .shape = Shape::Triangle, .attack = 0.01f, .decay = 0.25f};
  Wave w = Tune({67, 66, 65, 64}, 0.25f, voice, 0.8f);
  Add(w,
      Tune({55, 54, 53, 52}, 0.25f, {.seconds = 0.26f, .attack = 0.01f, .decay = 0.3f, .gain = 0.5f}, 0.8f));
  return w;
}

Wave Pause() { return Tune({81, 76}, 0.07f, {.seconds = 0.09f, .decay = 0.05f}); }
Wave Resume() { return Tune({76, 81}, 0.07f, {.seconds = 0.09f, .decay = 0.05f}); }

}  // namespace

std::vector<NamedSound> SynthesiseSounds() {
  return {
      {"FXWALL", Pcm(Wall(), kSoft)},          {"FXPADDLE", Pcm(PaddleBounce(), kSoft)},
      {"FXBREAK", Pcm(BrickBreaks(), kMid)},   {"FXHIT", Pcm(BrickHit(), kSoft)},
      {"FXSTEEL", Pcm(Unbreakable(), kSoft)},  {"FXFIRE", Pcm(Fire(), kSoft)},
      {"FXBULLET", Pcm(BulletHit(), kSoft)},   {"FXCFIRE", Pcm(CatchFire(), kMid)},
      {"FXCBALLS", Pcm(CatchBalls(), kMid)},   {"FXCWIDE", Pcm(CatchWide(), kMid)},
      {"FXENEMY", Pcm(Enemy(), kMid)},         {"FXLOST", Pcm(BallLost(), kLoud)},
      {"FXCLEAR", Pcm(LevelCleared(), kLoud)}, {"FXOVER", Pcm(GameOver(), kLoud)},
      {"FXPAUSE", Pcm(Pause(), kMid)},         {"FXRESUME", Pcm(Resume(), kMid)},
  };
}

}  // namespace mkwad
