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

// Glyph pictures for one SDL renderer, packed into atlas pages, so that a whole label draws from one
// or two textures. Glyphs are rendered by SDL2_ttf and cropped to their ink, which the layout's
// character quads also cover, so a glyph of a nearby size stretched over the quad looks the same.
//
// Bounded by construction: one drawing face per font file and style (resized with TTF_SetFontSize,
// so a size never costs a file), raster sizes rounded to a few buckets (a label whose scale is
// tweened walks a handful of sizes, not one per pixel), and at most kMaxPages pages, the one used
// least recently given back first. A page drawn from in the current frame is never given back, so a
// frame that needs more pages briefly grows past the cap and the next frame trims it again.
class GlyphCache {
 public:
  struct Glyph {
    SDL_Texture* page = nullptr;           // nullptr: nothing to draw (no ink, or the font is missing)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates, v down
    // Where the picture lies from the pen on the baseline, in raster pixels (y down), and the size
    // it was rastered at: drawn one texel to a pixel there, it is exactly what SDL2_ttf draws.
    int left = 0, top = 0, width = 0, height = 0;
    int rasterSize = 0;
  };

  explicit GlyphCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // Starts a frame: pages past the cap that the last frame did not use are given back.
  void BeginFrame();
  // The glyph of `code` from `font` shown at `pixelSize`, rastered at RasterSize(pixelSize).
  Glyph Get(const Font& font, int pixelSize, char32_t code, bool bold = false);

  int pageCount() const { return static_cast<int>(pages_.size()); }
  int faceCount() const { return static_cast<int>(faces_.size()); }
  int glyphCount() const { return static_cast<int>(glyphs_.size()); }

  // The size a glyph shown at `pixelSize` is rastered at: exact up to 24 px, then steps of about an
  // eighth, and at most kMaxRasterSize (larger glyphs are stretched).
  static int RasterSize(int pixelSize);

  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPages = 6;
  static constexpr int kMaxRasterSize = 256;

 private:
  struct Page {
    SDL_Texture* texture = nullptr;
    int x = 0, y = 0, rowHeight = 0;
    std::uint64_t lastUsed = 0;  // frame
  };
  using Key = std::tuple<std::string, int, char32_t, bool>;
  struct Entry {
    Glyph glyph;
    int page = -1;
  };
  void* FaceFor(const Font& font, int rasterSize, bool bold);
  bool Place(int w, int h, int* page, int* x, int* y);
  bool NewPage();
  void Recycle(int page);
  void Trim();

  SDL_Renderer* renderer_;
  std::vector<Page> pages_;
  int current_ = -1;  // the page being filled
  std::uint64_t frame_ = 1;
  struct Face {
    void* font = nullptr;  // TTF_Font*
    int size = 0;
  };
  std::map<std::pair<std::string, bool>, Face> faces_;  // by (file, bold)
  std::map<Key, Entry> glyphs_;
};

}  // namespace engine
