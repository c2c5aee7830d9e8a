#include "Harness.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zxharness {

TWorkDir::TWorkDir(const std::string& tag) {
  std::string templ = (std::filesystem::temp_directory_path() / ("zolbarix-" + tag + "-XXXXXX")).string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a working directory");
  Dir = templ;
  Old = std::filesystem::current_path();
  std::filesystem::current_path(Dir);
}

TWorkDir::~TWorkDir() {
  std::error_code ec;
  std::filesystem::current_path(Old, ec);
  std::filesystem::remove_all(Dir, ec);
}

std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {
void PutInt32(std::string& s, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
void AppendInt32(std::string& s, int32_t v) {
  s.append(4, '\0');
  PutInt32(s, s.size() - 4, v);
}
}  // namespace

std::string WadBuilder::Build() const {
  std::string out = Identification.substr(0, 4);
  out.resize(12, '\0');
  std::vector<std::pair<int32_t, int32_t>> places;
  for (const Entry& e : Entries) {
    places.emplace_back(static_cast<int32_t>(out.size()), static_cast<int32_t>(e.Data.size()));
    out += e.Data;
  }
  const int32_t dir = static_cast<int32_t>(out.size());
  for (size_t i = 0; i < Entries.size(); ++i) {
    const Entry& e = Entries[i];
    AppendInt32(out, e.Offset.value_or(places[i].first));
    AppendInt32(out, e.Size.value_or(places[i].second));
    std::string name = e.Name.substr(0, 8);
    name.resize(8, '\0');
    out += name;
  }
  PutInt32(out, 4, CountOverride.value_or(static_cast<int32_t>(Entries.size())));
  PutInt32(out, 8, DirOffsetOverride.value_or(dir));
  return out;
}

void PutGameFiles(const std::filesystem::path& wad, const std::string& settings) {
  std::filesystem::copy_file(wad, ArchiveFileName, std::filesystem::copy_options::overwrite_existing);
  WriteFileBytes(StartupFileName, settings);
}

void Steer(TForm1& f, TOffscreenBackend& off, bool catchCapsules) {
  double target = -1, lowest = -1;
  for (const TBall& b : f.Balls)
    if (b.Active && b.Y > lowest) {
      lowest = b.Y;
      target = b.X + 8;
    }
  if (catchCapsules && f.Capsule.Kind != 0 && (lowest < 200 || f.Capsule.Y > 330)) target = f.Capsule.X + 8;
  const int centre = f.Paddle.X + f.Paddle.Width / 2 - 9;
  off.SetKey(VkRight, target >= 0 && target > centre + 3);
  off.SetKey(VkLeft, target >= 0 && target < centre - 3);
}

TOffscreenGame::~TOffscreenGame() {
  try {
    Form.reset();
  } catch (const EProgramHalt&) {
  }
}

bool TOffscreenGame::Start(TJournal* journal, std::optional<uint32_t> seed, bool show,
                           std::unique_ptr<TOffscreenBackend> backend) {
  Form.reset();
  if (!backend) backend = std::make_unique<TOffscreenBackend>();
  Off = backend.get();
  App = std::make_unique<TApplication>(std::move(backend), "zolbarix");
  Form = std::make_unique<TForm1>(*App, journal);
  if (seed) Form->Randomize(*seed);
  return !show || App->ShowMainForm(WindowCaption);
}

bool TOffscreenGame::RunFrame() {
  const int32_t flips = Form->DXScreen.FlipCount();
  while (Form->DXScreen.FlipCount() == flips)
    if (!App->ProcessOnce()) return false;
  return true;
}

}  // namespace zxharness
