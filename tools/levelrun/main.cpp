// Measures the levels: plays each on the off-screen platform with the scripted player and
// prints a Markdown table of its bricks, hits and clear time (docs/levels.md).
//
//   levelrun <ZOLBA_PC.WAD> [LEVEL-FILE] [SECONDS]   (an empty LEVEL-FILE: the built-in levels)
//
// Without a level file the built-in levels are played. A level not cleared within SECONDS of
// game time (default 600) is reported with the hits still left then.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Harness.h"
#include "levelcheck/LevelCheck.h"
#include "platform/Offscreen.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: levelrun <ZOLBA_PC.WAD> [LEVEL-FILE] [SECONDS]\n");
    return 2;
  }
  const fs::path wad = fs::absolute(argv[1]);
  const fs::path levels = argc > 2 && argv[2][0] != '\0' ? fs::absolute(argv[2]) : fs::path();
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 600;
  zxharness::TWorkDir work("levelrun");
  zxharness::PutGameFiles(wad, "unlim_lives ON\r\n");
  if (!levels.empty())
    fs::copy_file(levels, work.Path() / "PALYAK.DAT", fs::copy_options::overwrite_existing);

  int status = 0;
  {
    zxharness::TOffscreenGame game;
    const bool shown = game.Start(nullptr, 2026);
    TOffscreenBackend& backend = *game.Off;
    TGame& form = *game.Form;
    if (form.FailedToStart() || !shown) {
      std::fprintf(stderr, "levelrun: the game did not start\n");
      return 1;
    }
    std::string text;
    if (levels.empty()) {
      const std::vector<uint8_t> entry = form.ArchiveEntry("PALYAK");
      text.assign(entry.begin(), entry.end());
    } else {
      std::ifstream in(levels, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const levelcheck::FileReport report = levelcheck::CheckLevelText(text);
    std::printf(
        "| level | name | bricks | hits | scripted player's clear time |\n|---:|---|---:|---:|---:|\n");
    const int limit = seconds * 1000 / 16;
    for (int level = 1; level <= 32; ++level) {
      form.ChooseLevel(static_cast<uint8_t>(level));
      backend.SetKey(VkSpace, true);
      form.StepFrame();
      backend.SetKey(VkSpace, false);
      const uint32_t starts = form.LevelStartCount();
      int frames = 0;
      while (form.LevelStartCount() == starts && frames < limit) {
        zxharness::Steer(form, backend);
        form.StepFrame();
        ++frames;
      }
      const levelcheck::LevelReport& r = report.levels[static_cast<size_t>(level - 1)];
      const std::string time = form.LevelStartCount() != starts
                                   ? std::to_string(frames * 16 / 1000) + " s"
                                   : "not in " + std::to_string(seconds) + " s (" +
                                         std::to_string(form.HitsToClear()) + " hits left)";
      std::printf("| %d | %s | %d | %d | %s |\n", level, r.name.c_str(), r.bricks, r.hits, time.c_str());
      std::fflush(stdout);
      backend.ReleaseAllKeys();
    }
    if (!backend.BoxTexts.empty()) {
      std::fprintf(stderr, "levelrun: the game showed an error: %s\n", backend.BoxTexts[0].c_str());
      status = 1;
    }
  }
  return status;
}
