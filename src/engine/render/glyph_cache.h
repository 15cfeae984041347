#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Font;

// Glyph pictures for one SDL renderer, packed into atlas pages per font file and pixel size, so that
// a whole label draws from one or two textures. Glyphs are rendered by SDL2_ttf at the size they are
// shown at and cropped to their ink, which the layout's character quads also cover.
class GlyphCache {
 public:
  struct Glyph {
    SDL_Texture* page = nullptr;  // nullptr: nothing to draw (no ink, or the font is missing)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates, v down
  };

  explicit GlyphCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The glyph of `code` from `font` at `pixelSize` (clamped to 1..512).
  Glyph Get(const Font& font, int pixelSize, char32_t code);
  int pageCount() const { return static_cast<int>(pages_.size()); }

  static constexpr int kPageSize = 1024;

 private:
  struct Page {
    SDL_Texture* texture = nullptr;
    int x = 0, y = 0, rowHeight = 0;
  };
  void* FaceFor(const Font& font, int pixelSize);
  bool Place(int w, int h, int* page, int* x, int* y);

  SDL_Renderer* renderer_;
  std::vector<Page> pages_;
  std::map<std::pair<std::string, int>, void*> faces_;  // TTF_Font* by (file, pixel size)
  std::map<std::tuple<std::string, int, char32_t>, Glyph> glyphs_;
};

}  // namespace engine
