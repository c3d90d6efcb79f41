// The least a full-screen saver does on SDL, as a floor to measure the saver against: a
// borderless window the size of the desktop whose window surface is filled and presented whole
// every 75 ms, until a key is pressed.
//
// Each present is written to standard output as the saver's trace writes its own,
// "MS present n=N", MS counted from the start of the program.
#include <SDL.h>

#include <cstdint>
#include <cstdio>

int main(int, char**) {
  const Uint64 start = SDL_GetTicks64();
  // The same route to the X server as the saver takes: X11's shared-memory images rather than
  // a GL texture in between. SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Rect bounds{};
  SDL_GetDisplayBounds(0, &bounds);
  SDL_Window* window = SDL_CreateWindow("minimal_sdl", bounds.x, bounds.y, bounds.w, bounds.h,
                                        SDL_WINDOW_BORDERLESS);
  if (window == nullptr) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  constexpr Uint64 kPeriodMs = 75;
  bool done = false;
  Uint64 due = SDL_GetTicks64();
  for (std::uint32_t n = 1; !done; ++n) {
    // Asked for again each time: a resized window has a new surface.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
      std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
      break;
    }
    const Uint32 colour = (n % 2 != 0) ? SDL_MapRGB(surface->format, 0x40, 0x20, 0x60)
                                       : SDL_MapRGB(surface->format, 0x60, 0x20, 0x40);
    SDL_FillRect(surface, nullptr, colour);
    SDL_UpdateWindowSurface(window);
    std::printf("%llu present n=%u\n", static_cast<unsigned long long>(SDL_GetTicks64() - start),
                n);
    std::fflush(stdout);
    due += kPeriodMs;
    for (Uint64 now = SDL_GetTicks64(); !done && now < due; now = SDL_GetTicks64()) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, static_cast<int>(due - now)) == 0) continue;
      done = e.type == SDL_KEYDOWN || e.type == SDL_QUIT;
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
