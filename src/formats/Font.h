// The bitmap font's characters: glyph g of CHARSET.BMP shows character g of this string.
// Anything else the font cannot show.
#pragma once

constexpr const char* FontAlphabet = " ABCDEFGHIJKLMNOPQRSTUVWXYZ=0123456789";
