// What every off-screen run of the game needs, in one place: a private working folder, an archive
// built in memory, and the window object on the off-screen platform. The game tests, the soak,
// the benchmarks, the fuzz targets and the tools that play on the off-screen platform (the
// screenshots, the golden replays) all start the game through here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Folder.h"
#include "Wad.h"
#include "game/Game.h"
#include "platform/Offscreen.h"
#include "platform/Platform.h"

namespace zxharness {

// Puts a copy of the archive and a settings file with this text into the working directory.
void PutGameFiles(const std::filesystem::path& wad, const std::string& settings);

// The scripted player of the tools and the golden replays: holds the arrow key that takes the
// paddle under the lowest ball, a little off centre so the ball goes sideways; with
// catchCapsules it goes for a falling capsule while every ball is high.
void Steer(TGame& game, TOffscreenBackend& off, bool catchCapsules = false);

// The window object on the off-screen platform, in the working directory as it stands.
struct TOffscreenGame {
  TOffscreenBackend* Off = nullptr;  // owned by App
  std::unique_ptr<TApplication> App;
  std::unique_ptr<TGame> Form;

  TOffscreenGame() = default;
  TOffscreenGame(const TOffscreenGame&) = delete;
  TOffscreenGame& operator=(const TOffscreenGame&) = delete;
  // The window object goes first; a missing archive entry on the way out ends nothing here.
  ~TOffscreenGame();

  // Creates the window object (FormCreate runs, with the journal when one is given), seeds the
  // random generator when a seed is given, and shows the window when show is set. False when
  // the window could not be shown.
  // A backend of the caller's (a subclass of the off-screen one) may stand in for the plain one.
  bool Start(TJournal* journal = nullptr, std::optional<uint32_t> seed = std::nullopt, bool show = true,
             std::unique_ptr<TOffscreenBackend> backend = nullptr);
  // Runs the application loop, as the program does, until the next picture is presented.
  // False once the program has ended.
  bool RunFrame();
};

}  // namespace zxharness
