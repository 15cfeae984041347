// The floor the game's window is measured against: a plain SDL program that opens a window of the
// game's size and kind (resizable, the accelerated renderer when there is one) and presents cleared
// frames at 60 a second, with nothing of the game loaded. Its resident memory is what any SDL window
// costs on this display.
//
//   qm_bare_window [FRAMES]    (a SIGTERM or closing the window ends it sooner)

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 300;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "qm_bare_window: no display: %s\n", SDL_GetError());
    return 3;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "qm_bare_window: no window: %s\n", SDL_GetError());
    SDL_Quit();
    return 3;
  }
  bool quit = false;
  for (long frame = 0; frame < frames && !quit; ++frame) {
    const Uint32 start = SDL_GetTicks();
    SDL_Event e;
    while (SDL_PollEvent(&e)) quit = quit || e.type == SDL_QUIT;
    SDL_SetRenderDrawColor(renderer, 20, 23, 31, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const Uint32 spent = SDL_GetTicks() - start;
    if (spent < 16) SDL_Delay(16 - spent);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
