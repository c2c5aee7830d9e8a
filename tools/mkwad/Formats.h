// The byte formats mkwad writes: the archive, the colour table, the font
// bitmap, the sprite collection, and PNG for looking at the art.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mkwad {

using Bytes = std::vector<std::uint8_t>;

// Any source or size problem; main() prints it and exits non-zero.
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxEntrySize = 1048575;  // the game's archive buffer

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
    std::uint32_t Key() const { return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b; }
};

// A picture in full colour; `opaque` false marks a left-out pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    std::vector<bool> opaque;
    Picture() = default;
    Picture(int w, int h)
        : width(w), height(h), pixels(std::size_t(w) * h), opaque(std::size_t(w) * h, true) {}
    Rgb& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    const Rgb& At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

struct WadEntry {
    std::string name;  // at most 8 characters
    Bytes data;
};
Bytes BuildWad(const std::vector<WadEntry>& entries);

// Colour table source: one colour per line, "<index> <RRGGBB>", '#' starts a
// comment. Every index 0..255 exactly once.
std::vector<Rgb> ParsePalette(std::string_view text);
Bytes EncodePalette(const std::vector<Rgb>& colours);

// Level source with LF (or CR LF) line ends -> the game's CR LF file.
// Throws when the levels have any problem the level checker finds.
Bytes BuildLevelFile(std::string_view source);

// Font source: "colour <ch> <RRGGBB>" legend lines, then 38 blocks
// "glyph <ch>" (the word "blank" for the blank) of 16 lines x 16 characters.
struct Font {
    static constexpr int kGlyphs = 38;
    static constexpr int kSize = 16;
    Picture bitmap;  // 16 x 608, white = transparent
    // Glyph number in the font alphabet, or -1.
    static int GlyphOf(char c);
};
Font ParseFont(std::string_view text);
Bytes EncodeBmp24(const Picture& picture);

// One item of the sprite collection, already reduced to at most 256 colours.
struct SpriteItem {
    std::string name;
    int width = 0, height = 0;
    bool transparent = false;
    Rgb key;
    std::vector<Rgb> colours;
    std::vector<std::uint8_t> indexes;
};
// Reduces a picture to at most 256 colours (255 plus the transparent key
// when it has left-out pixels). Same input, same output.
SpriteItem Quantize(const std::string& name, const Picture& picture);
Picture Expand(const SpriteItem& item);  // back to full colour, key pixels not opaque
Bytes EncodeSprites(std::vector<SpriteItem> items);

Bytes EncodePng(const Picture& picture, Rgb background = {255, 0, 255});

}  // namespace mkwad
