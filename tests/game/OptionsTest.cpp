// The window's options on the command line.
#include <gtest/gtest.h>

#include "shell/Options.h"

namespace {

TEST(Options, ScaleAndFullscreen) {
  struct TCase {
    std::vector<std::string> Args;
    bool Ok;
    int Scale;
    bool Fullscreen;
  } cases[] = {
      {{}, true, 1, false},
      {{"--scale", "2"}, true, 2, false},
      {{"--scale=8"}, true, 8, false},
      {{"--scale", "auto"}, true, 0, false},
      {{"--fullscreen"}, true, 1, true},
      {{"--fullscreen", "--scale", "3"}, true, 3, true},
      {{"--scale", "0"}, false, 0, false},
      {{"--scale", "9"}, false, 0, false},
      {{"--scale", "12"}, false, 0, false},
      {{"--scale", "2x"}, false, 0, false},
      {{"--scale", "Auto"}, false, 0, false},
      {{"--scale"}, false, 0, false},
      {{"--fullscreen=yes"}, false, 0, false},
  };
  for (const TCase& c : cases) {
    std::string line;
    for (const std::string& a : c.Args) line += a + " ";
    TOptions o;
    std::string error;
    ASSERT_EQ(ParseOptions(c.Args, o, error), c.Ok) << line << error;
    if (!c.Ok) {
      EXPECT_FALSE(error.empty()) << line;
      continue;
    }
    EXPECT_EQ(o.Scale, c.Scale) << line;
    EXPECT_EQ(o.Fullscreen, c.Fullscreen) << line;
  }
}

}  // namespace
