/*
 * Builds small sprite files in memory and checks how a picture collection loads, finds and draws
 * them, then how a visible and a hidden display behave on the off-screen backend. MakeCollection
 * turns item descriptions into file bytes, Good gives the valid two-item file, and Load passes
 * bytes to the collection. The damage tests patch Good at fixed offsets or cut its end off, so
 * changing the length of the first item's name or its number of colours moves the places they
 * patch. Each test makes its own collection and shares only the constant items.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Bytes.h"
#include "platform/Offscreen.h"
#include "platform/Platform.h"

namespace {

// Written out without checks: for a valid file Indexes needs Width x Height entries, each below
// the number of Colours. Key is written even when Transparent is false.
struct ItemSpec {
  std::string Name;
  uint16_t Width, Height;
  bool Transparent;
  TPixel Key;
  std::vector<TPixel> Colours;
  std::vector<uint8_t> Indexes;  // Width x Height, rows top to bottom
};

// Red goes first: 0xABCDEF becomes AB CD EF.
void PutRgb(Bytes& b, TPixel p) {
  Put8(b, p >> 16);
  Put8(b, p >> 8);
  Put8(b, p);
}

// Everything is packed without padding. Ball takes 31 bytes after the 12-byte header, so Brick
// begins at offset 43 and the whole of Good is 69 bytes long.
Bytes MakeCollection(const std::vector<ItemSpec>& items) {
  Bytes b;
  PutText(b, "ZSPR");
  Put32(b, 1);
  Put32(b, static_cast<uint32_t>(items.size()));
  for (const ItemSpec& it : items) {
    Put8(b, static_cast<uint32_t>(it.Name.size()));
    PutText(b, it.Name);
    Put16(b, it.Width);
    Put16(b, it.Height);
    Put8(b, it.Transparent ? 1 : 0);
    PutRgb(b, it.Key);
    Put16(b, static_cast<uint32_t>(it.Colours.size()));
    for (TPixel c : it.Colours) PutRgb(b, c);
    b.insert(b.end(), it.Indexes.begin(), it.Indexes.end());
  }
  return b;
}

// A 3 x 2 ball whose corners are the transparent colour, and a 2 x 1 opaque brick.
const ItemSpec Ball{"Labda", 3, 2, true, 0xFF00FF, {0xFF00FF, 0x123456, 0xABCDEF}, {0, 1, 0, 2, 1, 2}};
// Black is both its key and one of its colours; as the item is opaque, its black pixel must still
// be drawn.
const ItemSpec Brick{"t_sarga", 2, 1, false, 0x000000, {0xFFFF00, 0x000000}, {0, 1}};

Bytes Good() { return MakeCollection({Ball, Brick}); }

void Load(TPictureCollection& c, const Bytes& b) { c.LoadFromBytes(b.data(), b.size()); }

TEST(SpriteCollection, ReadsEveryItemWithItsPictureAndTransparency) {
  TPictureCollection c;
  Load(c, Good());
  ASSERT_EQ(c.Count(), 2);
  const TPictureCollectionItem& ball = c.Find("Labda");
  EXPECT_EQ(ball.Name, "Labda");
  EXPECT_TRUE(ball.Transparent);
  EXPECT_EQ(ball.TransparentColor, 0xFF00FFu);
  ASSERT_EQ(ball.Picture.Width(), 3);
  ASSERT_EQ(ball.Picture.Height(), 2);
  // Ball's indexes looked up in its colours. The key colour stays in the picture as an ordinary
  // pixel; leaving it out is up to Draw.
  const TPixel expected[2][3] = {{0xFF00FF, 0x123456, 0xFF00FF}, {0xABCDEF, 0x123456, 0xABCDEF}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(ball.Picture.Pixel(x, y), expected[y][x]);
  EXPECT_TRUE(ball.Picture.Indexed()) << "kept as the file has it, a colour index a pixel";
  EXPECT_FALSE(c.Find("t_sarga").Transparent);
}

TEST(SpriteCollection, FindIgnoresLetterCaseAndNamesWhatIsMissing) {
  TPictureCollection c;
  Load(c, Good());
  for (const char* name : {"labda", "LABDA", "lAbDa"}) EXPECT_EQ(c.Find(name).Name, "Labda");
  // A shorter name and one with a trailing space must both fail, so the whole name has to match.
  for (const char* name : {"nyitokep", "Labd", "Labda ", ""}) {
    try {
      c.Find(name);
      ADD_FAILURE() << name << " found";
    } catch (const Exception& e) {
      // The message repeats the name as it was asked for, even when it is empty.
      EXPECT_EQ(std::string(e.what()), std::string("Image '") + name + "' not found");
    }
  }
}

TEST(SpriteCollection, FirstOfEqualNamesWinsAndReloadingReplacesEverything) {
  // Differs from Ball's name in letter case only, which makes it a duplicate for Find. Such a file
  // still loads.
  ItemSpec twin = Brick;
  twin.Name = "LABDA";
  TPictureCollection c;
  Load(c, MakeCollection({Ball, twin}));
  EXPECT_EQ(c.Find("labda").Name, "Labda");
  // The second file has no Labda, so finding one afterwards would mean that old items survived the
  // load.
  Load(c, MakeCollection({Brick}));
  EXPECT_EQ(c.Count(), 1);
  EXPECT_THROW(c.Find("Labda"), Exception);
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
}

TEST(SpriteCollection, DrawLeavesOutTheTransparentColourAndClips) {
  TPictureCollection c;
  Load(c, Good());
  // At (1, 1) the 3 x 2 ball just fits into the lower right of this surface; the 7s show which
  // pixels were left alone.
  TSurface target(4, 3);
  target.Fill(7);
  c.Find("Labda").Draw(target, 1, 1, 0);
  const TPixel expected[3][4] = {{7, 7, 7, 7}, {7, 7, 0x123456, 7}, {7, 0xABCDEF, 0x123456, 0xABCDEF}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.Pixel(x, y), expected[y][x]) << x << "," << y;

  target.Fill(7);
  c.Find("t_sarga").Draw(target, -1, 2, 0);  // opaque, half off the left edge
  c.Find("t_sarga").Draw(target, 3, -1, 0);  // entirely above
  // The brick's yellow pixel falls at x = -1 and its black one at x = 0. A clip that moved the
  // start without skipping source pixels would put yellow here.
  EXPECT_EQ(target.Pixel(0, 2), 0u);
  EXPECT_EQ(target.Pixel(1, 2), 7u);
  EXPECT_EQ(target.Pixel(3, 0), 7u);
}

TEST(SpriteCollection, RefusesDamagedFilesAndIsLeftEmpty) {
  // Offsets in Good(): 0 magic, 4 version, 8 count, 12 first name length, 13 "Labda",
  // 18 width, 20 height, 22 flag, 23 key, 26 colour count, 28 colours, 37 indexes.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* message;
  };
  // Each case breaks one rule and leaves the other bytes as they were. Height 1000 is within the
  // limit but needs 3,000 indexes, so it reaches the end-of-file check, while 1025 is stopped by
  // the size check. With one item less, Brick's 26 bytes are left over.
  const Case cases[] = {
      {"magic", [](Bytes& b) { b[0] = 'X'; }, "does not start with \"ZSPR\""},
      {"version 2", [](Bytes& b) { Poke32(b, 4, 2); }, "version is 2"},
      {"no items", [](Bytes& b) { Poke32(b, 8, 0); }, "claims 0 items"},
      {"too many items", [](Bytes& b) { Poke32(b, 8, 1025); }, "claims 1025 items"},
      {"one item more than there is", [](Bytes& b) { Poke32(b, 8, 3); },
       "item 3 runs past the end of the file"},
      {"one item less", [](Bytes& b) { Poke32(b, 8, 1); }, "bytes after the last item"},
      {"empty name", [](Bytes& b) { b[12] = 0; }, "item 1 has a name of 0 bytes"},
      {"long name", [](Bytes& b) { b[12] = 33; }, "item 1 has a name of 33 bytes"},
      {"width 0", [](Bytes& b) { Poke16(b, 18, 0); }, "item 1 (\"Labda\") has the size 0 x 2"},
      {"height 1025", [](Bytes& b) { Poke16(b, 20, 1025); }, "has the size 3 x 1025"},
      {"flag 2", [](Bytes& b) { b[22] = 2; }, "has the transparency flag 2"},
      {"no colours", [](Bytes& b) { Poke16(b, 26, 0); }, "has 0 colours"},
      {"257 colours", [](Bytes& b) { Poke16(b, 26, 257); }, "has 257 colours"},
      {"index past the colours", [](Bytes& b) { b[37] = 3; }, "uses colour 3 of 3"},
      {"larger than the bytes", [](Bytes& b) { Poke16(b, 20, 1000); },
       "item 1 (\"Labda\") runs past the end of the file"},
      {"trailing byte", [](Bytes& b) { b.push_back(0); }, "bytes after the last item"},
  };
  for (const Case& c : cases) {
    Bytes b = Good();
    c.damage(b);
    TPictureCollection coll;
    // Loaded with a good file first, so the empty collection below shows that a failed load drops
    // the old items as well as the new.
    Load(coll, Good());
    try {
      Load(coll, b);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Exception& e) {
      const std::string text = e.what();
      // Searching backwards from position 0 can match only at the start, so this tests for the
      // prefix.
      EXPECT_EQ(text.rfind("Sprite collection is damaged: ", 0), 0u) << text;
      EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
    }
    EXPECT_EQ(coll.Count(), 0) << c.what;
    EXPECT_THROW(coll.Find("Labda"), Exception) << c.what;
  }
}

TEST(SpriteCollection, RefusesEveryCutShortFile) {
  const Bytes good = Good();
  // Covers each length from 0 to 68. Even the cut at 43, right after a complete Ball, is refused
  // because the header promises two items.
  for (size_t n = 0; n < good.size(); ++n) {
    TPictureCollection c;
    const Bytes cut(good.begin(), good.begin() + n);
    EXPECT_THROW(Load(c, cut), Exception) << n << " bytes";
    EXPECT_EQ(c.Count(), 0);
  }
}

TEST(DXDraw, ShowsItsSurfaceOnlyWhenVisibleAndLoadsBitmaps) {
  // The application takes ownership; the plain pointer is kept to read what was presented and is
  // valid only while app lives.
  TOffscreenBackend* backend = new TOffscreenBackend;
  TApplication app(std::unique_ptr<TBackend>(backend), "zolbarix");
  TDXDraw screen(app, 640, 400, true);
  TDXDraw charset(app, 65, 61, false);
  screen.Fill(0x0000FF);  // red in the colour table's byte order
  screen.Flip();
  charset.Flip();
  // Both displays count their flips, but only the visible one reaches the window.
  EXPECT_EQ(backend->Presents, 1);
  // The fill's low byte is red, while the presented picture has red in its high byte, so 0x0000FF
  // arrives as 0xFF0000.
  EXPECT_EQ(backend->LastPicture.Pixel(639, 399), 0xFF0000u);
  EXPECT_EQ(screen.FlipCount(), 1);
  EXPECT_EQ(charset.FlipCount(), 1);
  charset.HideCursor();
  // A hidden display must not touch the window's cursor.
  EXPECT_FALSE(backend->CursorHidden);
  screen.HideCursor();
  EXPECT_TRUE(backend->CursorHidden);

  // The right signature but only 4 bytes, too few for a bitmap's headers.
  const uint8_t junk[] = {'B', 'M', 0, 0};
  EXPECT_THROW(charset.LoadSurfaceFromBmp(junk, sizeof junk), Exception);
  // Width and height are set one at a time, and the second call must keep what the first one set.
  charset.SetSurfaceWidth(16);
  charset.SetSurfaceHeight(608);
  EXPECT_EQ(charset.Surface().Width(), 16);
  EXPECT_EQ(charset.Surface().Height(), 608);
}

}  // namespace
