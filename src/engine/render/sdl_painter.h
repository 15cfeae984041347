#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/math.h"
#include "engine/render/glyph_cache.h"

namespace engine {

class Camera;
class Graphic;
class RenderTexture;
class Sprite;
class SpritePixelSource;
class Text;

// Draws the scene with one SDL renderer (a window's, or a software renderer over a picture): canvases
// in their draw order with their clips, tints and group alpha, and what cameras see. Everything is a
// mesh drawn with SDL_RenderGeometry, so rotated, scaled, sliced and filled images and glyph quads all
// take the same path. Textures made for sprites and glyphs belong to the renderer and live as long as
// the painter (a sprite's texture goes when the sprite does).
class SdlPainter {
 public:
  explicit SdlPainter(SDL_Renderer* renderer);
  ~SdlPainter();
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

  // A whole frame of `width` x `height` output pixels: cleared to `clearColor`, the display cameras
  // (those without a target) by depth, then the canvases over them.
  void DrawFrame(int width, int height, Color clearColor);
  // The canvases' draw list, the screen stretched over the output.
  void DrawCanvases(int width, int height);
  // What `camera` sees over the whole output, clearing first by its clear flags.
  void DrawCamera(const Camera& camera, int width, int height);

  // Geometry calls of the last frame (batches of one texture and clip).
  int drawCalls() const { return drawCalls_; }

  // One geometry call as it went to the renderer.
  struct DrawnBatch {
    SDL_Texture* texture = nullptr;
    std::optional<SDL_Rect> clip;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
  };
  // While `into` is set, every geometry call is also appended to it (a benchmark replays a frame
  // with bare SDL calls); nullptr stops. The textures stay the painter's.
  void RecordBatches(std::vector<DrawnBatch>* into) { recorder_ = into; }
  SDL_Renderer* renderer() const { return renderer_; }
  const GlyphCache& glyphs() const { return glyphs_; }

 private:
  struct PlacedGlyph {
    SDL_Texture* page = nullptr;
    SDL_Vertex quad[4];
  };
  // A text's shadow and outline: copies of its glyphs in their colours, under the glyphs.
  void DrawTextEffects(const Text& text, const std::vector<PlacedGlyph>& glyphs, float scale, float alpha,
                       const std::optional<SDL_Rect>& clip);
  // The camera's view height spans `viewHeight` output pixels, centred.
  void DrawCamera(const Camera& camera, int width, int height, float viewHeight);
  void DrawGraphic(Graphic& graphic, const Affine& view, const std::optional<Rect>& worldClip, int height);
  void AddQuads(SDL_Texture* texture, const std::optional<SDL_Rect>& clip, const SDL_Vertex* v, int count);
  void AddTriangles(SDL_Texture* texture, const std::optional<SDL_Rect>& clip, const std::vector<SDL_Vertex>& v,
                    const std::vector<int>& indices);
  void Flush();
  // A sprite's texture and where the sprite lies in it (texture coordinates, v down): all of it
  // for a sprite of its own, its region for a sprite of an atlas page, whose sprites share the
  // page's one texture and so draw in one batch.
  struct SpriteTexture {
    std::weak_ptr<Sprite> sprite;
    SDL_Texture* texture = nullptr;
    bool ownsTexture = true;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    SDL_FPoint Map(float u, float v) const { return {u0 + u * (u1 - u0), v0 + v * (v1 - v0)}; }
  };
  const SpriteTexture* TextureFor(const std::shared_ptr<Sprite>& sprite);
  SDL_Texture* PageTexture(const std::shared_ptr<SpritePixelSource>& page, int width, int height);
  SDL_Texture* TextureFor(const std::shared_ptr<RenderTexture>& picture);
  void Sweep();

  SDL_Renderer* renderer_;
  GlyphCache glyphs_;
  std::unordered_map<const Sprite*, SpriteTexture> sprites_;
  struct PageEntry {
    std::weak_ptr<SpritePixelSource> page;
    SDL_Texture* texture = nullptr;  // null when the page could not be had
  };
  std::unordered_map<const SpritePixelSource*, PageEntry> pages_;
  struct PictureTexture {
    std::weak_ptr<RenderTexture> picture;
    SDL_Texture* texture = nullptr;
    int version = -1;
  };
  std::unordered_map<const RenderTexture*, PictureTexture> pictures_;
  DrawnBatch batch_;
  std::vector<DrawnBatch>* recorder_ = nullptr;
  int drawCalls_ = 0;
  int frames_ = 0;
};

}  // namespace engine
