#include "Fixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zxtest {

std::string RealEntry(const std::string& name) {
  const std::string wad = ReadFileBytes(ZX_WAD_PATH);
  auto rd = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<uint32_t>(static_cast<uint8_t>(wad[at + static_cast<size_t>(i)])) << (8 * i);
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

GameTest::GameTest() {
  std::filesystem::copy_file(ZX_WAD_PATH, Dir.Path() / "ZOLBA_PC.WAD");
  Settings("");
}

void GameTest::Start(bool show) { ASSERT_TRUE(TOffscreenGame::Start(nullptr, 12345, show)); }

void GameTest::BeginPlay() {
  Key(VkSpace, true);
  Frame();
  Key(VkSpace, false);
  ASSERT_EQ(Form->Mode(), ModePlay);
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
  return SpriteOn(F().Display().Surface(), F().Sprites().Items.Find(name), x, y);
}

bool GameTest::ShownSpriteAt(const std::string& name, int x, int y) {
  return SpriteOn(Off->LastPicture, F().Sprites().Items.Find(name), x, y);
}

std::vector<int32_t> GameTest::PeekRandom(std::initializer_list<int32_t> ns) {
  const uint32_t seed = F().RandSeed;
  std::vector<int32_t> out;
  for (int32_t n : ns) out.push_back(F().Random(n));
  F().RandSeed = seed;
  return out;
}

}  // namespace zxtest
