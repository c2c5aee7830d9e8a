// The settings reader: the input is StartUp.Ini, read from memory as at the start of every game.
#include "World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TForm1& f = *zxfuzz::World().Form;
  f.Lives = 5;
  f.UnlimitedLives = false;
  f.LevelFileName = DefaultLevelFile;
  f.InitCommands();
  try {
    f.ReadStartupText(std::vector<uint8_t>(data, data + size));
  } catch (const std::exception&) {
    return 0;
  }
  if (f.Lives < 1 || f.Lives > 9) zxfuzz::Broken("lives out of 1..9");
  if (f.TokenCount > 10) zxfuzz::Broken("more than ten words kept");
  if (f.CommandCount != 4) zxfuzz::Broken("the command table changed size");
  if (f.LevelFileName.find(' ') != std::string::npos) zxfuzz::Broken("a level file name with a blank");
  return 0;
}
