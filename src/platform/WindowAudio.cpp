// The sound on SDL: its own audio subsystem and one device, fed by our mixer from SDL's audio
// thread. Opened only when the player asked for sound; without a device the game stays silent.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/SoundMixer.h"

namespace {

using TClock = std::chrono::steady_clock;

class TSdlAudio final : public TAudio {
 public:
  TSdlAudio(const TSoundBank& bank, int32_t volume) : Mixer(bank, volume) {}

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail();
    SubsystemUp = true;
    SDL_AudioSpec want{};
    want.freq = SoundRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = SoundBufferSamples;
    want.callback = &TSdlAudio::Callback;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the device runs at, and our callback always
    // fills SoundBufferSamples samples of our own format.
    Device = SDL_OpenAudioDevice(nullptr, 0, &want, &Have, 0);
    if (Device == 0) return Fail();
    SDL_PauseAudioDevice(Device, 0);
    return true;
  }

  void SetVolume(int32_t volume) override {
    SDL_LockAudioDevice(Device);
    Mixer.SetVolume(volume);
    SDL_UnlockAudioDevice(Device);
  }

  ~TSdlAudio() override {
    if (Device != 0) SDL_CloseAudioDevice(Device);
    if (SubsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Play(const std::vector<uint8_t>& sounds) override {
    SDL_LockAudioDevice(Device);
    for (uint8_t s : sounds) Mixer.Start(s);
    if (!Waiting) {
      Waiting = true;
      HandedAt = TClock::now();
    }
    SDL_UnlockAudioDevice(Device);
  }

  void Silence() override {
    SDL_LockAudioDevice(Device);
    Mixer.Stop();
    SDL_UnlockAudioDevice(Device);
  }

  std::string Describe() const override {
    SDL_LockAudioDevice(Device);
    const double mean = Waits ? WaitSum / Waits : 0, most = WaitMost;
    const uint64_t n = Waits;
    SDL_UnlockAudioDevice(Device);
    char line[256];
    std::snprintf(line, sizeof line,
                  "audio driver %s, %d Hz, %d samples per callback (%.1f ms); hand-off to mix over %llu "
                  "hand-offs: mean %.2f ms, longest %.2f ms",
                  SDL_GetCurrentAudioDriver(), Have.freq, Have.samples, 1000.0 * Have.samples / Have.freq,
                  static_cast<unsigned long long>(n), mean, most);
    return line;
  }

 private:
  bool Fail() {
    std::fprintf(stderr, "zolbarix: no sound: %s\n", SDL_GetError());
    return false;
  }

  // SDL's audio thread, with the device locked.
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto& a = *static_cast<TSdlAudio*>(self);
    if (a.Waiting) {
      // How long the effects of the last hand-off waited for this buffer.
      const double ms = std::chrono::duration<double, std::milli>(TClock::now() - a.HandedAt).count();
      a.Waiting = false;
      a.WaitSum += ms;
      a.WaitMost = std::max(a.WaitMost, ms);
      ++a.Waits;
    }
    a.Mixer.Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / sizeof(int16_t));
  }

  TMixer Mixer;
  bool SubsystemUp = false;
  SDL_AudioDeviceID Device = 0;
  SDL_AudioSpec Have{};
  // Timing of the hand-offs, guarded by the device lock.
  bool Waiting = false;
  TClock::time_point HandedAt;
  double WaitSum = 0, WaitMost = 0;
  uint64_t Waits = 0;
};

}  // namespace

std::unique_ptr<TAudio> CreateSdlAudio(const TSoundBank& bank, int32_t volume) {
  auto audio = std::make_unique<TSdlAudio>(bank, volume);
  if (!audio->Open()) return nullptr;
  return audio;
}
