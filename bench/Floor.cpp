// The floor of the cost measurements: about the least an SDL2 program can do that shows a
// moving picture in a window like the game's. It opens a 692 x 482 window, and every 16 ms
// changes 8 rectangles of 48 x 20 pixels through the window surface, sleeping in between, in the
// C locale as the game runs.
// Escape or the close box ends it.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

int main(int, char**) {
  // The C locale, as the game sets it: Xlib then loads no compose table for the input method.
  setenv("LC_ALL", "C", 1);
  // The window surface as plain memory, not a texture of a (software) OpenGL renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("Zolbarix floor", 69, 22, 692, 482, SDL_WINDOW_SHOWN);
  if (!window) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return 1;
  SDL_Rect rects[8];
  for (int i = 0; i < 8; ++i) rects[i] = SDL_Rect{16 + 64 * i, 40 + 40 * i, 48, 20};
  uint64_t next = SDL_GetTicks64();
  for (uint32_t frame = 0;; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return 0;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) return 0;
    }
    for (int i = 0; i < 8; ++i) {
      const uint8_t v = static_cast<uint8_t>(64 + (frame * 4 + i * 24) % 192);
      SDL_FillRect(surface, &rects[i], SDL_MapRGB(surface->format, v, 255 - v, 128));
    }
    SDL_UpdateWindowSurfaceRects(window, rects, 8);
    next += 16;
    const uint64_t now = SDL_GetTicks64();
    if (next > now) SDL_Delay(static_cast<uint32_t>(next - now));
    else next = now;
  }
}
