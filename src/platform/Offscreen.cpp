// The off-screen platform's input and its sound device.
#include "platform/Offscreen.h"

// The keyboard copy overwrites the whole snapshot and Hold only sets entries to true, so Hold has
// to come after the loop or the pad's keys would be wiped.
void TOffscreenBackend::ReadInput(TKeyboard& keys, TJoystick& joy) {
  for (int vk = 0; vk < 256; ++vk) keys.Snapshot[vk] = Keys[vk];
  // Pad presses join the queue that scripted keys use, so TakeKeyPress hands both out in order of
  // arrival.
  PadReader.Update(
      Pad, [this](const TKeyPress& p) { Pressed.push_back(p); }, ScreenshotPresses);
  PadReader.Hold(keys);
  joy.X = JoystickX;
}

bool TOffscreenBackend::TakeKeyPress(TKeyPress& press) {
  if (Pressed.empty()) return false;
  press = Pressed.front();
  Pressed.erase(Pressed.begin());
  return true;
}

namespace {
// The off-screen sound device: a list of what was handed over, on the backend.
class TRecordingAudio final : public TAudio {
 public:
  explicit TRecordingAudio(TOffscreenBackend& backend) : Backend(backend) {}
  void Play(const std::vector<uint8_t>& sounds) override {
    // With 4 pictures presented, the cue is stamped 5, the count the next Present reaches.
    for (uint8_t s : sounds) Backend.Played.push_back({Backend.Presents + 1, s});
  }
  void Silence() override { ++Backend.Silenced; }
  void SetVolume(int32_t volume) override { Backend.AudioVolume = volume; }

 private:
  TOffscreenBackend& Backend;
};
}  // namespace

std::unique_ptr<TAudio> TOffscreenBackend::OpenAudio(const TSoundBank& bank, int32_t volume) {
  // Counted before the device check, so failed openings count too.
  ++AudioOpens;
  if (!AudioDevice) return nullptr;
  AudioVolume = volume;
  AudioBank = bank;
  return std::make_unique<TRecordingAudio>(*this);
}
