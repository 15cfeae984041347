/*
 * Rasterises glyphs with SDL_ttf, packs them onto shared texture pages and returns where each one
 * lies and how to place it. Get looks a glyph up by font path, rounded size, code and weight; on a
 * miss FaceFor supplies the font, the ink is cropped and Place finds room for it. frame_ ties this
 * together: pages are stamped with it when used, and a page used in the current frame is not
 * recycled. BeginFrame must therefore run once per frame, before the Get calls.
 */
#include "engine/render/glyph_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/ui/font.h"

namespace engine {

namespace {

void ClearTexture(SDL_Texture* t) {
  // Static textures start undefined, and a page given back holds old glyphs: clear it whole.
  std::vector<std::uint32_t> zero(static_cast<std::size_t>(GlyphCache::kPageSize) * GlyphCache::kPageSize, 0u);
  SDL_UpdateTexture(t, nullptr, zero.data(), GlyphCache::kPageSize * 4);
}

}  // namespace

// Has to run while the renderer still exists, since SDL frees a renderer's textures along with it.
// Fonts are closed only while SDL_ttf is running.
GlyphCache::~GlyphCache() {
  for (auto& p : pages_) SDL_DestroyTexture(p.texture);
  if (TTF_WasInit()) {
    for (auto& [key, face] : faces_) {
      if (face.font) TTF_CloseFont(static_cast<TTF_Font*>(face.font));
    }
  }
}

// Sizes up to 24 are exact; larger ones snap to steps of 24 * 1.125^n, so that nearby sizes share
// glyphs. For 40, log(40/24)/log(1.125) is about 4.3, which rounds to 4 and gives 38; 39 gives 38
// as well.
int GlyphCache::RasterSize(int pixelSize) {
  constexpr int kExact = 24;
  if (pixelSize <= kExact) return std::max(1, pixelSize);
  const double step = std::log(1.125);
  double bucket = std::round(std::log(static_cast<double>(pixelSize) / kExact) / step);
  int size = static_cast<int>(std::lround(kExact * std::exp(bucket * step)));
  return std::min(size, kMaxRasterSize);
}

// Keeps one face per path and weight and resizes it on demand, so the returned font has the
// requested size only until the next call for that face.
void* GlyphCache::FaceFor(const Font& font, int rasterSize, bool bold) {
  auto key = std::make_pair(font.path(), bold);
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    Face face;
    if (!font.path().empty() && (TTF_WasInit() || TTF_Init() == 0)) {
      auto* f = TTF_OpenFont(font.path().c_str(), rasterSize);
      if (f) {
        // The layout was measured without hinting; draw the same outlines.
        TTF_SetFontHinting(f, TTF_HINTING_NONE);
        if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        face = {f, rasterSize};
      } else {
        Log::Warning("Render", "Font " + font.path() + " could not be opened for drawing: " + TTF_GetError());
      }
    }
    // A face that failed to open is stored as well, so the open and its warning are not repeated
    // for every glyph.
    it = faces_.emplace(key, face).first;
  }
  Face& face = it->second;
  if (face.font && face.size != rasterSize) {
    if (TTF_SetFontSize(static_cast<TTF_Font*>(face.font), rasterSize) != 0) {
      Log::Warning("Render", "Font " + font.path() + " could not be sized to " + std::to_string(rasterSize) + ": " +
                                 TTF_GetError());
      return nullptr;
    }
    face.size = rasterSize;
  }
  return face.font;
}

bool GlyphCache::NewPage() {
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
  if (!t) {
    Log::Error("Render", std::string("Glyph page could not be made: ") + SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  ClearTexture(t);
  // Stamped with the current frame, so it cannot be recycled before the next one.
  pages_.push_back({t, 0, 0, 0, frame_});
  current_ = static_cast<int>(pages_.size()) - 1;
  return true;
}

void GlyphCache::Recycle(int page) {
  // The page's glyphs must be forgotten before its space is reused, or later hits would return
  // places that hold other glyphs.
  std::erase_if(glyphs_, [page](const auto& kv) { return kv.second.page == page; });
  Page& p = pages_[page];
  ClearTexture(p.texture);
  p.x = p.y = p.rowHeight = 0;
  p.lastUsed = frame_;
  current_ = page;
}

// Fills a page in rows from left to right, each as high as its tallest glyph. A glyph bigger than
// a page is refused first, as no new or recycled page could take it.
bool GlyphCache::Place(int w, int h, int* page, int* x, int* y) {
  if (w > kPageSize || h > kPageSize) return false;
  // Changes the page as it tests: when the width does not fit, the row is closed and the next
  // begins below it, so a 20-high row at y 0 is followed by one at y 20.
  auto fits = [&](Page& p) {
    if (p.x + w > kPageSize) {
      p.x = 0;
      p.y += p.rowHeight;
      p.rowHeight = 0;
    }
    return p.y + h <= kPageSize;
  };
  if (current_ < 0 || !fits(pages_[current_])) {
    // The page the longest unused goes back, unless the cap is not reached or this frame uses them all.
    int oldest = -1;
    for (int i = 0; i < pageCount(); ++i) {
      // Pages used this frame are passed over because glyphs already handed out point into them.
      // With lastUsed 7, 5 and 9 in frame 9, page 1 is chosen.
      if (pages_[i].lastUsed < frame_ && (oldest < 0 || pages_[i].lastUsed < pages_[oldest].lastUsed)) oldest = i;
    }
    if (pageCount() >= kMaxPages && oldest >= 0) {
      // A recycled or new page starts empty at 0,0, so the glyph fits without another test.
      Recycle(oldest);
    } else if (!NewPage()) {
      return false;
    }
  }
  Page& p = pages_[current_];
  *page = current_;
  *x = p.x;
  *y = p.y;
  p.x += w;
  p.rowHeight = std::max(p.rowHeight, h);
  p.lastUsed = frame_;
  return true;
}

// Removes the pages a busy frame added beyond the cap, the longest unused first. This destroys
// textures, so a Glyph from an earlier frame must not be drawn after BeginFrame.
void GlyphCache::Trim() {
  while (pageCount() > kMaxPages) {
    int oldest = 0;
    for (int i = 1; i < pageCount(); ++i) {
      if (pages_[i].lastUsed < pages_[oldest].lastUsed) oldest = i;
    }
    std::erase_if(glyphs_, [oldest](const auto& kv) { return kv.second.page == oldest; });
    // Erasing a page shifts the later ones down, and the stored indices must follow: when page 2
    // goes, glyphs on page 3 now belong to page 2, and current_ moves likewise.
    for (auto& [key, e] : glyphs_) {
      if (e.page > oldest) --e.page;
    }
    SDL_DestroyTexture(pages_[oldest].texture);
    pages_.erase(pages_.begin() + oldest);
    if (current_ == oldest) {
      current_ = -1;
    } else if (current_ > oldest) {
      --current_;
    }
  }
}

void GlyphCache::BeginFrame() {
  ++frame_;
  Trim();
}

GlyphCache::Glyph GlyphCache::Get(const Font& font, int pixelSize, char32_t code, bool bold) {
  const int size = RasterSize(pixelSize);
  auto key = std::make_tuple(font.path(), size, code, bold);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) {
    // A hit also stamps the page, which protects it from recycling for the rest of the frame.
    if (it->second.page >= 0) pages_[it->second.page].lastUsed = frame_;
    return it->second.glyph;
  }
  Entry entry;
  auto* face = static_cast<TTF_Font*>(FaceFor(font, size, bold));
  // Drawn in white, since the cache key holds no colour.
  SDL_Surface* s =
      face ? TTF_RenderGlyph32_Blended(face, static_cast<Uint32>(code), SDL_Color{255, 255, 255, 255}) : nullptr;
  SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  if (argb) {
    SDL_LockSurface(argb);
    auto px = [&](int x, int y) {
      return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                    static_cast<std::ptrdiff_t>(y) * argb->pitch)[x];
    };
    // The box starts inside out, so a surface without ink, such as a space, leaves x1 below x0 and
    // takes no room on a page.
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
    // SDL2_ttf puts the pen at the left edge unless the ink reaches left of it, and the baseline at
    // the ascent unless the ink rises above it.
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_GlyphMetrics32(face, static_cast<Uint32>(code), &minx, &maxx, &miny, &maxy, &advance);
    // With minx -2 the pen sits at column 2, so ink starting in column 0 gets left = -2.
    const int penX = std::max(0, -minx);
    const int baseline = std::max(TTF_FontAscent(face), maxy);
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
        entry.page = page;
        entry.glyph.page = pages_[page].texture;
        // The coordinates leave out the padding: ink 10 wide gives w = 12, and u runs from px0 + 1
        // to px0 + 11.
        entry.glyph.u0 = (px0 + 1) * k;
        entry.glyph.v0 = (py0 + 1) * k;
        entry.glyph.u1 = (px0 + w - 1) * k;
        entry.glyph.v1 = (py0 + h - 1) * k;
        entry.glyph.left = x0 - penX;
        // Rows count downwards, so ink that starts above the baseline has a negative top.
        entry.glyph.top = y0 - baseline;
        entry.glyph.width = x1 - x0 + 1;
        entry.glyph.height = y1 - y0 + 1;
        entry.glyph.rasterSize = size;
      }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
  }
  // Blank and undrawable glyphs are stored too, so asking again does not rasterise them again.
  glyphs_[key] = entry;
  return entry.glyph;
}

}  // namespace engine
