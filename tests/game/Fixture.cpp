#include "Fixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zxtest {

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

std::string RealEntry(const std::string& name) {
  const std::string wad = ReadFileBytes(ZX_WAD_PATH);
  auto rd = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(wad[at + static_cast<size_t>(i)])) << (8 * i);
    return v;
  };
  const uint32_t count = rd(4), dir = rd(8);
  for (uint32_t k = 0; k < count; ++k) {
    const size_t rec = dir + 16 * k;
    std::string n = wad.substr(rec + 8, 8);
    n.erase(std::remove(n.begin(), n.end(), '\0'), n.end());
    if (n == name) return wad.substr(rd(rec), rd(rec + 4));
  }
  ADD_FAILURE() << "no entry " << name << " in the real archive";
  return {};
}

TempDir::TempDir() {
  static std::atomic<int> serial{0};
  Old = std::filesystem::current_path();
  Dir = std::filesystem::temp_directory_path() /
        ("zolbarix-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(Dir);
  std::filesystem::create_directories(Dir);
  std::filesystem::current_path(Dir);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(Old, ec);
  std::filesystem::remove_all(Dir, ec);
}

GameTest::GameTest() {
  std::filesystem::copy_file(ZX_WAD_PATH, Dir.Path() / "ZOLBA_PC.WAD");
  Settings("");
}

GameTest::~GameTest() {
  try {
    Form.reset();
  } catch (const EProgramHalt&) {
  }
}

void GameTest::Start(bool show) {
  Form.reset();
  auto backend = std::make_unique<TOffscreenBackend>();
  Off = backend.get();
  App = std::make_unique<TApplication>(std::move(backend), "zolbarix");
  Form = std::make_unique<TForm1>(*App);
  F().Randomize(12345);
  if (show) {
    ASSERT_TRUE(App->ShowMainForm(WindowCaption));
  }
}

void GameTest::BeginPlay() {
  Key(VkSpace, true);
  Frame();
  Key(VkSpace, false);
  ASSERT_EQ(F().GameMode, ModePlay);
}

void GameTest::ClearWall() {
  for (int c = 1; c <= WallColumns; ++c)
    for (int r = 1; r <= WallRows; ++r) PlaceBrick(c, r, CellEmpty, 0, "");
  F().HitsLeft = 0;
}

void GameTest::PlaceBrick(int column, int row, uint8_t state, uint8_t hits, const std::string& sprite) {
  TTegla& cell = F().Bricks[column][row];
  F().HitsLeft = static_cast<uint16_t>(F().HitsLeft - cell.Hits + hits);
  cell.State = state;
  cell.Hits = hits;
  cell.Sprite = sprite;
  cell.ShineFrame = NoShine;
  cell.ShineTicks = 0;
}

namespace {
// Whether every opaque pixel of the sprite drawn at (x, y) shows on the picture.
bool SpriteOn(const TSurface& picture, const TPictureCollectionItem& item, int x, int y) {
  const TSurface& pic = item.Picture;
  int opaque = 0;
  for (int py = 0; py < pic.Height(); ++py)
    for (int px = 0; px < pic.Width(); ++px) {
      const TPixel p = pic.Pixel(px, py);
      if (item.Transparent && p == item.TransparentColor) continue;
      const int sx = x + px, sy = y + py;
      if (sx < 0 || sy < 0 || sx >= 640 || sy >= 400) continue;
      ++opaque;
      if (picture.Pixel(sx, sy) != p) return false;
    }
  return opaque > 0;
}
}  // namespace

bool GameTest::SpriteAt(const std::string& name, int x, int y) {
  return SpriteOn(F().DXScreen.Surface(), F().DXImageList1.Items.Find(name), x, y);
}

bool GameTest::ShownSpriteAt(const std::string& name, int x, int y) {
  return SpriteOn(Off->LastPicture, F().DXImageList1.Items.Find(name), x, y);
}

std::vector<int32_t> GameTest::PeekRandom(std::initializer_list<int32_t> ns) {
  const uint32_t seed = F().RandSeed;
  std::vector<int32_t> out;
  for (int32_t n : ns) out.push_back(F().Random(n));
  F().RandSeed = seed;
  return out;
}

}  // namespace zxtest
