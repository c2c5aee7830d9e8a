/*
 * Sets up the files for a run and drives the game on the off-screen backend, one presented picture
 * at a time.
 */
#include "Harness.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "formats/ArchiveFormat.h"
#include "game/Settings.h"

namespace zxharness {

void PutGameFiles(const std::filesystem::path& wad, const std::string& settings) {
  // Removed first: Windows' runtime takes any two files for the same one when asked to overwrite.
  std::filesystem::remove(ArchiveFileName);
  std::filesystem::copy_file(wad, ArchiveFileName);
  WriteFileBytes(StartupFileName, settings);
}

TOffscreenGame::~TOffscreenGame() {
  // A destructor is noexcept by default, so an EProgramHalt leaving it would call std::terminate.
  try {
    Form.reset();
  } catch (const EProgramHalt&) {
  }
}

bool TOffscreenGame::Start(TJournal* journal, std::optional<uint32_t> seed, bool show,
                           std::unique_ptr<TOffscreenBackend> backend) {
  // The old form goes before the application it was created on is replaced.
  Form.reset();
  if (!backend) backend = std::make_unique<TOffscreenBackend>();
  Off = backend.get();
  App = std::make_unique<TApplication>(std::move(backend), "zolbarix");
  Form = CreateGame(*App, journal);
  if (seed) Form->SeedRandom(*seed);
  return !show || App->ShowMainForm(WindowCaption);
}

bool TOffscreenGame::RunFrame() {
  // One pass of the loop need not present a picture, so passes go on until the flip count changes.
  const int32_t flips = Form->Display().FlipCount();
  while (Form->Display().FlipCount() == flips)
    if (!App->ProcessOnce()) return false;
  return true;
}

}  // namespace zxharness
