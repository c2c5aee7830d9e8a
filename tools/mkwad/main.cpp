// mkwad: packs the game data in assets/ into ZOLBA_PC.WAD.
//
//   mkwad [--png-dir DIR] [--levels FILE] <assets-dir> <output-file>
//
// The archive holds, in this order, PALETTA (colour table), PALYAK (level
// file), CHARSET (font bitmap) and SPRITES (sprite collection), then one WAVE
// entry for each sound effect (FXWALL, FXPADDLE, ...), which the game reads
// only when asked to play sound. The same sources always give the same bytes.
// With --png-dir every sprite, the font, a colour swatch and a few screen
// mock-ups are also written as PNG files, and every effect as a WAVE file.
// With --levels the level file is also written on its own, as the game reads
// it (CR LF line ends): the players' editable copy of the built-in levels.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Art.h"
#include "Formats.h"
#include "Sfx.h"
#include "formats/LevelFile.h"

namespace fs = std::filesystem;
using namespace mkwad;

namespace {

// Binary mode hands the parsers the bytes as they stand, line ends included. An empty file gives
// an empty string, not an error.
std::string ReadSource(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BuildError("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so the check must come after it; a disk that fills up at the
    // last moment is then still reported.
    out.close();
    if (!out) throw BuildError("cannot write " + path.string());
}

// ------------------------------------------------------ screen mock-ups
// A rough copy of what the game puts on screen, to judge the art together.

struct Screen {
    Picture pic{640, 400};
    // These three are references: the font, palette and sprites must outlive the Screen.
    const Font& font;
    const std::vector<Rgb>& palette;
    const std::vector<SpriteItem>& sprites;

    Screen(const Font& f, const std::vector<Rgb>& p, const std::vector<SpriteItem>& s)
        : font(f), palette(p), sprites(s) {
        std::fill(pic.pixels.begin(), pic.pixels.end(), Rgb{0, 0, 0});
    }
    // Takes the first sprite of that name and clips it to the screen. An unknown name throws, so
    // renaming a sprite in the art stops the mock-ups until the names here follow.
    void Draw(const std::string& name, int x, int y) {
        for (const auto& it : sprites) {
            if (it.name != name) continue;
            // Expanding the reduced item shows the colours the archive really holds, not the
            // full-colour drawing.
            Picture p = Expand(it);
            for (int j = 0; j < p.height; ++j)
                for (int i = 0; i < p.width; ++i)
                    if (p.opaque[std::size_t(j) * p.width + i] && x + i >= 0 && x + i < 640 && y + j >= 0 &&
                        y + j < 400)
                        pic.At(x + i, y + j) = p.At(i, j);
            return;
        }
        throw BuildError("mock-up: no sprite " + name);
    }
    void Box(int x, int y, int w, int h, Rgb c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (i >= 0 && i < 640 && j >= 0 && j < 400) pic.At(i, j) = c;
    }
    // Columns count from 0 and rows from 1, in cells of 16 pixels: column 34, row 5 starts at x =
    // 544, y = 64. Glyph pixels are checked only against the right and bottom edges, so `col` must
    // be at least 0 and `row` at least 1.
    void Text(int col, int row, const std::string& text, int colour) {
        // The cell background goes down first and shows through the transparent glyph pixels; a
        // character outside the font leaves just this plain cell.
        Box(16 * col, 16 * (row - 1), 16 * static_cast<int>(text.size()), 16,
            palette[static_cast<std::size_t>(colour)]);
        for (std::size_t k = 0; k < text.size(); ++k) {
            int g = Font::GlyphOf(text[k]);
            if (g < 0) continue;
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 16; ++i) {
                    std::size_t src = std::size_t(g * 16 + j) * 16 + i;
                    int x = 16 * (col + static_cast<int>(k)) + i, y = 16 * (row - 1) + j;
                    if (font.bitmap.opaque[src] && x < 640 && y < 400) pic.At(x, y) = font.bitmap.pixels[src];
                }
        }
    }
    void Panel(const std::string& score, const std::string& level, int shift) {
        static const int kNames[] = {3, 19, 35, 51, 67, 83, 99, 115};
        // Drawn before the text, so any text cell that overlaps it stays on top.
        Draw("eletekszama", 528, 96);
        Text(34, 1, "SCORE", 50);
        Text(34, 4, "LEVEL", 50);
        Text(34, 9, "BONUS", 50);
        Text(36, 7, "=", 113);
        Text(38, 7, "5", 113);
        // Pads on the left to five characters so that short names end in the same column: "MINE"
        // becomes " MINE".
        std::string name = level;
        while (name.size() < 5) name = " " + name;
        Text(34, 5, name, 113);
        Text(33, 2, score, 113);
        Text(35, 10, "0000", 113);
        // Seven name and score pairs fill rows 12 to 25, the last ending at y = 400, the bottom of
        // the screen. `shift` turns the colour list: with shift 7 the second name wraps round to
        // kNames[0].
        for (int i = 1; i <= 7; ++i) {
            Text(33, 2 * i + 10, "VIRK  ", kNames[(shift + i - 1) % 8]);
            Text(33, 2 * i + 11, "00" + std::to_string(8 - i) + "000", 113);
        }
    }
};

// Writes the title screen and four levels, each on a fresh Screen. Later draws cover earlier ones,
// so the order of the calls is the stacking order.
void WriteMockups(const fs::path& dir, const Font& font, const std::vector<Rgb>& palette,
                  const std::vector<SpriteItem>& sprites, const Bytes& levelFile) {
    {
        Screen s(font, palette, sprites);
        s.Draw("nyitokep", 0, 0);
        s.Panel("000000", "", 0);
        WriteFile(dir / "mock_title.png", EncodePng(s.pic));
    }
    // Splits the finished level bytes, the same ones the archive stores, so the mock-ups show what
    // was built rather than the source text.
    const auto text = levelfile::SplitLines(
        std::string_view(reinterpret_cast<const char*>(levelFile.data()), levelFile.size()),
        levelfile::Levels * levelfile::LinesPerLevel);
    const char* enemies[] = {"", "Tk_p_", "Tk_c_", "Tk_t_"};
    for (int level : {1, 8, 16, 32}) {
        Screen s(font, palette, sprites);
        const levelfile::TLevelText shown = levelfile::LevelOf(text, level);
        // A negative answer counts as no enemy. The value indexes `enemies`, so it must not pass
        // 3.
        const int kind = std::max(0, levelfile::EnemyOf(shown.Enemy));
        if (kind) {
            s.Box(300, 320, 32, 32, palette[50]);
            // The number at the end runs from 1 to 4 with the level: level 1 takes 2, while 8, 16
            // and 32 take 1.
            s.Draw(std::string(enemies[kind]) + std::to_string(1 + level % 4), 300, 320);
        }
        s.Draw("hordo_" + std::string(level % 2 ? "p" : "k") + std::to_string(1 + level % 4), 150, 330);
        s.Draw("hordo_l1", 390, 300);
        // Lays the frame: 16 tiles along the top, then 25 down each side at x = 0 and x = 480.
        // That leaves 14 columns of 32 pixels for the bricks.
        for (int i = 0; i <= 15; ++i) s.Draw("t_fekete", 32 * i, 0);
        for (int j = 0; j <= 24; ++j) {
            s.Draw("t_fekete", 0, 16 * j);
            s.Draw("t_fekete", 480, 16 * j);
        }
        for (int r = 1; r <= 16; ++r) {
            const std::string& row = shown.Rows[std::size_t(r - 1)];
            // The size check lets a row shorter than 14 characters simply end early.
            for (int c = 1; c <= 14 && c <= static_cast<int>(row.size()); ++c) {
                char code = row[std::size_t(c - 1)];
                const char* bands[] = {"t_sarga", "t_zold", "t_piros", "t_kek"};
                // A '1' takes its colour from its band of four rows, so row 5 uses bands[1]. Codes
                // not named here turn grey, with "t_sz_04" wherever r + c divides by 7, and an
                // empty name draws nothing.
                std::string name = code == 'F'        ? "t_fekete"
                                   : code == '1'      ? bands[(r - 1) / 4]
                                   : code == '.'      ? ""
                                   : (r + c) % 7 == 0 ? "t_sz_04"
                                                      : "t_szurke";
                // Row 1, column 1 lands at x = 32, y = 48, just inside the left wall.
                if (!name.empty()) s.Draw(name, 32 * c, 16 * (r + 2));
            }
        }
        s.Draw("Labda", 236, 340);
        const std::string paddle = level == 8 ? "u_fire" : level == 16 ? "u_szeles" : "u_normal";
        s.Draw(paddle, 207, 383);
        // Only level 8 gets this paddle, so only its mock-up shows the two shots, placed 28 and 38
        // pixels from the paddle's left edge.
        if (paddle == "u_fire") {
            s.Draw("lovedek", 207 + 28, 383 - 12 - 40);
            s.Draw("lovedek", 207 + 38, 383 - 12 - 40);
        }
        // Must follow the frame tiles, which cover the same top row.
        s.Text(0, 1, "FPS = 60", 113);
        // The sum stays at four digits for these levels, so the score is six characters wide:
        // level 32 gives 1000 + 1184, shown as "002184".
        s.Panel("00" + std::to_string(1000 + level * 37), shown.Name, level % 8);
        WriteFile(dir / ("mock_level" + std::to_string(level) + ".png"), EncodePng(s.pic));
    }
}

void WriteDebugPngs(const fs::path& dir, const Font& font, const std::vector<Rgb>& palette,
                    const std::vector<SpriteItem>& sprites, const Bytes& levelFile) {
    // Makes missing parent folders too, and accepts a folder that is already there.
    fs::create_directories(dir);
    // Sprite names become file names as they are, so they must be valid ones.
    for (const auto& it : sprites) WriteFile(dir / (it.name + ".png"), EncodePng(Expand(it)));
    // White replaces EncodePng's magenta default behind the transparent pixels of the font.
    WriteFile(dir / "charset.png", EncodePng(font.bitmap, {255, 255, 255}));
    // A 16 x 16 grid of 20-pixel cells, each filled for 18, so black gaps part the colours. Index
    // 37 sits in column 5, row 2, at x = 100, y = 40.
    Picture swatch(16 * 20, 16 * 20);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 18; ++j)
            for (int k = 0; k < 18; ++k)
                swatch.At((i % 16) * 20 + k, (i / 16) * 20 + j) = palette[static_cast<std::size_t>(i)];
    WriteFile(dir / "palette.png", EncodePng(swatch));
    WriteMockups(dir, font, palette, sprites, levelFile);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path pngDir, levelsOut;
    // Options must come before the two paths, in either order; a repeated one keeps its last
    // value. An option without a value is left in `args` and ends at the usage text or is taken as
    // a path.
    while (args.size() >= 2 && (args[0] == "--png-dir" || args[0] == "--levels")) {
        (args[0] == "--png-dir" ? pngDir : levelsOut) = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2) {
        std::cerr << "usage: mkwad [--png-dir DIR] [--levels FILE] <assets-dir> <output-file>\n";
        return 2;
    }
    const fs::path assets = args[0], output = args[1];
    // Everything is parsed, drawn and encoded in memory before the first write, so a bad source
    // leaves the files on disk untouched.
    try {
        std::vector<Rgb> palette = ParsePalette(ReadSource(assets / "palette.txt"));
        Bytes levels = BuildLevelFile(ReadSource(assets / "levels.txt"));
        Font font = ParseFont(ReadSource(assets / "font.txt"));

        std::vector<SpriteItem> sprites;
        for (auto& [name, picture] : DrawSprites(font)) sprites.push_back(Quantize(name, picture));
        // Passes a copy, because `sprites` is needed again for the debug pictures.
        Bytes spriteEntry = EncodeSprites(sprites);

        // The debug output below treats entries from index 4 on as sounds, so an entry added to
        // these four means changing that start as well.
        std::vector<WadEntry> entries = {{"PALETTA", EncodePalette(palette)},
                                         {"PALYAK", levels},
                                         {"CHARSET", EncodeBmp24(font.bitmap)},
                                         {"SPRITES", spriteEntry}};
        // The effects come after the game's own four entries, which stay as they were.
        for (const NamedSound& s : SynthesiseSounds()) entries.push_back({s.name, EncodeWave(s.samples)});
        Bytes wad = BuildWad(entries);
        // Write beside the target, then rename, so a failed run never leaves
        // a half-written archive behind.
        fs::path temp = output;
        // The suffix keeps the temporary file in the target's own folder, where a rename need not
        // cross file systems.
        temp += ".tmp";
        WriteFile(temp, wad);
        fs::rename(temp, output);
        // The archive is already in place by now. If this copy or the debug output fails, the exit
        // code is 1 but the new archive stays.
        if (!levelsOut.empty()) {
            fs::path levelsTemp = levelsOut;
            levelsTemp += ".tmp";
            WriteFile(levelsTemp, levels);
            fs::rename(levelsTemp, levelsOut);
        }
        if (!pngDir.empty()) {
            WriteDebugPngs(pngDir, font, palette, sprites, levels);
            // The effects too, to listen to with any player.
            for (std::size_t k = 4; k < entries.size(); ++k)
                WriteFile(pngDir / (entries[k].name + ".wav"), entries[k].data);
        }
    } catch (const BuildError& e) {
        std::cerr << "mkwad: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Failures of the filesystem calls, such as the renames, arrive here because they are not
        // BuildErrors.
        std::cerr << "mkwad: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
