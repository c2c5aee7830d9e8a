#include "World.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace zxfuzz {

namespace {
std::filesystem::path WorkDir;

void RemoveWorkDir() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  if (!WorkDir.empty()) std::filesystem::remove_all(WorkDir, ec);
}
}  // namespace

TWorld& World() {
  // Deliberately never destroyed: libFuzzer may end the process from anywhere.
  static TWorld* world = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "zolbarix-fuzz-XXXXXX").string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a working directory");
    WorkDir = templ;
    std::filesystem::current_path(WorkDir);
    std::atexit(RemoveWorkDir);
    auto* w = new TWorld;
    auto backend = std::make_unique<TOffscreenBackend>();
    w->Off = backend.get();
    w->App = std::make_unique<TApplication>(std::move(backend), "zolbarix");
    w->Form = std::make_unique<TForm1>(*w->App);
    w->Form->Randomize(12345);
    w->Off->BoxCaptions.clear();
    w->Off->BoxTexts.clear();
    return w;
  }();
  return *world;
}

void WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) Broken("cannot write an input file");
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
  std::abort();
}

}  // namespace zxfuzz
