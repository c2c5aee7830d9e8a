// PNG files of our own pictures: the F12 screenshots of the display and the desktop icons.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class TSurface;

// An 8-bit picture, row by row from the top: 3 bytes a pixel (red, green, blue), or 4 with alpha.
struct TPngImage {
  int32_t Width = 0, Height = 0;
  bool Alpha = false;
  std::vector<uint8_t> Bytes;
};

// The PNG file of an image; raises Exception when libpng refuses it.
std::vector<uint8_t> EncodePng(const TPngImage& image);
// The surface's pixels as an opaque RGB image.
TPngImage ImageOfSurface(const TSurface& picture);

// A screenshot's file name from the local time: "zolbarix-YYYYMMDD-HHMMSS.png" for the first
// attempt, "...-2.png", "...-3.png" for the next ones.
std::string ScreenshotName(std::time_t when, int attempt);
// Writes the picture as a PNG into the working directory under the first screenshot name that
// is not taken, never replacing or following anything that exists, and returns the name.
// Raises Exception with the reason when the file cannot be written (a partial file is removed).
std::string SaveScreenshot(const TSurface& picture, std::time_t when);
