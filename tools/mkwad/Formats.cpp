/*
 * Turns text sources, pictures and sound samples into the byte formats of the game's data, and
 * writes PNG pictures as well. The parsers split their text into lines and stop at the first error
 * with a BuildError; the encoders append to a byte vector through the small Put helpers. A picture
 * goes through Quantize, which reduces it to a colour list and indexes, and then EncodeSprites,
 * while Expand turns a reduced item back into a picture. BuildWad packs finished byte blocks into
 * one archive. Blocks larger than kMaxEntrySize are refused there, and already by the sprite and
 * sound encoders.
 */
#include "Formats.h"
#include "Sfx.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

#include "levelcheck/LevelCheck.h"

namespace mkwad {
namespace {

void Put8(Bytes& b, unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
// Put16 and Put32 write the low byte first, as the archive, sprite, bitmap and zlib block fields
// here need it.
void Put16(Bytes& b, unsigned v) {
    Put8(b, v & 0xFF);
    Put8(b, (v >> 8) & 0xFF);
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// High byte first: PNG lengths, sizes and checksums use this order, and so does the checksum that
// ends a zlib stream.
void Put32Be(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) Put8(b, (v >> s) & 0xFF);
}
void PutText(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// The lines are views into text, which must outlive them. LF and CRLF both end a line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
    }
    // A final line end leaves an empty piece behind it, which is dropped so that "a" and "a\n"
    // both give one line. Only one is dropped: "a\n\n" gives "a" and an empty line.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string_view StripComment(std::string_view line) {
    // The cut is made at the first '#' wherever it stands, so no value on such a line can contain
    // one. A line holding only a comment comes back empty, which the parsers skip.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    return line;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        std::size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Writes out only on success. "FF8000" builds up v = 0xFF8000, and the three casts keep one byte
// each: 255, 128, 0.
bool ParseHexColour(std::string_view s, Rgb& out) {
    if (s.size() != 6) return false;
    std::uint32_t v = 0;
    for (char c : s) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                            : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    out = {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    return true;
}

std::string At(const char* what, std::size_t line) {
    return std::string(what) + " line " + std::to_string(line) + ": ";
}

}  // namespace

// ---------------------------------------------------------------- archive

Bytes BuildWad(const std::vector<WadEntry>& entries) {
    Bytes out;
    PutText(out, "PWAD");
    Put32(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, 0);  // directory offset, filled in below
    std::vector<std::uint32_t> positions;
    for (const auto& e : entries) {
        if (e.name.empty() || e.name.size() > 8)
            throw BuildError("entry name '" + e.name + "' must have 1 to 8 characters");
        if (e.data.size() > kMaxEntrySize)
            throw BuildError("entry " + e.name + " is " + std::to_string(e.data.size()) +
                             " bytes; the game's buffer holds at most " + std::to_string(kMaxEntrySize));
        // Taken before the data is appended, so it is the entry's offset from the start of the
        // archive.
        positions.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    const auto dir = static_cast<std::uint32_t>(out.size());
    // Bytes 8 to 11 follow the four letters and the count. The directory's place is known only
    // once all data is in, so the placeholder is overwritten here, low byte first.
    for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<std::uint8_t>(dir >> (8 * i));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Put32(out, positions[i]);
        Put32(out, static_cast<std::uint32_t>(entries[i].data.size()));
        std::string name = entries[i].name;
        // Shorter names are filled up with zero bytes, which keeps every directory record the same
        // length; a name of 8 characters has no zero after it.
        name.resize(8, '\0');
        PutText(out, name);
    }
    return out;
}

// ----------------------------------------------------------- colour table

std::vector<Rgb> ParsePalette(std::string_view text) {
    std::vector<Rgb> colours(256);
    std::vector<bool> seen(256, false);
    auto lines = SplitLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = StripComment(lines[n]);
        if (line.empty()) continue;
        auto w = Words(line);
        if (w.size() != 2) throw BuildError(At("palette", n + 1) + "expected '<index> <RRGGBB>'");
        int index = -1;
        // At most three digits, checked before the conversion, keep std::stoi from throwing on
        // other text or on a huge number. 999 still converts and is turned down by the range test
        // below.
        if (w[0].size() <= 3 && std::all_of(w[0].begin(), w[0].end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            index = std::stoi(std::string(w[0]));
        if (index < 0 || index > 255)
            throw BuildError(At("palette", n + 1) + "index '" + std::string(w[0]) + "' is not 0..255");
        if (seen[index])
            throw BuildError(At("palette", n + 1) + "index " + std::to_string(index) + " given twice");
        if (!ParseHexColour(w[1], colours[index]))
            throw BuildError(At("palette", n + 1) + "colour '" + std::string(w[1]) +
                             "' is not six hex digits");
        seen[index] = true;
    }
    for (int i = 0; i < 256; ++i)
        if (!seen[i]) throw BuildError("palette: colour " + std::to_string(i) + " is missing");
    return colours;
}

// Four bytes a colour, the last always 0, so a full table of 256 colours takes 1024 bytes.
Bytes EncodePalette(const std::vector<Rgb>& colours) {
    Bytes out;
    for (const Rgb& c : colours) {
        Put8(out, c.r);
        Put8(out, c.g);
        Put8(out, c.b);
        Put8(out, 0);
    }
    return out;
}

// ------------------------------------------------------------- level file

Bytes BuildLevelFile(std::string_view source) {
    Bytes out;
    for (std::string_view line : SplitLines(source)) {
        PutText(out, line);
        PutText(out, "\r\n");
    }
    std::string asText(out.begin(), out.end());
    // The check is made on the finished bytes rather than the source, so what passes is exactly
    // what is returned. A mere note stops the build just as a problem does.
    auto report = levelcheck::CheckLevelText(asText);
    if (report.ProblemCount() != 0 || !report.notes.empty())
        throw BuildError("levels:\n" + levelcheck::FormatReport(report));
    return out;
}

// ------------------------------------------------------------------- font

int Font::GlyphOf(char c) {
    auto p = levelcheck::kFontAlphabet.find(c);
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

// Reads colour lines and glyph blocks in one pass. A colour must be defined before the first glyph
// row that uses it, and redefining its character affects only later glyphs. The glyphs must follow
// the order of kFontAlphabet, because GlyphOf finds them by position.
Font ParseFont(std::string_view text) {
    Font font;
    font.bitmap = Picture(Font::kSize, Font::kSize * Font::kGlyphs);
    std::map<char, Rgb> legend;
    auto lines = SplitLines(text);
    int glyph = 0;
    std::size_t n = 0;
    while (n < lines.size()) {
        std::string_view raw = lines[n];
        std::string_view line = StripComment(raw);
        // From here n is the 1-based number of this line, used in the messages below, and also the
        // index of the line after it, where a glyph's rows begin.
        ++n;
        if (line.empty()) continue;
        auto w = Words(line);
        if (w[0] == "colour") {
            Rgb c;
            if (w.size() != 3 || w[1].size() != 1 || !ParseHexColour(w[2], c))
                throw BuildError(At("font", n) + "expected 'colour <char> <RRGGBB>'");
            if (w[1][0] == '#')
                throw BuildError(At("font", n) + "'#' starts a comment and cannot be a colour");
            legend[w[1][0]] = c;
            continue;
        }
        if (w[0] != "glyph" || w.size() != 2)
            throw BuildError(At("font", n) + "expected 'colour ...' or 'glyph <char>'");
        if (glyph >= Font::kGlyphs) throw BuildError(At("font", n) + "more than 38 glyphs");
        const char want = levelcheck::kFontAlphabet[static_cast<std::size_t>(glyph)];
        const std::string_view name = w[1];
        // A space cannot survive the split into words, so the space glyph is written as "blank".
        const bool matches = want == ' ' ? name == "blank" : name.size() == 1 && name[0] == want;
        if (!matches)
            throw BuildError(At("font", n) + "glyph '" + std::string(name) + "' out of order; expected '" +
                             (want == ' ' ? std::string("blank") : std::string(1, want)) + "'");
        // Advances n along with y, so the outer loop goes on at the line after the glyph's last
        // row.
        for (int y = 0; y < Font::kSize; ++y, ++n) {
            if (n >= lines.size())
                throw BuildError("font: glyph '" + std::string(name) + "' has fewer than 16 lines");
            // Rows are taken as they stand, without StripComment: a space counts as a pixel
            // character, and a '#' fails because the legend cannot hold it.
            std::string_view row = lines[n];
            if (row.size() != Font::kSize)
                throw BuildError(At("font", n + 1) + "glyph rows must be exactly 16 characters");
            for (int x = 0; x < Font::kSize; ++x) {
                auto it = legend.find(row[static_cast<std::size_t>(x)]);
                if (it == legend.end())
                    throw BuildError(At("font", n + 1) + "character '" +
                                     std::string(1, row[static_cast<std::size_t>(x)]) +
                                     "' has no colour in the legend");
                // Row 3 of glyph 2 lands in bitmap row 2 * 16 + 3 = 35.
                font.bitmap.At(x, glyph * Font::kSize + y) = it->second;
            }
        }
        ++glyph;
    }
    if (glyph != Font::kGlyphs)
        throw BuildError("font: " + std::to_string(glyph) + " glyphs found, 38 needed");
    // Pure white is the font's background and becomes a hole. The match is exact, so a near white
    // such as FFFFFE is still drawn.
    for (std::size_t i = 0; i < font.bitmap.pixels.size(); ++i)
        font.bitmap.opaque[i] = !(font.bitmap.pixels[i] == Rgb{255, 255, 255});
    return font;
}

Bytes EncodeBmp24(const Picture& p) {
    // Each bitmap row is filled up to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored
    // in 16, while 16 pixels take 48 and need no filling.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(p.width) * 3 + 3) & ~3u;
    const std::uint32_t dataSize = rowBytes * static_cast<std::uint32_t>(p.height);
    Bytes out;
    PutText(out, "BM");
    // 54 is the 14-byte file header plus the 40-byte information header; the pixels start right
    // after them.
    Put32(out, 54 + dataSize);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(p.width));
    Put32(out, static_cast<std::uint32_t>(p.height));  // positive: bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // BI_RGB
    Put32(out, dataSize);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // The positive height promises the bottom row first, so y runs downwards to 0. The opaque
    // flags are not stored; holes keep their pixel colour, which is white in a font from
    // ParseFont.
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgb& c = p.At(x, y);
            Put8(out, c.b);
            Put8(out, c.g);
            Put8(out, c.r);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(p.width) * 3; pad < rowBytes; ++pad) Put8(out, 0);
    }
    return out;
}

// ------------------------------------------------------ sprite collection

namespace {

// One distinct colour and the number of drawn pixels that have it.
struct Bucket {
    Rgb colour;
    std::uint64_t count;
};

int Channel(const Rgb& c, int ch) { return ch == 0 ? c.r : ch == 1 ? c.g : c.b; }

// Median cut: split the box with the widest channel range until there are
// `limit` boxes; each box becomes its pixel-weighted mean colour.
std::vector<Rgb> MedianCut(std::vector<Bucket> colours, std::size_t limit) {
    std::vector<std::vector<Bucket>> boxes{std::move(colours)};
    while (boxes.size() < limit) {
        // The range starts at 0 and must be exceeded, so the first of equally wide boxes and
        // channels wins and the result is repeatable. If every box is down to one colour, best
        // stays -1 and the splitting ends early.
        int best = -1, bestRange = 0, bestChannel = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].size() < 2) continue;
            for (int ch = 0; ch < 3; ++ch) {
                int lo = 255, hi = 0;
                for (const auto& b : boxes[i]) {
                    lo = std::min(lo, Channel(b.colour, ch));
                    hi = std::max(hi, Channel(b.colour, ch));
                }
                if (hi - lo > bestRange) {
                    bestRange = hi - lo;
                    best = static_cast<int>(i);
                    bestChannel = ch;
                }
            }
        }
        if (best < 0) break;
        auto& box = boxes[static_cast<std::size_t>(best)];
        // The key settles equal channel values, so the order depends on the colours alone.
        std::stable_sort(box.begin(), box.end(), [&](const Bucket& a, const Bucket& b) {
            int ca = Channel(a.colour, bestChannel), cb = Channel(b.colour, bestChannel);
            return ca != cb ? ca < cb : a.colour.Key() < b.colour.Key();
        });
        std::uint64_t total = 0, half = 0;
        for (const auto& b : box) total += b.count;
        std::size_t cut = 1;
        // Stops before the last colour, so both parts keep at least one. Counts 1, 1, 6, 2 add up
        // to 10; the running sum reaches half at the third colour (8), and the cut is 3. Counts 1,
        // 9 are cut at 1.
        for (std::size_t i = 0; i + 1 < box.size(); ++i) {
            half += box[i].count;
            cut = i + 1;
            if (half * 2 >= total) break;
        }
        // The upper part is copied out and the box shortened before push_back, which may move the
        // boxes and leave the reference dangling.
        std::vector<Bucket> upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    // Two boxes can round to the same mean. Duplicates are dropped, so the palette may be smaller
    // than limit.
    std::set<std::uint32_t> unique;
    std::vector<Rgb> palette;
    for (const auto& box : boxes) {
        std::uint64_t n = 0, r = 0, g = 0, b = 0;
        for (const auto& c : box) {
            n += c.count;
            r += c.colour.r * c.count;
            g += c.colour.g * c.count;
            b += c.colour.b * c.count;
        }
        // Adding n / 2 rounds to the nearest value: a sum of 7 over 2 pixels gives (7 + 1) / 2 =
        // 4.
        Rgb mean{std::uint8_t((r + n / 2) / n), std::uint8_t((g + n / 2) / n), std::uint8_t((b + n / 2) / n)};
        if (unique.insert(mean.Key()).second) palette.push_back(mean);
    }
    std::sort(palette.begin(), palette.end(), [](const Rgb& a, const Rgb& b) { return a.Key() < b.Key(); });
    return palette;
}

}  // namespace

// Counts the colours of the drawn pixels, builds a palette from them, then maps each distinct
// colour, rather than each pixel, to its nearest palette entry. Colours under holes are ignored.
SpriteItem Quantize(const std::string& name, const Picture& p) {
    SpriteItem item;
    item.name = name;
    item.width = p.width;
    item.height = p.height;
    std::map<std::uint32_t, std::uint64_t> counts;
    bool anyHole = false;
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        if (p.opaque[i]) ++counts[p.pixels[i].Key()];
        else anyHole = true;
    }
    // A pixel index is one byte, so 256 colours are the most it can tell apart. With holes, one of
    // them goes to the key colour.
    const std::size_t limit = anyHole ? 255 : 256;
    std::vector<Rgb> palette;
    // Few enough colours are kept exactly, in key order, and the nearest match below then finds
    // each one at distance 0.
    if (counts.size() <= limit) {
        for (const auto& [key, n] : counts)
            palette.push_back({std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)});
    } else {
        std::vector<Bucket> buckets;
        for (const auto& [key, n] : counts)
            buckets.push_back({{std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)}, n});
        palette = MedianCut(std::move(buckets), limit);
    }
    std::map<std::uint32_t, std::uint8_t> nearest;
    // With holes, index 0 belongs to the key colour and the palette moves up by one, so its last
    // possible entry, 254, becomes 255 and still fits a byte.
    const std::size_t base = anyHole ? 1 : 0;
    for (const auto& [key, n] : counts) {
        Rgb c{std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)};
        long best = -1;
        std::size_t bestIndex = 0;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            long dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
            // Green differences weigh most and blue least: 10 steps off in green count 400, in
            // blue only 200. On a tie the lower palette index stays.
            long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (best < 0 || d < best) {
                best = d;
                bestIndex = i;
            }
        }
        nearest[key] = static_cast<std::uint8_t>(bestIndex + base);
    }
    if (anyHole) {
        // A key colour that no drawn pixel uses: start at magenta and step
        // until it is free.
        std::set<std::uint32_t> used;
        // Expand tells holes by colour, so the key must differ from every palette colour. The
        // search always ends: a palette of at most 255 colours cannot take all 256 green values.
        for (const Rgb& c : palette) used.insert(c.Key());
        Rgb key{255, 0, 255};
        while (used.count(key.Key())) key.g = static_cast<std::uint8_t>(key.g + 1);
        item.transparent = true;
        item.key = key;
        item.colours.push_back(key);
    }
    item.colours.insert(item.colours.end(), palette.begin(), palette.end());
    item.indexes.resize(p.pixels.size());
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
        item.indexes[i] = p.opaque[i] ? nearest[p.pixels[i].Key()] : 0;
    return item;
}

// The reverse of Quantize, except that colours merged there stay merged. Holes come back holding
// the key colour, and each index must lie within the colour list.
Picture Expand(const SpriteItem& item) {
    Picture p(item.width, item.height);
    for (std::size_t i = 0; i < item.indexes.size(); ++i) {
        p.pixels[i] = item.colours[item.indexes[i]];
        p.opaque[i] = !(item.transparent && p.pixels[i] == item.key);
    }
    return p;
}

// Writes a 12-byte header and then each item: its name with a length byte, size, flag, key, colour
// list and one byte per pixel. A 10 x 10 item with a 5-letter name and 4 colours takes 16 + 12 +
// 100 = 128 bytes.
Bytes EncodeSprites(std::vector<SpriteItem> items) {
    if (items.empty() || items.size() > 1024) throw BuildError("sprites: 1 to 1024 items needed");
    // Sorting makes the output independent of the order given and puts equal names side by side,
    // so the test for a repeated name need only look at the item before.
    std::sort(items.begin(), items.end(),
              [](const SpriteItem& a, const SpriteItem& b) { return a.name < b.name; });
    Bytes out;
    PutText(out, "ZSPR");
    Put32(out, 1);
    Put32(out, static_cast<std::uint32_t>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SpriteItem& it = items[i];
        const std::string where = "sprite '" + it.name + "': ";
        if (i > 0 && items[i - 1].name == it.name) throw BuildError(where + "name used twice");
        if (it.name.empty() || it.name.size() > 32)
            throw BuildError(where + "name must have 1 to 32 characters");
        for (unsigned char c : it.name)
            if (c < 33 || c > 126) throw BuildError(where + "name must be printable ASCII");
        if (it.width < 1 || it.width > 1024 || it.height < 1 || it.height > 1024)
            throw BuildError(where + "width and height must be 1..1024");
        if (it.colours.empty() || it.colours.size() > 256)
            throw BuildError(where + "1 to 256 colours needed");
        if (it.indexes.size() != std::size_t(it.width) * it.height)
            throw BuildError(where + "pixel count does not match the size");
        Put8(out, static_cast<unsigned>(it.name.size()));
        PutText(out, it.name);
        Put16(out, static_cast<unsigned>(it.width));
        Put16(out, static_cast<unsigned>(it.height));
        Put8(out, it.transparent ? 1 : 0);
        Put8(out, it.key.r);
        Put8(out, it.key.g);
        Put8(out, it.key.b);
        // Needs 16 bits, because a full list of 256 colours would wrap to 0 in a single byte.
        Put16(out, static_cast<unsigned>(it.colours.size()));
        for (const Rgb& c : it.colours) {
            Put8(out, c.r);
            Put8(out, c.g);
            Put8(out, c.b);
        }
        for (std::uint8_t ix : it.indexes) {
            if (ix >= it.colours.size()) throw BuildError(where + "pixel index past the colour list");
            Put8(out, ix);
        }
    }
    if (out.size() > kMaxEntrySize)
        throw BuildError("sprites: collection is " + std::to_string(out.size()) + " bytes; at most " +
                         std::to_string(kMaxEntrySize) + " fit the game's buffer");
    return out;
}

// -------------------------------------------------------------------- PNG

namespace {

// The table is built on the first call. The inversions on the way in and out let a checksum be
// continued: passing the result for one block as crc for the next gives the checksum of both
// together.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The length counts the data alone, while the checksum covers the four type letters as well, which
// is why both are first joined in body.
void Chunk(Bytes& out, const char* type, const Bytes& data) {
    Put32Be(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32Be(out, Crc32(body.data(), body.size()));
}

}  // namespace

// The picture is stored without an alpha channel, so holes are filled with the background colour.
Bytes EncodePng(const Picture& p, Rgb background) {
    Bytes raw;
    for (int y = 0; y < p.height; ++y) {
        // Every row starts with its filter type; 0 means the bytes are stored unchanged.
        Put8(raw, 0);
        for (int x = 0; x < p.width; ++x) {
            const bool on = p.opaque[std::size_t(y) * p.width + x];
            const Rgb& c = on ? p.At(x, y) : background;
            Put8(raw, c.r);
            Put8(raw, c.g);
            Put8(raw, c.b);
        }
    }
    Bytes z{0x78, 0x01};  // zlib stream of stored (uncompressed) blocks
    std::uint32_t a = 1, b = 0;
    // The Adler-32 sums that close the zlib stream run over the raw rows, not over the block
    // headers; b adds up the already updated a.
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t pos = 0;
    // A stored block holds at most 65535 bytes, as its length has 16 bits: 100000 bytes become
    // blocks of 65535 and 34465. The loop runs at least once, so even empty data gets a closing
    // block.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        // The lowest bit marks the last block; the remaining bits at 0 mean a stored one.
        Put8(z, pos + n == raw.size() ? 1 : 0);
        Put16(z, static_cast<unsigned>(n));
        // The length is repeated with all its bits inverted, as the format requires for a stored
        // block.
        Put16(z, static_cast<unsigned>(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    Put32Be(z, (b << 16) | a);
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32Be(ihdr, static_cast<std::uint32_t>(p.width));
    Put32Be(ihdr, static_cast<std::uint32_t>(p.height));
    Put8(ihdr, 8);  // bit depth
    Put8(ihdr, 2);  // truecolour
    // Compression method, filter method and interlacing: 0 is deflate, the standard row filters
    // and no interlacing.
    Put8(ihdr, 0);
    Put8(ihdr, 0);
    Put8(ihdr, 0);
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

}  // namespace mkwad

// ------------------------------------------------------------ sound

namespace mkwad {

// Writes a 44-byte header and then the samples. The text helper copies exactly four characters,
// hence the space that ends "fmt ".
Bytes EncodeWave(const std::vector<std::int16_t>& samples) {
    Bytes out;
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    text("RIFF");
    // The size field leaves out itself and the four letters before it: 1000 samples make 2000 data
    // bytes, 2036 here and 2044 for the whole.
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSoundRate);
    u32(kSoundRate * 2);  // bytes a second
    u16(2);               // bytes a sample
    u16(16);              // bits a sample
    text("data");
    u32(dataBytes);
    // The cast keeps the two's complement bits, so -2 is stored as FE FF.
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    if (out.size() > kMaxEntrySize) throw BuildError("a sound does not fit the game's archive buffer");
    return out;
}

}  // namespace mkwad
