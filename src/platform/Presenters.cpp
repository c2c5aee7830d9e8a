// The renderer and the window surface, and the choice of a presenter.
#include <SDL.h>
#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Presenter.h"
#include "platform/X11Present.h"

namespace {

// Whether the machine has a graphics device that could draw for us. Without one every
// "accelerated" renderer is a software rasteriser that costs far more than our own copy.
bool HasRenderDevice() {
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (const dirent* entry = readdir(dri))
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) found = true;
  closedir(dri);
  return found;
}

// True when an OpenGL renderer turns out to run on the processor (Mesa's llvmpipe and kin).
bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using TGetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return true;
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  if (!name) return true;
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (text.find(soft) != std::string::npos) return true;
  return false;
}

// The picture goes into a streaming texture; every frame the renderer draws the whole window
// and presents it in step with the vertical blank.
class TRendererPresenter final : public TPresenter {
 public:
  TRendererPresenter(SDL_Renderer* renderer, SDL_Texture* texture) : Renderer(renderer), Texture(texture) {}
  ~TRendererPresenter() override {
    SDL_DestroyTexture(Texture);
    SDL_DestroyRenderer(Renderer);
  }

  bool Place(const TLayout& layout) override {
    Layout = layout;
    Redraw();
    return true;
  }

  void Show(const TSurface& picture) override {
    const int w = std::min(picture.Width(), DisplayWidth), h = std::min(picture.Height(), DisplayHeight);
    if (w > 0 && h > 0) {
      const SDL_Rect area{0, 0, w, h};
      SDL_UpdateTexture(Texture, &area, picture.Pixels(), picture.Width() * 4);
    }
    Redraw();
  }

  // The display, the face strips, the black around them.
  void Redraw() override {
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    const int s = Layout.Scale;
    const SDL_Rect client{Layout.Left, Layout.Top, Layout.Area.Width * s, Layout.Area.Height * s};
    SDL_SetRenderDrawColor(Renderer, (FacePixel >> 16) & 0xFF, (FacePixel >> 8) & 0xFF, FacePixel & 0xFF,
                           255);
    SDL_RenderFillRect(Renderer, &client);
    const SDL_Rect display{Layout.Left, Layout.Top, DisplayWidth * s, DisplayHeight * s};
    SDL_RenderCopy(Renderer, Texture, nullptr, &display);
    SDL_RenderPresent(Renderer);
  }

  bool Software() const override { return false; }

 private:
  SDL_Renderer* Renderer;
  SDL_Texture* Texture;
  TLayout Layout;
};

// SDL's window surface, with a staging copy when its pixels are laid out otherwise than ours.
class TSurfacePresenter final : public TTilePresenter {
 public:
  explicit TSurfacePresenter(SDL_Window* window) : Window(window) {}

  bool Place(const TLayout& layout) override {
    Layout = layout;
    ShowWholeNext();
    Face = SDL_GetWindowSurface(Window);
    if (!Face) return false;
    const bool direct =
        Face->format->format == SDL_PIXELFORMAT_RGB888 || Face->format->format == SDL_PIXELFORMAT_ARGB8888;
    Staging.assign(direct ? 0 : static_cast<size_t>(layout.Width) * layout.Height, 0);
    const TPixelTarget target = Target();
    if (!target.Pixels) return false;
    Send(std::vector<TRect>{PaintFrame(target, Layout)});
    return true;
  }

  void Redraw() override { SDL_UpdateWindowSurface(Window); }

 private:
  TPixelTarget Target() override {
    if (!Face) return {};
    if (!Staging.empty()) return TPixelTarget{Staging.data(), static_cast<size_t>(Layout.Width)};
    if (SDL_MUSTLOCK(Face) && SDL_LockSurface(Face) != 0) return {};
    return TPixelTarget{static_cast<uint32_t*>(Face->pixels), static_cast<size_t>(Face->pitch) / 4};
  }

  const TLayout& TargetLayout() const override { return Layout; }

  void Send(const std::vector<TRect>& rects) override {
    if (!Face) return;
    if (SDL_MUSTLOCK(Face) && Staging.empty()) SDL_UnlockSurface(Face);
    if (rects.empty()) return;
    SdlRects.clear();
    for (const TRect& r : rects) {
      const SDL_Rect sr{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
      if (!Staging.empty()) {
        // A window whose pixels are laid out otherwise than ours: converted on the way.
        if (SDL_MUSTLOCK(Face) && SDL_LockSurface(Face) != 0) return;
        const auto* src = Staging.data() + static_cast<size_t>(r.Top) * Layout.Width + r.Left;
        auto* dst = static_cast<uint8_t*>(Face->pixels) + static_cast<size_t>(r.Top) * Face->pitch +
                    static_cast<size_t>(r.Left) * Face->format->BytesPerPixel;
        SDL_ConvertPixels(sr.w, sr.h, SDL_PIXELFORMAT_RGB888, src, Layout.Width * 4, Face->format->format,
                          dst, Face->pitch);
        if (SDL_MUSTLOCK(Face)) SDL_UnlockSurface(Face);
      }
      SdlRects.push_back(sr);
    }
    SDL_UpdateWindowSurfaceRects(Window, SdlRects.data(), static_cast<int>(SdlRects.size()));
  }

  SDL_Window* Window;
  SDL_Surface* Face = nullptr;
  TLayout Layout;
  std::vector<uint32_t> Staging;
  std::vector<SDL_Rect> SdlRects;
};

}  // namespace

std::unique_ptr<TPresenter> CreateRendererPresenter(SDL_Window* window) {
  if (!HasRenderDevice()) return nullptr;
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) return nullptr;
  SDL_Texture* texture = nullptr;
  if (!RendersInSoftware(renderer))
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, DisplayWidth,
                                DisplayHeight);
  if (!texture) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  // The pixels carry no alpha: copy them as they are.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  std::vector<uint32_t> black(static_cast<size_t>(DisplayWidth) * DisplayHeight, 0);
  SDL_UpdateTexture(texture, nullptr, black.data(), DisplayWidth * 4);
  return std::make_unique<TRendererPresenter>(renderer, texture);
}

std::unique_ptr<TPresenter> CreateSurfacePresenter(SDL_Window* window) {
  return std::make_unique<TSurfacePresenter>(window);
}

std::unique_ptr<TPresenter> ChoosePresenter(SDL_Window* window, void* x11Display, unsigned long x11Window) {
  if (auto renderer = CreateRendererPresenter(window)) return renderer;
  if (x11Display)
    if (auto x11 = CreateX11Presenter(x11Display, x11Window)) return x11;
  return CreateSurfacePresenter(window);
}
