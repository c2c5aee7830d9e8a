// A simple scripted player for the off-screen platform: it steers the paddle under the lowest
// ball, a little off centre so the ball goes sideways.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Platform.h"
#include "shell/uMain.h"

// A fresh temporary folder holding the archive and settings with unlimited lives; it becomes the
// working directory.
inline std::filesystem::path EnterPlayFolder(const std::filesystem::path& wad, const std::string& tag) {
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / ("zolbarix-" + tag + "-" + std::to_string(::getpid()));
  fs::create_directories(work);
  fs::copy_file(wad, work / "ZOLBA_PC.WAD", fs::copy_options::overwrite_existing);
  std::ofstream(work / "StartUp.Ini") << "unlim_lives ON\r\n";
  fs::current_path(work);
  return work;
}

inline void Steer(TForm1& f, TOffscreenBackend& b) {
  double target = -1, lowest = -1;
  for (const TBall& ball : f.Balls)
    if (ball.Active && ball.Y > lowest) {
      lowest = ball.Y;
      target = ball.X + 8;
    }
  const int centre = f.Paddle.X + f.Paddle.Width / 2 - 9;
  b.SetKey(39, target >= 0 && target > centre + 3);
  b.SetKey(37, target >= 0 && target < centre - 3);
}
