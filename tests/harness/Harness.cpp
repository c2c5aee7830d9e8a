#include "Harness.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zxharness {

void PutGameFiles(const std::filesystem::path& wad, const std::string& settings) {
  // Removed first: Windows' runtime takes any two files for the same one when asked to overwrite.
  std::filesystem::remove(ArchiveFileName);
  std::filesystem::copy_file(wad, ArchiveFileName);
  WriteFileBytes(StartupFileName, settings);
}

void Steer(TForm1& f, TOffscreenBackend& off, bool catchCapsules) {
  double target = -1, lowest = -1;
  for (const TBall& b : f.Balls)
    if (b.Active && b.Y > lowest) {
      lowest = b.Y;
      target = b.X + 8;
    }
  if (catchCapsules && f.Capsule.Kind != CapsuleNone && (lowest < 200 || f.Capsule.Y > 330))
    target = f.Capsule.X + 8;
  const int centre = f.Paddle.X + f.Paddle.Width / 2 - 9;
  off.SetKey(VkRight, target >= 0 && target > centre + 3);
  off.SetKey(VkLeft, target >= 0 && target < centre - 3);
}

TOffscreenGame::~TOffscreenGame() {
  try {
    Form.reset();
  } catch (const EProgramHalt&) {
  }
}

bool TOffscreenGame::Start(TJournal* journal, std::optional<uint32_t> seed, bool show,
                           std::unique_ptr<TOffscreenBackend> backend) {
  Form.reset();
  if (!backend) backend = std::make_unique<TOffscreenBackend>();
  Off = backend.get();
  App = std::make_unique<TApplication>(std::move(backend), "zolbarix");
  Form = std::make_unique<TForm1>(*App, journal);
  if (seed) Form->Randomize(*seed);
  return !show || App->ShowMainForm(WindowCaption);
}

bool TOffscreenGame::RunFrame() {
  const int32_t flips = Form->Display().FlipCount();
  while (Form->Display().FlipCount() == flips)
    if (!App->ProcessOnce()) return false;
  return true;
}

}  // namespace zxharness
