// PNG writing through libpng's simplified interface. On Linux the program loads libpng when it
// writes its first PNG (most runs take no screenshot, and the library and zlib would otherwise
// be mapped and relocated at every start); elsewhere it is linked in.
#include "platform/Png.h"

#ifndef ZOLBARIX_NO_LIBPNG
#include <png.h>
#endif
#ifdef ZOLBARIX_LOAD_LIBPNG
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstring>

#include "base/Errors.h"
#include "base/Files.h"
#include "platform/Surface.h"

#ifndef ZOLBARIX_NO_LIBPNG  // the browser build writes its own (PngStored.cpp)
namespace {

using TWriteToMemory = decltype(&png_image_write_to_memory);

#ifdef ZOLBARIX_LOAD_LIBPNG
// The library's writer, loaded at the first call and kept; raises Exception when it cannot be.
TWriteToMemory WriteToMemory() {
  static TWriteToMemory write = nullptr;
  if (write) return write;
  // The library of the major version the program was built against.
  const std::string name = "libpng" + std::to_string(PNG_LIBPNG_VER_MAJOR) +
                           std::to_string(PNG_LIBPNG_VER_MINOR) + ".so." +
                           std::to_string(PNG_LIBPNG_VER_SONUM);
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) throw Exception("PNG: " + name + " cannot be loaded: " + dlerror());
  write = reinterpret_cast<TWriteToMemory>(dlsym(library, "png_image_write_to_memory"));
  if (!write) throw Exception("PNG: " + name + " has no png_image_write_to_memory");
  return write;
}
#else
TWriteToMemory WriteToMemory() { return &png_image_write_to_memory; }
#endif

}  // namespace

std::vector<uint8_t> EncodePng(const TPngImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width);
  png.height = static_cast<png_uint_32>(image.Height);
  png.format = image.Alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const size_t rowBytes = static_cast<size_t>(image.Width) * (image.Alpha ? 4 : 3);
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Bytes.size() != rowBytes * static_cast<size_t>(image.Height))
    throw Exception("PNG: the image is empty or its pixels do not match its size");
  const TWriteToMemory write = WriteToMemory();
  // The size first (no memory given), then the file.
  png_alloc_size_t size = 0;
  if (!write(&png, nullptr, &size, 0, image.Bytes.data(), 0, nullptr))
    throw Exception(std::string("PNG: ") + png.message);
  std::vector<uint8_t> out(size);
  if (!write(&png, out.data(), &size, 0, image.Bytes.data(), 0, nullptr))
    throw Exception(std::string("PNG: ") + png.message);
  out.resize(size);
  return out;
}
#endif

TPngImage ImageOfSurface(const TSurface& picture) {
  TPngImage image;
  image.Width = picture.Width();
  image.Height = picture.Height();
  image.Bytes.reserve(static_cast<size_t>(image.Width) * image.Height * 3);
  const TPixel* p = picture.Pixels();
  for (size_t i = 0, n = static_cast<size_t>(image.Width) * image.Height; i < n; ++i) {
    image.Bytes.push_back(static_cast<uint8_t>(p[i] >> 16));
    image.Bytes.push_back(static_cast<uint8_t>(p[i] >> 8));
    image.Bytes.push_back(static_cast<uint8_t>(p[i]));
  }
  return image;
}

std::string ScreenshotName(std::time_t when, int attempt) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  char name[64];
  if (attempt > 1) {
    std::snprintf(name, sizeof name, "zolbarix-%s-%d.png", stamp, attempt);
  } else {
    std::snprintf(name, sizeof name, "zolbarix-%s.png", stamp);
  }
  return name;
}

std::string SaveScreenshot(const TSurface& picture, std::time_t when) {
  const std::vector<uint8_t> png = EncodePng(ImageOfSurface(picture));
  // A name that is taken (a file, a link, anything) is left alone; the next one is tried.
  return WriteFreshFile([when](int attempt) { return ScreenshotName(when, attempt); }, 1000, png.data(),
                        png.size());
}
