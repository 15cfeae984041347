/*
 * Pairs a surface in memory with a software renderer and a painter that draw into it, and copies
 * pixels in and out. Resize builds the three together and Release drops them together, so drawing
 * frames, reading and writing do nothing until a Resize has succeeded. Surface rows start at the
 * top and the exchanged pixels at the bottom, so both copies flip them.
 */
#include "engine/render/sdl_offscreen.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/render/sdl_painter.h"

namespace engine {

SdlOffscreen::SdlOffscreen() = default;
SdlOffscreen::~SdlOffscreen() { Release(); }

// The order matters: the painter was built on the renderer, and the renderer draws into the
// surface, so each goes before what it depends on. The nulled pointers make a second call do
// nothing.
void SdlOffscreen::Release() {
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
}

int SdlOffscreen::width() const { return surface_ ? surface_->w : 0; }
int SdlOffscreen::height() const { return surface_ ? surface_->h : 0; }

bool SdlOffscreen::Resize(int width, int height) {
  if (surface_ && surface_->w == width && surface_->h == height) return true;
  Release();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA8888);
  renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  if (!renderer_) {
    Log::Error("Render", std::string("Offscreen renderer could not start: ") + SDL_GetError());
    // The surface may exist without a renderer; dropping it keeps the next Resize to this size
    // from returning true early.
    Release();
    return false;
  }
  painter_ = std::make_unique<SdlPainter>(renderer_);
  return true;
}

void SdlOffscreen::DrawFrame(Color clearColor) {
  if (!painter_) return;
  painter_->DrawFrame(surface_->w, surface_->h, clearColor);
  SDL_RenderFlush(renderer_);
}

void SdlOffscreen::DrawFrame(Color clearColor, const Rect& screenArea) {
  if (!painter_) return;
  painter_->DrawFrame(surface_->w, surface_->h, clearColor, screenArea);
  SDL_RenderFlush(renderer_);
}

std::vector<std::uint32_t> SdlOffscreen::ReadPixels() const {
  if (!surface_) return {};
  // SDL may queue draw commands; the flush carries them out on the surface before its memory is
  // read.
  SDL_RenderFlush(renderer_);
  const int w = surface_->w, h = surface_->h;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  SDL_LockSurface(surface_);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface_->pixels) +
                                                             y * surface_->pitch);
    std::copy_n(row, w, pixels.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w));
  }
  SDL_UnlockSurface(surface_);
  return pixels;
}

void SdlOffscreen::WritePixels(const std::vector<std::uint32_t>& rgba) {
  if (!surface_ || rgba.size() != static_cast<std::size_t>(surface_->w) * surface_->h) return;
  const int w = surface_->w, h = surface_->h;
  SDL_LockSurface(surface_);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
    std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w), w, row);
  }
  SDL_UnlockSurface(surface_);
}

}  // namespace engine
