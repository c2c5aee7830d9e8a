/*
 * Builds the one game window the fuzz targets share and gives them small helpers for making inputs
 * and checking results. The first call of World does the slow start-up and later calls return the
 * same object, so state left by one input is still there for the next.
 */
#include "World.h"

#include "shell/Preferences.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace zxfuzz {

TWorld& World() {
  // Deliberately never destroyed: libFuzzer may end the process from anywhere. The folder goes at
  // the normal end of the process.
  static TWorld* world = [] {
    static zxharness::TWorkDir* work = new zxharness::TWorkDir("fuzz");
    // The lambda captures nothing and can name work only because work is static.
    std::atexit([] { delete work; });
    auto* w = new TWorld;
    w->Game.Start(nullptr, 12345, false);
    w->Off = w->Game.Off;
    w->App = w->Game.App.get();
    w->Form = &Rules(*w->Game.Form);
    w->Off->BoxCaptions.clear();
    w->Off->BoxTexts.clear();
    return w;
  }();
  return *world;
}

std::vector<uint8_t> Archive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  zxharness::WadBuilder wad;
  for (const auto& e : entries)
    wad.Add(e.first, std::string(reinterpret_cast<const char*>(e.second.data()), e.second.size()));
  const std::string bytes = wad.Build();
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  return std::vector<uint8_t>(b, b + bytes.size());
}

void WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) Broken("cannot write an input file");
  // An empty input skips fwrite, as its data may be null, and leaves an empty file.
  if (size > 0 && std::fwrite(data, 1, size, f) != size) Broken("cannot write an input file");
  std::fclose(f);
}

void ForgetBoxes() {
  TWorld& w = World();
  w.Off->BoxCaptions.clear();
  w.Off->BoxTexts.clear();
}

void Broken(const char* what) {
  std::fprintf(stderr, "broken invariant: %s\n", what);
  // abort runs no atexit handlers, so the working directory is not deleted here.
  std::abort();
}

void CheckPreferenceWarnings(const std::vector<std::string>& warnings) {
  if (warnings.size() > MaxPreferenceWarnings + 1) Broken("more warnings than a few and a count");
  // rfind from position 0 matches only a prefix; the warning at index MaxPreferenceWarnings, if
  // present, must be the count.
  for (size_t i = 0; i < warnings.size(); ++i)
    if (warnings[i].rfind(i < MaxPreferenceWarnings ? "line " : "and ", 0) != 0)
      Broken("a warning that names no line");
}

}  // namespace zxfuzz
