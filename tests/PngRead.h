// Reading a PNG file back in the tests, through libpng's simplified interface.
#pragma once

#include <png.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace zxtest {

// The picture of a PNG file as a surface; false when libpng cannot read it.
inline bool ReadPngFile(const std::string& path, TSurface& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  out.SetSize(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  TPixel* p = out.Pixels();
  for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i)
    p[i] = (TPixel(rgb[3 * i]) << 16) | (TPixel(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
  return true;
}

// The first pixel where two pictures differ, as "(x, y) a != b", or "" when they are equal.
inline std::string FirstDifference(const TSurface& a, const TSurface& b) {
  std::ostringstream out;
  if (a.Width() != b.Width() || a.Height() != b.Height()) {
    out << "sizes " << a.Width() << "x" << a.Height() << " and " << b.Width() << "x" << b.Height();
    return out.str();
  }
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        out << "(" << x << ", " << y << ") " << std::hex << a.Pixel(x, y) << " != " << b.Pixel(x, y);
        return out.str();
      }
  return "";
}

}  // namespace zxtest
