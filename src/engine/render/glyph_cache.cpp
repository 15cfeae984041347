#include "engine/render/glyph_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/ui/font.h"

namespace engine {

GlyphCache::~GlyphCache() {
  for (auto& p : pages_) SDL_DestroyTexture(p.texture);
  if (TTF_WasInit()) {
    for (auto& [key, face] : faces_) {
      if (face) TTF_CloseFont(static_cast<TTF_Font*>(face));
    }
  }
}

void* GlyphCache::FaceFor(const Font& font, int pixelSize) {
  auto key = std::make_pair(font.path(), pixelSize);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  TTF_Font* face = nullptr;
  if (!font.path().empty() && (TTF_WasInit() || TTF_Init() == 0)) {
    face = TTF_OpenFont(font.path().c_str(), pixelSize);
    if (face) {
      // The layout was measured without hinting; draw the same outlines.
      TTF_SetFontHinting(face, TTF_HINTING_NONE);
    } else {
      Log::Warning("Render", "Font " + font.path() + " could not be opened for drawing: " + TTF_GetError());
    }
  }
  faces_[key] = face;
  return face;
}

bool GlyphCache::Place(int w, int h, int* page, int* x, int* y) {
  if (w > kPageSize || h > kPageSize) return false;
  for (int pass = 0; pass < 2; ++pass) {
    if (!pages_.empty()) {
      Page& p = pages_.back();
      if (p.x + w > kPageSize) {
        p.x = 0;
        p.y += p.rowHeight;
        p.rowHeight = 0;
      }
      if (p.y + h <= kPageSize) {
        *page = static_cast<int>(pages_.size()) - 1;
        *x = p.x;
        *y = p.y;
        p.x += w;
        p.rowHeight = std::max(p.rowHeight, h);
        return true;
      }
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
    if (!t) {
      Log::Error("Render", std::string("Glyph page could not be made: ") + SDL_GetError());
      return false;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Static textures start undefined: clear the whole page once.
    std::vector<std::uint32_t> zero(static_cast<std::size_t>(kPageSize) * kPageSize, 0u);
    SDL_UpdateTexture(t, nullptr, zero.data(), kPageSize * 4);
    pages_.push_back({t, 0, 0, 0});
  }
  return false;
}

GlyphCache::Glyph GlyphCache::Get(const Font& font, int pixelSize, char32_t code) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto key = std::make_tuple(font.path(), pixelSize, code);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph g;
  auto* face = static_cast<TTF_Font*>(FaceFor(font, pixelSize));
  SDL_Surface* s = face ? TTF_RenderGlyph32_Blended(face, static_cast<Uint32>(code), SDL_Color{255, 255, 255, 255})
                        : nullptr;
  SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  if (argb) {
    SDL_LockSurface(argb);
    auto px = [&](int x, int y) {
      return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                    static_cast<std::ptrdiff_t>(y) * argb->pitch)[x];
    };
    int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
    for (int y = 0; y < argb->h; ++y) {
      for (int x = 0; x < argb->w; ++x) {
        if ((px(x, y) >> 24) != 0) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
      }
    }
    if (x1 >= x0) {
      // One transparent pixel of padding keeps neighbours out of the filtered edge.
      int w = x1 - x0 + 3, h = y1 - y0 + 3;
      int page = 0, px0 = 0, py0 = 0;
      if (Place(w, h, &page, &px0, &py0)) {
        std::vector<std::uint32_t> buf(static_cast<std::size_t>(w) * h, 0u);
        for (int y = y0; y <= y1; ++y) {
          for (int x = x0; x <= x1; ++x) buf[static_cast<std::size_t>(y - y0 + 1) * w + (x - x0 + 1)] = px(x, y);
        }
        SDL_Rect dst{px0, py0, w, h};
        SDL_UpdateTexture(pages_[page].texture, &dst, buf.data(), w * 4);
        const float k = 1.0f / kPageSize;
        g.page = pages_[page].texture;
        g.u0 = (px0 + 1) * k;
        g.v0 = (py0 + 1) * k;
        g.u1 = (px0 + w - 1) * k;
        g.v1 = (py0 + h - 1) * k;
      }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
  }
  glyphs_[key] = g;
  return g;
}

}  // namespace engine
