// Takes the README's screenshots: runs the game on the off-screen platform with a simple
// autopilot and saves the title screen and a few levels in play as PNG pictures of the whole
// window, then the level editor with a brick walled in on level 1.
//
//   screenshots <ZOLBA_PC.WAD> <output folder> [level ...]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Harness.h"
#include "editor/Editor.h"
#include "game/Game.h"
#include "platform/Offscreen.h"
#include "platform/Platform.h"
#include "platform/Png.h"

namespace fs = std::filesystem;

namespace {

// The whole client area as the window shows it: the 640 x 400 display at the top-left and the
// window's face colour in the strips to its right and below it.
void SavePng(const TSurface& display, const fs::path& file) {
  constexpr int32_t ClientWidth = 692, ClientHeight = 482;
  constexpr TPixel Face = 0xD4D0C8;
  TSurface window(ClientWidth, ClientHeight);
  window.Fill(Face);
  window.CopyRect(display, TRect{0, 0, display.Width(), display.Height()}, 0, 0, false, 0);
  const std::vector<uint8_t> png = EncodePng(ImageOfSurface(window));
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::printf("wrote %s\n", file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: screenshots <ZOLBA_PC.WAD> <output folder> [level ...]\n");
    return 2;
  }
  const fs::path wad = fs::absolute(argv[1]), outDir = fs::absolute(argv[2]);
  std::vector<int> levels;
  for (int i = 3; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
  if (levels.empty()) levels = {1, 8, 16, 32};

  fs::create_directories(outDir);
  zxharness::TWorkDir work("shots");
  zxharness::PutGameFiles(wad, "unlim_lives ON\r\n");

  int status = 0;
  {
    zxharness::TOffscreenGame game;
    const bool shown = game.Start(nullptr, 2026);
    TOffscreenBackend& backend = *game.Off;
    TApplication& app = *game.App;
    TGame& form = *game.Form;
    if (form.FailedToStart() || !shown) {
      std::fprintf(stderr, "screenshots: the game did not start\n");
      return 1;
    }
    form.LoadFontNow();  // the font, without waiting a second
    auto frame = [&] {
      backend.Clock += 16;
      app.ProcessOnce();
    };
    for (int i = 0; i < 70; ++i) frame();
    SavePng(backend.LastPicture, outDir / "title.png");

    for (int level : levels) {
      form.ChooseLevel(static_cast<uint8_t>(level));
      backend.SetKey(VkSpace, true);
      frame();
      backend.SetKey(VkSpace, false);
      for (int i = 0; i < 900; ++i) {
        zxharness::Steer(form, backend);
        frame();
      }
      backend.ReleaseAllKeys();
      frame();
      SavePng(backend.LastPicture, outDir / ("level" + std::to_string(level) + ".png"));
    }
    if (!backend.BoxTexts.empty()) {
      std::fprintf(stderr, "screenshots: the game showed an error: %s\n", backend.BoxTexts[0].c_str());
      status = 1;
    }
  }
  if (status == 0) {
    auto backendOwner = std::make_unique<TOffscreenBackend>();
    TOffscreenBackend& backend = *backendOwner;
    TApplication app(std::move(backendOwner), "zolbarix");
    TEditor editor(app, "PALYAK.DAT");
    if (editor.Failed() || !app.ShowMainForm(EditorCaption)) {
      std::fprintf(stderr, "screenshots: the editor did not start\n");
      return 1;
    }
    editor.Game.LoadFontNow();
    editor.Paint(7, 14, '5');
    for (auto [c, r] : {std::pair{6, 14}, {8, 14}, {7, 13}, {7, 15}}) editor.Paint(c, r, 'F');
    editor.Code = '5';
    editor.CursorColumn = 7;
    editor.CursorRow = 15;
    for (int i = 0; i < 5; ++i) {
      backend.Clock += 16;
      app.ProcessOnce();
    }
    SavePng(backend.LastPicture, outDir / "editor.png");
  }
  return status;
}
