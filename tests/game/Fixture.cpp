/*
 * Sets up a game in its own directory from a copy of the real archive and an empty settings file,
 * and lets tests start it, enter play and look for a sprite on a picture. The constructor puts the
 * files down before Start creates the game, and BeginPlay needs a started one. Both sprite checks
 * share one pixel comparison and differ in the surface they read.
 */
#include "Fixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zxtest {

std::string RealEntry(const std::string& name) {
  const std::string wad = ReadFileBytes(ZX_WAD_PATH);
  auto rd = [&](size_t at) {
    // Little-endian; the cast to uint8_t keeps a signed char of 0x80 or more from filling the
    // upper bits.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<uint32_t>(static_cast<uint8_t>(wad[at + static_cast<size_t>(i)])) << (8 * i);
    return v;
  };
  const uint32_t count = rd(4), dir = rd(8);
  for (uint32_t k = 0; k < count; ++k) {
    // A record is 16 bytes: offset, size and an eight-byte name padded with zero bytes, which are
    // stripped before comparing.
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
  // A sprite wholly off the picture or fully transparent had no pixel to compare and counts as not
  // shown.
  return opaque > 0;
}
}  // namespace

bool GameTest::SpriteAt(const std::string& name, int x, int y) {
  return SpriteOn(Form->Display().Surface(), Form->Sprites().Items.Find(name), x, y);
}

bool GameTest::ShownSpriteAt(const std::string& name, int x, int y) {
  return SpriteOn(Off->LastPicture, Form->Sprites().Items.Find(name), x, y);
}

}  // namespace zxtest
