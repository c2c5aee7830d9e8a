// A fresh folder with the real archive, where runs are recorded on the off-screen platform and
// inspected: the tests of --inspect, of runs/ and of the hall.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Fixture.h"
#include "shell/Inspect.h"

namespace zxtest {

// A fresh folder with the real archive; runs are recorded and inspected in it.
class InspectRun : public ::testing::Test {
 protected:
  InspectRun() { std::filesystem::copy_file(ZX_WAD_PATH, Dir.Path() / "ZOLBA_PC.WAD"); }

  // Records a run: script(frame, form, off) sets the keys before each frame; the run ends after
  // frames or when the game ends the program.
  std::vector<uint8_t> Record(const std::string& settings, int frames,
                              const std::function<void(int, TGame&, TOffscreenBackend&)>& script) {
    WriteFileBytes(Dir.Path() / "StartUp.Ini", settings);
    uint64_t digest = 0;
    std::string error;
    EXPECT_TRUE(replay::WorkingArchiveDigest(digest, error)) << error;
    replay::TRecorder recorder;
    recorder.OpenInMemory(digest);
    recorder.FixSeed(777);
    zxharness::TOffscreenGame game;
    game.Start(&recorder, std::nullopt, false);
    recorder.Attach(*game.App, *game.Form);
    EXPECT_TRUE(game.App->ShowMainForm(WindowCaption));
    for (int n = 0; n < frames && !game.App->Terminated(); ++n) {
      script(n, *game.Form, *game.Off);
      game.RunFrame();
    }
    recorder.Finish();
    game.Form.reset();
    game.App->CloseMainForm();
    return recorder.Bytes();
  }

  replay::TInspection Inspect(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<TApplication> app;
    return replay::Inspect("run.zxr", bytes, [&]() -> TApplication& { return MakeApp(app); });
  }
  // A file of the folder, read first as --inspect reads it.
  static replay::TInspection InspectFile(const std::string& path) {
    std::unique_ptr<TApplication> app;
    return replay::InspectFile(path, [&]() -> TApplication& { return MakeApp(app); });
  }
  static TApplication& MakeApp(std::unique_ptr<TApplication>& app) {
    app = std::make_unique<TApplication>(std::make_unique<TOffscreenBackend>(), "zolbarix");
    return *app;
  }

  zxtest::TempDir Dir{"inspect"};
};

// A golden replay's bytes.
inline std::vector<uint8_t> Golden(const std::string& name) {
  const std::string bytes = ReadFileBytes(std::filesystem::path(ZX_SOURCE_DIR) / "tests/replay" / name);
  return {bytes.begin(), bytes.end()};
}

// Space on the title at frame 60 (released at 62); then the keys of then, frame by frame.
inline std::function<void(int, TGame&, TOffscreenBackend&)> StartThen(
    const std::function<void(int, TGame&, TOffscreenBackend&)>& then = {}) {
  return [then](int n, TGame& form, TOffscreenBackend& off) {
    off.SetKey(VkSpace, n == 60 || n == 61);
    if (then && n > 62) then(n, form, off);
  };
}

}  // namespace zxtest
