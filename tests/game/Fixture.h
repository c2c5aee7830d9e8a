// A game on the off-screen platform in a fresh working directory, with a fixed random seed, held
// through its public face (the rules' own tests take RulesFixture.h, which sees the window object).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Harness.h"
#include "game/Game.h"
#include "platform/Platform.h"

namespace zxtest {

using zxharness::ReadFileBytes;
using zxharness::WadBuilder;
using zxharness::WriteFileBytes;
// The working directory of one test, removed afterwards.
using TempDir = zxharness::TWorkDir;

// The entries of the real archive, by name.
std::string RealEntry(const std::string& name);

// The test's own working directory comes first, so that it is entered before the game starts and
// left only after the game has gone.
struct TTestDir {
  TempDir Dir{"test"};
};

class GameTest : protected TTestDir, public ::testing::Test, protected zxharness::TOffscreenGame {
 protected:
  // Puts the real archive and an empty settings file into the working directory; a test that
  // wants other files writes them before calling Start().
  GameTest();

  // Creates the window object (FormCreate runs) and shows the window.
  void Start(bool show = true);
  // The settings file's content.
  void Settings(const std::string& text) { WriteFileBytes(Dir.Path() / "StartUp.Ini", text); }

  TOffscreenBackend& Backend() { return *Off; }

  // One frame straight through the frame handler.
  void Frame() { Form->StepFrame(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Key(int vk, bool down) { Off->SetKey(vk, down); }
  // Loads the font now instead of a second after start.
  void LoadFont() { Form->LoadFontNow(); }

  // Starts play on the current level (Space on the title screen) and releases Space again.
  void BeginPlay();

  TPixel ScreenPixel(int x, int y) { return Form->Display().Surface().Pixel(x, y); }
  TPixel ShownPixel(int x, int y) { return Off->LastPicture.Pixel(x, y); }
  // Whether a sprite drawn at (x, y) shows on the back surface: every opaque pixel matches.
  bool SpriteAt(const std::string& name, int x, int y);
  std::vector<std::string> Boxes() const { return Off->BoxTexts; }
  // The box of a file error: the game's own text, then, where the box names the file, the
  // file's whole path (the file named from the working directory).
  static std::string FileBox(const std::string& text, const std::string& file) {
    if (!BoxNamesTheFile) return text;
    return text + "\n" + (std::filesystem::current_path() / file).string();
  }

  // Whether a sprite drawn at (x, y) shows in the last presented picture: every opaque pixel
  // that lies on the display matches.
  bool ShownSpriteAt(const std::string& name, int x, int y);
  // One frame the way the frame timer runs it: an error ends the frame and shows in the error box.
  void GuardedFrame() {
    App->Guard([this] { Frame(); });
  }
};

}  // namespace zxtest
