#!/usr/bin/env python3
"""Writes the small hand-made seeds of fuzz/corpus/: tiny valid files and broken ones.

Run it again after changing it; the seeds it writes are kept in the repository. Seeds from the
real archive are made at run time by scripts/fuzz.sh (wad_seeds)."""
import os
import struct
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- archive
def wad(entries, ident=b"PWAD", count=None, diroff=None):
    body = b""
    places = []
    for e in entries:
        name, data = e[0], e[1]
        places.append((12 + len(body), len(data)))
        body += data
    d = b""
    for i, e in enumerate(entries):
        off = e[2] if len(e) > 2 and e[2] is not None else places[i][0]
        size = e[3] if len(e) > 3 and e[3] is not None else places[i][1]
        d += struct.pack("<ii", off, size) + e[0].ljust(8, b"\0")[:8]
    dir_at = 12 + len(body)
    return (ident[:4].ljust(4, b"\0") + struct.pack("<ii", len(entries) if count is None else count,
                                                    dir_at if diroff is None else diroff) + body + d)


# ---------------------------------------------------------------- sprites
def zspr_item(name, w, h, pixels=None, transparent=1, key=(0, 0, 0), colours=((0, 0, 0), (255, 255, 255))):
    if pixels is None:
        pixels = bytes((x + y) % len(colours) for y in range(h) for x in range(w))
    out = bytes([len(name)]) + name + struct.pack("<HH", w, h) + bytes([transparent]) + bytes(key)
    out += struct.pack("<H", len(colours)) + b"".join(bytes(c) for c in colours) + pixels
    return out


def zspr(items, version=1, count=None):
    return b"ZSPR" + struct.pack("<II", version, len(items) if count is None else count) + b"".join(items)


# ---------------------------------------------------------------- bitmaps
def bmp(w, h, bpp, pixels=None, table=None, compression=0, header=40, top_down=False, colors_used=0,
        masks=None, file_size=None, offset=None):
    stride = (w * bpp + 31) // 32 * 4
    if pixels is None:
        pixels = bytes((i * 37) & 0xFF for i in range(stride * h))
    if table is None and bpp <= 8:
        n = colors_used or (1 << bpp)
        table = b"".join(bytes((i * 53 & 255, i * 91 & 255, i * 17 & 255, 0)) for i in range(n))
    table = table or b""
    info = struct.pack("<IiiHHIIiiII", header, w, -h if top_down else h, 1, bpp, compression, len(pixels),
                       2835, 2835, colors_used, 0)
    if header > 40:
        extra = (masks or (0, 0, 0)) + (0,)
        info += struct.pack("<IIII", *extra) + b"\0" * (header - 56)
        masks_after = b""
    else:
        masks_after = struct.pack("<III", *masks) if masks else b""
    off = 14 + len(info) + len(masks_after) + len(table)
    total = off + len(pixels)
    head = b"BM" + struct.pack("<IHHI", total if file_size is None else file_size, 0, 0,
                               off if offset is None else offset)
    return head + info + masks_after + table + pixels


# ---------------------------------------------------------------- sound
def wave(samples, rate=22050, channels=1, bits=16, extra=b""):
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + extra + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)

    pal = bytes(range(256)) * 4
    levels = ("1,ELSO,D\r\n" + "".join("11111111111111\r\n" if r < 4 else "..............\r\n"
                                         for r in range(16)))
    tiny = zspr([zspr_item(b"Labda", 2, 2), zspr_item(b"t_fekete", 4, 2)])
    put("archive", "empty", b"")
    put("archive", "only-ident", b"PWAD")
    put("archive", "no-entries", wad([]))
    put("archive", "small", wad([(b"PALETTA", pal), (b"PALYAK", levels.encode()), (b"SPRITES", tiny)]))
    put("archive", "dir-past-end", wad([(b"PALETTA", pal)], diroff=100000))
    put("archive", "count-too-big", wad([(b"A", b"x")], count=301))
    put("archive", "count-negative", wad([(b"A", b"x")], count=-1))
    put("archive", "entry-zero", wad([(b"PALETTA", b"", 0, 0)]))
    put("archive", "entry-huge", wad([(b"PALETTA", b"abc", None, 0x100000)]))
    put("archive", "entry-negative-size", wad([(b"PALETTA", b"abc", None, -4)]))
    put("archive", "entry-negative-offset", wad([(b"PALETTA", b"abc", -12, None)]))
    put("archive", "entry-past-end", wad([(b"PALETTA", b"abc", None, 5000)]))
    put("archive", "names-with-nul", wad([(b"PA\0LETTA", pal), (b"\0\0\0\0\0\0\0\0", b"z"), (b"PALYAK\0\0", b"")]))
    put("archive", "twice-the-name", wad([(b"PALETTA", pal[:8]), (b"PALETTA", pal)]))

    put("sprites", "tiny", tiny)
    put("sprites", "opaque", zspr([zspr_item(b"nyitokep", 3, 1, transparent=0)]))
    put("sprites", "empty", b"")
    put("sprites", "bad-magic", b"ZSPX" + tiny[4:])
    put("sprites", "version-2", zspr([zspr_item(b"a", 1, 1)], version=2))
    put("sprites", "count-0", zspr([], count=0))
    put("sprites", "count-1025", zspr([zspr_item(b"a", 1, 1)], count=1025))
    put("sprites", "count-more-than-items", zspr([zspr_item(b"a", 1, 1)], count=2))
    put("sprites", "name-0", zspr([zspr_item(b"", 1, 1)]))
    put("sprites", "name-33", zspr([zspr_item(b"n" * 33, 1, 1)]))
    put("sprites", "width-0", zspr([zspr_item(b"a", 0, 1, pixels=b"")]))
    put("sprites", "width-1025", zspr([zspr_item(b"a", 1025, 1)]))
    put("sprites", "flag-2", zspr([zspr_item(b"a", 1, 1, transparent=2)]))
    put("sprites", "colours-0", zspr([zspr_item(b"a", 1, 1, pixels=b"\0", colours=())]))
    put("sprites", "index-too-big", zspr([zspr_item(b"a", 2, 1, pixels=b"\0\2")]))
    put("sprites", "trailing", tiny + b"\0")
    put("sprites", "cut-short", tiny[:-3])
    put("sprites", "same-name-twice", zspr([zspr_item(b"Labda", 1, 1), zspr_item(b"LABDA", 2, 2)]))

    put("font", "1bpp", bmp(16, 8, 1))
    put("font", "4bpp", bmp(5, 3, 4))
    put("font", "8bpp-top-down", bmp(7, 3, 8, top_down=True, colors_used=20))
    put("font", "16bpp", bmp(3, 2, 16))
    put("font", "24bpp", bmp(3, 3, 24))
    put("font", "32bpp", bmp(2, 2, 32))
    put("font", "32bpp-bitfields", bmp(2, 2, 32, compression=3, masks=(0xFF0000, 0xFF00, 0xFF)))
    put("font", "16bpp-v5", bmp(2, 2, 16, compression=3, header=124, masks=(0xF800, 0x07E0, 0x001F)))
    put("font", "glyphs-16x608", bmp(16, 608, 24))
    put("font", "empty", b"")
    put("font", "cut-short", bmp(4, 4, 24)[:-5])
    put("font", "header-41", bmp(2, 2, 24, header=40)[:14] + struct.pack("<I", 41) + bmp(2, 2, 24)[18:])
    put("font", "width-0", bmp(0, 2, 24, pixels=b""))
    put("font", "rle", bmp(2, 2, 8, compression=1))
    put("font", "too-many-colours", bmp(2, 2, 1, colors_used=3))
    put("font", "offset-past-end", bmp(2, 2, 24, offset=0x7FFFFFFF))
    put("font", "size-lies", bmp(2, 2, 24, file_size=1 << 20))

    level_text = levels.encode()
    put("level", "one", b"\x01" + level_text)
    put("level", "zero", b"\x00" + level_text)
    put("level", "past-the-end", b"\x02" + level_text)
    put("level", "every-code", b"\x01" + b"x,ALL,C\r\n" + b"".join(
        bytes([(r * 14 + c) % 96 + 32 for c in range(14)]) + b"\r\n" for r in range(16)))
    put("level", "nines", b"\x01" + b"1,NINE,T\r\n" + b"99999999999999\r\n" * 16)
    put("level", "lf-only", b"\x01" + level_text.replace(b"\r\n", b"\n"))
    put("level", "ctrl-z", b"\x01" + level_text[:40] + b"\x1a" + level_text[40:])
    put("level", "long-line", b"\x01" + b"1," + b"N" * 300 + b",N\r" + b"F" * 400 + b"\r")
    put("level", "blank-fields", b"\x01" + b",,\r\n  1 1 F  \r\n")
    put("level", "empty", b"\x05")
    put("level", "last", b"\xff" + level_text * 2)

    put("settings", "shipped", open(os.path.join(HERE, "..", "assets", "StartUp.Ini"), "rb").read())
    put("settings", "empty", b"")
    put("settings", "all", "lives 3\r\nunlim_lives ON\r\nlevel_file_name MY.DAT\r\nquit\r\n")
    put("settings", "numbers", "lives 0\rlives 10\rlives $7\rlives -1\rlives 2147483648\rlives $\rlives +\r"
                               "lives 99999999999\rlives $FFFFFFFF\rlives  7\r")
    put("settings", "words", "quit now\r\n\"lives\" \"4\"\r\nLIVES 2\r\n; lives 9\r\n\"comment\r\n"
                             "a b c d e f g h i j k\r\nlives\t3\r\n  lives 6  \r\n")
    put("settings", "lf-and-ctrl-z", "lives 2\nunlim_lives on\r\x1alives 9\r\n")
    put("settings", "long", "level_file_name " + "x" * 400 + "\r\n")

    put("sound", "tiny.wav", wave([0, 1000, -1000, 32767, -32768, 0]))
    put("sound", "list-chunk.wav", wave([5] * 9, extra=b"LIST" + struct.pack("<I", 3) + b"abc\0"))
    put("sound", "stereo.wav", wave([1, 2, 3, 4], channels=2))


if __name__ == "__main__":
    main()
