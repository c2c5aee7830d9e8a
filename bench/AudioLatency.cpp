// The sound's latency: hands one effect to the audio every frame or so, as the game's presents
// do, and prints the audio's own timing: how long each hand-off waited for the callback that
// mixed it in, and the length of one callback's buffer.
//
//   build/bench/audio_latency [hand-offs]      (default 600, about 10 s)
//
// Without SDL_AUDIODRIVER set it uses SDL's disk driver writing to /dev/null, which runs its
// callback at the pace of a real device of the same buffer size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/SoundMixer.h"

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 600;
  if (!std::getenv("SDL_AUDIODRIVER")) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
  TSoundBank bank;
  bank.Clips = {std::vector<int16_t>(SoundRate / 10, 1000)};
  auto audio = CreateSdlAudio(bank, 60);
  if (!audio) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int i = 0; i < count; ++i) {
    // 16 ms frames, with a few milliseconds of wobble so that hand-offs fall all over the buffer.
    std::this_thread::sleep_for(std::chrono::microseconds(16000 + (i * 1373) % 3000));
    audio->Play({0});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::printf("%s\n", audio->Describe().c_str());
  return 0;
}
