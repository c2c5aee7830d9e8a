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

std::vector<uint8_t> Archive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  std::vector<uint8_t> out = {'P', 'W', 'A', 'D', 0, 0, 0, 0, 0, 0, 0, 0};
  auto put32 = [&out](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::vector<uint32_t> offsets;
  for (const auto& e : entries) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), e.second.begin(), e.second.end());
  }
  put32(4, static_cast<uint32_t>(entries.size()));
  put32(8, static_cast<uint32_t>(out.size()));
  for (size_t k = 0; k < entries.size(); ++k) {
    const size_t at = out.size();
    out.resize(at + 16, 0);
    put32(at, offsets[k]);
    put32(at + 4, static_cast<uint32_t>(entries[k].second.size()));
    for (size_t i = 0; i < 8 && i < entries[k].first.size(); ++i) out[at + 8 + i] = static_cast<uint8_t>(entries[k].first[i]);
  }
  return out;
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
