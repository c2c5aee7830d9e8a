// mkwad: the byte layouts it writes, its refusals of bad sources, and the
// shipped assets read back through those layouts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Art.h"
#include "Formats.h"
#include "Sfx.h"
#include "base/Bytes.h"
#include "platform/SoundMixer.h"

using namespace mkwad;

namespace {

// Only a bare pointer is passed on, so the caller has to make sure that four bytes, or two for
// U16, lie within b from this offset.
std::uint32_t U32(const Bytes& b, std::size_t at) { return Le32(b.data() + at); }
unsigned U16(const Bytes& b, std::size_t at) { return Le16(b.data() + at); }

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string here, so the failure shows up in the test that uses the text.
std::string Asset(const std::string& name) {
  std::ifstream in(std::string(ZX_ASSETS_DIR) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads a sprite collection back, checking every rule of its layout.
struct ReadItem {
  std::string name;
  int width, height;
  bool transparent;
  std::size_t colours;
};
// Walks the bytes with one cursor, at, which starts after the 12-byte header. Every item moves it
// by the sizes it states itself, so one wrong count throws off all that follows and ends in a
// failed check or an out-of-range exception from at().
std::vector<ReadItem> ReadSprites(const Bytes& b) {
  std::vector<ReadItem> items;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "ZSPR");
  EXPECT_EQ(U32(b, 4), 1u);
  const std::uint32_t count = U32(b, 8);
  std::size_t at = 12;
  for (std::uint32_t i = 0; i < count; ++i) {
    ReadItem it;
    // The name is stored as a length byte and then that many characters, with no ending NUL.
    std::size_t len = b.at(at++);
    it.name.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                   b.begin() + static_cast<std::ptrdiff_t>(at + len));
    at += len;
    it.width = static_cast<int>(U16(b, at));
    it.height = static_cast<int>(U16(b, at + 2));
    it.transparent = b.at(at + 4) == 1;
    EXPECT_LE(b.at(at + 4), 1);
    Rgb key{b[at + 5], b[at + 6], b[at + 7]};
    it.colours = U16(b, at + 8);
    // The fixed part is 10 bytes: width 2, height 2, transparency flag 1, key colour 3 and number
    // of colours 2.
    at += 10;
    std::vector<Rgb> colours;
    for (std::size_t c = 0; c < it.colours; ++c, at += 3)
      colours.push_back({b.at(at), b.at(at + 1), b.at(at + 2)});
    // A pixel is one byte, an index into the item's own colours, so it must be below their number.
    for (std::size_t p = 0; p < std::size_t(it.width) * it.height; ++p, ++at) {
      EXPECT_LT(b.at(at), it.colours) << it.name;
    }
    if (it.transparent) {  // the key colour is in the list only once
      // The key must be found exactly once: with none, no index could mean transparent, and with
      // two, different indexes would stand for the same key colour.
      int keys = 0;
      for (const Rgb& c : colours) keys += c == key;
      EXPECT_EQ(keys, 1) << it.name;
    }
    items.push_back(it);
  }
  EXPECT_EQ(at, b.size()) << "bytes after the last item";
  return items;
}

}  // namespace

TEST(Wad, HeaderEntriesAndDirectory) {
  // The three entries hold 3, 0 and 1 bytes after a 12-byte header, so the directory starts at 16.
  // The empty entry takes no room, which is why it shares position 15 with the one after it.
  Bytes wad = BuildWad({{"PALETTA", {1, 2, 3}}, {"AB", {}}, {"SPRITES", {9}}});
  EXPECT_EQ(std::string(wad.begin(), wad.begin() + 4), "PWAD");
  EXPECT_EQ(U32(wad, 4), 3u);
  const std::uint32_t dir = U32(wad, 8);
  EXPECT_EQ(dir, 12u + 4u);
  ASSERT_EQ(wad.size(), dir + 3 * 16);
  struct Want {
    std::uint32_t pos, len;
    std::string name;
  };
  // The length of 8 is given explicitly because a string built from a bare literal would stop at
  // the first NUL and lose the padding.
  const Want want[] = {{12, 3, std::string("PALETTA\0", 8)},
                       {15, 0, std::string("AB\0\0\0\0\0\0", 8)},
                       {15, 1, "SPRITES" + std::string(1, '\0')}};
  for (int i = 0; i < 3; ++i) {
    std::size_t r = dir + 16u * static_cast<std::size_t>(i);
    EXPECT_EQ(U32(wad, r), want[i].pos);
    EXPECT_EQ(U32(wad, r + 4), want[i].len);
    EXPECT_EQ(std::string(wad.begin() + static_cast<std::ptrdiff_t>(r + 8),
                          wad.begin() + static_cast<std::ptrdiff_t>(r + 16)),
              want[i].name);
  }
  EXPECT_EQ(wad[12], 1);
  EXPECT_EQ(wad[15], 9);
}

TEST(Wad, RefusesWhatTheGameCannotRead) {
  EXPECT_THROW(BuildWad({{"TOOLONGNAME", {}}}), BuildError);
  // The limit itself is allowed: one byte more is refused here, and the exact size passes on the
  // next line.
  EXPECT_THROW(BuildWad({{"BIG", Bytes(kMaxEntrySize + 1)}}), BuildError);
  EXPECT_NO_THROW(BuildWad({{"FITS", Bytes(kMaxEntrySize)}}));
}

TEST(Palette, ParsesAndEncodesRedGreenBlueZero) {
  // The text has a comment on a line of its own and another behind a colour, so both places have
  // to be accepted.
  std::string text = "# colours\n";
  for (int i = 0; i < 256; ++i)
    text += std::to_string(i) + " " + (i == 50 ? "1E3A94  # labels" : "000000") + "\n";
  Bytes b = EncodePalette(ParsePalette(text));
  ASSERT_EQ(b.size(), 1024u);
  // Colours take four bytes, so number 50 starts at byte 200. 1E3A94 is stored as 1E 3A 94 00,
  // which read as a little-endian word is 0x00943A1E.
  EXPECT_EQ(U32(b, 200), 0x00943A1Eu);  // byte 0 red, 1 green, 2 blue, 3 zero
}

TEST(Palette, RefusesBrokenTables) {
  // Builds a full table without the index skip, then appends extra; -1 matches no index and leaves
  // the table whole. Cases with a malformed line leave out 7 and supply it again, so the form of
  // that line is all that is wrong.
  auto table = [](int skip, std::string extra) {
    std::string t;
    for (int i = 0; i < 256; ++i)
      if (i != skip) t += std::to_string(i) + " 102030\n";
    return t + extra;
  };
  const std::pair<const char*, std::string> cases[] = {
      {"missing colour", table(7, "")},
      {"index given twice", table(-1, "7 FFFFFF\n")},
      {"index past 255", table(-1, "256 FFFFFF\n")},
      {"not hex", table(7, "7 GG0000\n")},
      {"short hex", table(7, "7 FFF\n")},
      {"extra word", table(7, "7 FFFFFF FF\n")},
  };
  for (const auto& [what, text] : cases) EXPECT_THROW(ParsePalette(text), BuildError) << what;
  EXPECT_NO_THROW(ParsePalette(table(-1, "")));
}

TEST(Levels, ShippedSourceBecomesCrLfFileOf544Lines) {
  Bytes file = BuildLevelFile(Asset("levels.txt"));
  std::string s(file.begin(), file.end());
  std::size_t crlf = 0, lf = 0;
  // An LF counts as a pair only with a CR right before it; the i > 0 test keeps the first
  // character from looking back before the string.
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n') (i > 0 && s[i - 1] == '\r') ? ++crlf : ++lf;
  EXPECT_EQ(crlf, 544u);
  EXPECT_EQ(lf, 0u);
  EXPECT_EQ(s.substr(0, 11), "1,START,N\r\n");
}

TEST(Levels, RefusesLevelsWithProblems) {
  std::string src = Asset("levels.txt");
  // The search starts at the end of the header line, so the 1 that opens the header is passed over
  // and a cell is changed instead.
  const std::size_t cell = src.find('1', src.find('\n'));  // a one-hit brick in a row of level 1
  ASSERT_NE(cell, std::string::npos);
  src[cell] = 'x';
  EXPECT_THROW(BuildLevelFile(src), BuildError);
  EXPECT_THROW(BuildLevelFile("1,ONLY,N\n"), BuildError);  // 31 levels missing
}

TEST(Font, ShippedFontIsTheGamesBitmap) {
  Font f = ParseFont(Asset("font.txt"));
  ASSERT_EQ(f.bitmap.width, 16);
  ASSERT_EQ(f.bitmap.height, 608);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_FALSE(f.bitmap.opaque[std::size_t(y) * 16 + x]) << "the blank glyph is all white";
  // Glyphs are stacked in one column 16 pixels wide, so glyph g starts at pixel g * 256, and 38 of
  // them make the height of 608. Each one after the blank must have more than 40 of its 256 pixels
  // inked.
  for (int g = 1; g < 38; ++g) {
    int ink = 0;
    for (int p = 0; p < 256; ++p) ink += f.bitmap.opaque[std::size_t(g) * 256 + p];
    EXPECT_GT(ink, 40) << "glyph " << g;
  }
  Bytes bmp = EncodeBmp24(f.bitmap);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  EXPECT_EQ(U32(bmp, 10), 54u);
  EXPECT_EQ(U32(bmp, 14), 40u);
  EXPECT_EQ(U32(bmp, 18), 16u);
  EXPECT_EQ(U32(bmp, 22), 608u);  // positive height: bottom-up
  EXPECT_EQ(U16(bmp, 28), 24u);
  EXPECT_EQ(U32(bmp, 30), 0u);
  // The headers take 14 + 40 = 54 bytes. A row is 16 * 3 = 48 bytes, already a multiple of four,
  // so no padding is added.
  EXPECT_EQ(bmp.size(), 54u + 48u * 608u);
  // the first stored row is the bottom row of glyph "9"; pixels as B, G, R
  const Rgb& px = f.bitmap.At(5, 607);
  // Pixel 5 of the first stored row starts 5 * 3 = 15 bytes into the pixel data.
  EXPECT_EQ(bmp[54 + 15], px.b);
  EXPECT_EQ(bmp[54 + 16], px.g);
  EXPECT_EQ(bmp[54 + 17], px.r);
}

TEST(Font, RefusesBrokenSources) {
  const std::string legend = "colour . FFFFFF\ncolour o 000000\n";
  std::string blank = "glyph blank\n";
  for (int y = 0; y < 16; ++y) blank += "................\n";
  // Cutting 12 characters off blank removes its "glyph blank" line with the line end, leaving 16
  // good rows under the wrong name, so order is what that case tests.
  const std::pair<const char*, std::string> cases[] = {
      {"too few glyphs", legend + blank},
      {"wrong order", legend + "glyph B\n" + blank.substr(12)},
      {"short row", legend + "glyph blank\n...............\n"},
      {"colour not in the legend", legend + "glyph blank\n" + std::string(16, 'x') + "\n"},
      {"bad legend line", "colour .. FFFFFF\n"},
  };
  for (const auto& [what, text] : cases) EXPECT_THROW(ParseFont(text), BuildError) << what;
}

TEST(Sprites, QuantizeKeepsFewColoursExactAndReducesMany) {
  Picture few(4, 1);
  // Three drawn pixels and one clear one. Magenta is among the drawn ones, so the key has to be
  // some other colour or that pixel would turn transparent.
  few.pixels = {{1, 2, 3}, {1, 2, 3}, {255, 0, 255}, {9, 9, 9}};
  few.opaque = {true, true, true, false};
  SpriteItem a = Quantize("few", few);
  ASSERT_TRUE(a.transparent);
  Picture back = Expand(a);
  EXPECT_EQ(back.pixels[0], (Rgb{1, 2, 3}));
  EXPECT_EQ(back.pixels[2], (Rgb{255, 0, 255}));  // a drawn magenta stays drawn
  EXPECT_TRUE(back.opaque[2]);
  EXPECT_FALSE(back.opaque[3]);
  EXPECT_FALSE(a.key == (Rgb{255, 0, 255}));

  Picture many(64, 64);
  // The 4096 pixels all differ in colour, far more than the 256 an item may hold, so the colours
  // have to be merged.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) many.At(x, y) = {std::uint8_t(x * 4), std::uint8_t(y * 4), 128};
  SpriteItem b = Quantize("many", many);
  EXPECT_FALSE(b.transparent);
  EXPECT_LE(b.colours.size(), 256u);
  Picture approx = Expand(b);
  // A step of 97 shares no factor with the width of 64, so the samples move across the columns
  // instead of running down one. Red and green may each be off by up to 24.
  for (std::size_t i = 0; i < many.pixels.size(); i += 97) {
    EXPECT_NEAR(approx.pixels[i].r, many.pixels[i].r, 24);
    EXPECT_NEAR(approx.pixels[i].g, many.pixels[i].g, 24);
  }
  // The same picture must give the same indexes again, so that building the assets twice yields
  // the same bytes.
  SpriteItem again = Quantize("many", many);
  EXPECT_EQ(again.indexes, b.indexes);
}

TEST(Sprites, ItemLayoutAndOrder) {
  SpriteItem one{"b", 2, 1, true, {255, 0, 255}, {{255, 0, 255}, {10, 20, 30}}, {1, 0}};
  SpriteItem two{"a", 1, 1, false, {}, {{7, 7, 7}}, {0}};
  // The items go in as b, a and must come out sorted by name. The opaque item still has its three
  // key bytes, written as zeros, so the fixed part has the same length for all items.
  Bytes b = EncodeSprites({one, two});
  const Bytes want = {'Z', 'S', 'P', 'R', 1, 0,   0, 0, 2,   0, 0,   0,  1,  'a', 1, 0,
                      1,   0,   0,   0,   0, 0,   1, 0, 7,   7, 7,   0,  1,  'b', 2, 0,
                      1,   0,   1,   255, 0, 255, 2, 0, 255, 0, 255, 10, 20, 30,  1, 0};
  EXPECT_EQ(b, want);
}

TEST(Sprites, RefusesItemsTheGameCannotRead) {
  SpriteItem ok{"ok", 1, 1, false, {}, {{0, 0, 0}}, {0}};
  // Changes a copy of an item that is valid by itself, so each case differs from a good one by its
  // own change. For width 0 the indexes are cleared too, so that the pixel count still agrees and
  // the width alone is wrong.
  auto with = [&](auto change) {
    SpriteItem s = ok;
    change(s);
    return s;
  };
  const std::pair<const char*, std::vector<SpriteItem>> cases[] = {
      {"no items", {}},
      {"same name twice", {ok, ok}},
      {"empty name", {with([](SpriteItem& s) { s.name = ""; })}},
      {"name of 33", {with([](SpriteItem& s) { s.name = std::string(33, 'a'); })}},
      {"width 0", {with([](SpriteItem& s) {
         s.width = 0;
         s.indexes.clear();
       })}},
      {"index past the colours", {with([](SpriteItem& s) { s.indexes = {1}; })}},
      {"pixel count", {with([](SpriteItem& s) {
         s.indexes = {0, 0};
       })}},
      {"too big for the buffer", {with([](SpriteItem& s) {
         // The indexes are filled to match 1024 * 1024, so the item agrees with itself and its
         // size is the reason for the refusal.
         s.width = s.height = 1024;
         s.indexes.assign(1024 * 1024, 0);
       })}},
  };
  for (const auto& [what, items] : cases) EXPECT_THROW(EncodeSprites(items), BuildError) << what;
}

TEST(Sprites, ShippedCollectionHasEveryItemTheGameDraws) {
  Font font = ParseFont(Asset("font.txt"));
  std::vector<SpriteItem> items;
  // Takes the whole path of the real build: the font goes into the drawings, these are reduced to
  // indexed items and encoded, and ReadSprites then checks the bytes.
  for (auto& [name, pic] : DrawSprites(font)) items.push_back(Quantize(name, pic));
  Bytes b = EncodeSprites(items);
  EXPECT_LE(b.size(), kMaxEntrySize);
  std::map<std::string, std::pair<int, int>> sizes;
  std::map<std::string, bool> transparent;
  std::string previous;
  for (const auto& it : ReadSprites(b)) {
    // previous starts empty and the comparison is strict, so this also rules out empty and
    // repeated names.
    EXPECT_LT(previous, it.name) << "items sorted by name";
    previous = it.name;
    sizes[it.name] = {it.width, it.height};
    transparent[it.name] = it.transparent;
  }
  std::map<std::string, std::pair<int, int>> want = {
      {"nyitokep", {640, 400}}, {"t_fekete", {32, 16}}, {"t_sarga", {32, 16}},
      {"t_zold", {32, 16}},     {"t_piros", {32, 16}},  {"t_kek", {32, 16}},
      {"t_szurke", {32, 16}},   {"Labda", {16, 16}},    {"eletekszama", {48, 16}},
  };
  // The loops add 8, 12 and 12 names to the 9 above, which makes 41 items of fixed size.
  for (int k = 1; k <= 8; ++k) want["t_sz_0" + std::to_string(k)] = {32, 16};
  for (int k = 1; k <= 4; ++k)
    for (std::string p : {"hordo_p", "hordo_l", "hordo_k"}) want[p + std::to_string(k)] = {16, 16};
  for (int k = 1; k <= 4; ++k)
    for (std::string p : {"Tk_p_", "Tk_c_", "Tk_t_"}) want[p + std::to_string(k)] = {32, 32};
  for (const auto& [name, size] : want) {
    ASSERT_TRUE(sizes.count(name)) << name;
    EXPECT_EQ(sizes[name], size) << name;
  }
  for (std::string p : {"u_normal", "u_fire"}) EXPECT_EQ(sizes[p].first, 64);
  EXPECT_EQ(sizes["u_szeles"].first, 96);
  for (std::string p : {"u_normal", "u_fire", "u_szeles"}) EXPECT_LE(sizes[p].second, 17);
  EXPECT_TRUE(sizes.count("lovedek"));
  // The four more are the three u_ items, whose height may vary up to 17, and lovedek. An exact
  // count means that a new drawing has to be listed here as well.
  EXPECT_EQ(sizes.size(), want.size() + 4);
  for (std::string t : {"Labda", "Tk_c_1", "hordo_p1", "lovedek"}) EXPECT_TRUE(transparent[t]) << t;
}

TEST(Sprites, TitleStripUnderThePanelStaysQuiet) {
  Font font = ParseFont(Asset("font.txt"));
  for (auto& [name, pic] : DrawSprites(font)) {
    if (name != "nyitokep") continue;
    std::set<std::uint32_t> colours;
    // Covers the rightmost 112 columns over the full height of the picture. A single key in the
    // set means that the area is one flat colour.
    for (int y = 0; y < 400; ++y)
      for (int x = 528; x < 640; ++x) colours.insert(pic.At(x, y).Key());
    EXPECT_EQ(colours.size(), 1u);
    EXPECT_LT(*colours.begin() & 0xFF, 0x20u);
  }
}

TEST(Sound, WaveLayoutReadsBackThroughTheGamesReader) {
  // Both ends of the 16-bit range and small values of either sign are here, so a slip in sign or
  // byte order would show when the samples are read back.
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 1234, -4321};
  Bytes b = EncodeWave(samples);
  ASSERT_EQ(b.size(), 44u + 2 * samples.size());
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The size field leaves out the 8 bytes of the tag and of the field itself: 7 samples make a
  // file of 44 + 14 = 58 bytes, and the field says 50.
  EXPECT_EQ(U32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U32(b, 16), 16u);
  EXPECT_EQ(U16(b, 20), 1u);  // PCM
  EXPECT_EQ(U16(b, 22), 1u);  // mono
  EXPECT_EQ(U32(b, 24), 22050u);
  // Bytes per second: 22050 samples of 2 bytes on one channel.
  EXPECT_EQ(U32(b, 28), 44100u);
  EXPECT_EQ(U16(b, 32), 2u);
  EXPECT_EQ(U16(b, 34), 16u);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(U32(b, 40), 2 * samples.size());
  std::vector<std::int16_t> back;
  std::string error;
  ASSERT_TRUE(DecodeWave(b.data(), b.size(), back, error)) << error;
  EXPECT_EQ(back, samples);
}

TEST(Sound, ShippedEffectsAreShortDistinctAndEndInSilence) {
  const std::vector<NamedSound> sounds = SynthesiseSounds();
  EXPECT_EQ(sounds.size(), 16u);
  std::set<std::string> names;
  std::set<std::vector<std::int16_t>> distinct;
  for (const NamedSound& s : sounds) {
    SCOPED_TRACE(s.name);
    names.insert(s.name);
    distinct.insert(s.samples);
    EXPECT_LE(s.name.size(), 8u);
    EXPECT_EQ(s.name.rfind("FX", 0), 0u) << "the game's own entries never start with FX";
    // The length must lie between a fiftieth of a second and two seconds of samples.
    EXPECT_GE(s.samples.size(), std::size_t(kSoundRate / 50));
    EXPECT_LE(s.samples.size(), std::size_t(2 * kSoundRate));
    int peak = 0;
    // Widening to int first lets -32768 become 32768, which does not fit in 16 bits.
    for (std::int16_t v : s.samples) peak = std::max(peak, std::abs(int(v)));
    // Headroom for several effects at once, and loud enough to hear.
    EXPECT_LE(peak, 20000);
    EXPECT_GE(peak, 10000);
    // No click at either end.
    EXPECT_LT(std::abs(int(s.samples.front())), 500);
    EXPECT_EQ(s.samples.back(), 0);
    EXPECT_LE(EncodeWave(s.samples).size(), kMaxEntrySize);
  }
  // The sets drop duplicates, so equal sizes show that no two effects share a name or the same
  // samples.
  EXPECT_EQ(names.size(), sounds.size());
  EXPECT_EQ(distinct.size(), sounds.size());
}
