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
class SpriteRenderer;
class Text;

// Draws the scene with one SDL renderer (a window's, or a software renderer over a picture): canvases
// in their draw order with their clips, tints and group alpha, and what cameras see. Everything is a
// mesh drawn with SDL_RenderGeometry, so rotated, scaled, sliced and filled images and glyph quads all
// take the same path. Meshes of one texture and clip go in one batch, also across meshes of others
// that they do not overlap (the blocks of a desk and their letters make two calls, not one per
// block); fully transparent meshes are not drawn. Textures made for sprites and glyphs belong to the renderer and live
// as long as the painter (a sprite's texture goes when the sprite does).
class SdlPainter {
 public:
  explicit SdlPainter(SDL_Renderer* renderer);
  ~SdlPainter();
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

  // A whole frame of `width` x `height` output pixels: cleared to `clearColor`, the display cameras
  // (those without a target) by depth, then the canvases over them. Where the output is not of the
  // canvas's shape, the world's view goes on beside the fitted canvas (its edge drawn on, so the
  // background has no seam) and the canvases are kept inside it, but for the graphics that fill the
  // window (Graphic::fillsWindow, Canvas::fillsWindow), which go on to its edges.
  void DrawFrame(int width, int height, Color clearColor);
  // The same showing only `screenArea` of the screen (screen pixels, y up) over the output: a
  // picture of the fitted canvas alone.
  void DrawFrame(int width, int height, Color clearColor, const Rect& screenArea);
  // The canvases' draw list, the screen (or `screenArea` of it) stretched over the output.
  void DrawCanvases(int width, int height);
  void DrawCanvases(int width, int height, const Rect& screenArea);
  // What `camera` sees over the whole output, clearing first by its clear flags.
  void DrawCamera(const Camera& camera, int width, int height);

  // Geometry calls of the last frame (batches of one texture and clip).
  int drawCalls() const { return drawCalls_; }

  // Triangles of one texture and clip.
  struct DrawnBatch {
    SDL_Texture* texture = nullptr;
    std::optional<SDL_Rect> clip;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
  };
  // While `into` is set, what each graphic drew is also appended to it, one entry per graphic and
  // texture, before any batching (a benchmark draws the same quads with one bare SDL call each);
  // nullptr stops. The textures stay the painter's.
  void RecordDraws(std::vector<DrawnBatch>* into) { recorder_ = into; }
  SDL_Renderer* renderer() const { return renderer_; }
  const GlyphCache& glyphs() const { return glyphs_; }

  // While on, big pictures (atlas pages, backgrounds) go to their textures shrunk by the largest
  // power of two that the fitted canvas's scale still shows at one texel a pixel or more (2 at half
  // the reference size): a window holds a quarter of their texels or less, and the minified picture
  // is a box-filtered one. A change of window that changes the factor sends them again. The game's
  // window turns it on; pictures drawn offscreen stay whole.
  void SetShrinkPictures(bool on) { shrinkPictures_ = on; }
  // The factor the pictures went to their textures with in the last frame.
  int pictureShrink() const { return pictureShrink_; }
  // The factor for a canvas fitted at `scale` of its reference size.
  static int PictureShrinkFor(float scale);

 private:
  struct PlacedGlyph {
    SDL_Texture* page = nullptr;
    SDL_Vertex quad[4];
  };
  // A text's shadow and outline: copies of its glyphs in their colours, under the glyphs.
  void DrawTextEffects(const Text& text, const std::vector<PlacedGlyph>& glyphs, float scale, float alpha,
                       const std::optional<SDL_Rect>& clip);
  // Where a camera's view goes: moved in output pixels, inside `clip`. Beside the canvas the view is
  // its pixels at the canvas's edge drawn on across the clip (`stretch`), so the world goes on as one
  // picture: nothing twice, nothing turned over.
  struct Placement {
    Affine place;
    std::optional<SDL_Rect> clip;
    enum class Stretch { None, Across, Down } stretch = Stretch::None;
    float edge = 0;  // the output column (Across) or row (Down) that is drawn on
  };
  // The camera's view height spans `viewHeight` output pixels, centred, drawn once per placement.
  void DrawCamera(const Camera& camera, int width, int height, float viewHeight,
                  const std::vector<Placement>& placements);
  // A sprite's edge pixels drawn across a placement's clip; nothing when the sprite is turned or
  // does not reach the edge.
  void StretchEdge(const SpriteRenderer& renderer, const Affine& view, const Placement& placement);
  // The stretches that fill what the canvas fitted in the output leaves (none when it fills the
  // output).
  static std::vector<Placement> BesideCanvas(int width, int height, const Rect& fitted);
  void DrawGraphic(Graphic& graphic, const Affine& view, const std::optional<Rect>& worldClip, int height);
  void AddQuads(SDL_Texture* texture, const std::optional<SDL_Rect>& clip, const SDL_Vertex* v, int count);
  void AddTriangles(SDL_Texture* texture, const std::optional<SDL_Rect>& clip, const std::vector<SDL_Vertex>& v,
                    const std::vector<int>& indices);
  void Add(SDL_Texture* texture, const std::optional<SDL_Rect>& clip, const SDL_Vertex* v, int count,
           const std::vector<int>& indices);
  // Draws the pending batches in order.
  void Flush();
  void Record(SDL_Texture* texture, const std::optional<SDL_Rect>& clip, const SDL_Vertex* v, int count,
              const std::vector<int>& indices);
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
  // A static texture of `pixels` (0xRRGGBBAA, row 0 at the bottom); nullptr when it cannot be made.
  // A big picture is shrunk by the frame's factor first.
  SDL_Texture* Upload(int w, int h, const std::vector<std::uint32_t>& pixels);
  // Lets every sprite and page texture go (the next draw of each sends it again).
  void DropPictures();
  void Sweep();
  // A picture of at least kTrimPixels pixels was freed after its upload: the next frame gives the
  // freed memory back.
  void NoteFreed(std::size_t pixels);
  static constexpr std::size_t kTrimPixels = std::size_t{1} << 18;

  SDL_Renderer* renderer_;
  Uint32 textureFormat_ = SDL_PIXELFORMAT_RGBA8888;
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
  // The frame's batches not yet drawn, in drawing order, each with the output areas its meshes
  // cover (only the first pendingCount_ are in use; the rest keep their buffers for the next frame).
  struct PendingBatch {
    DrawnBatch batch;
    std::vector<SDL_FRect> areas;
    int lastArea = -1;  // the area the next mesh extends, while this batch is the newest
  };
  // How many batches a mesh looks back through for one of its texture and clip.
  static constexpr int kBatchLookBack = 32;
  std::vector<PendingBatch> pending_;
  int pendingCount_ = 0;
  std::vector<int> quadIndices_;
  std::vector<DrawnBatch>* recorder_ = nullptr;
  bool newRecord_ = true;  // the next geometry starts a record of its own
  bool shrinkPictures_ = false;
  int pictureShrink_ = 1;
  // Output pixels the pass being drawn stays inside (a copy beside the canvas, the canvas itself).
  std::optional<SDL_Rect> bounds_;
  // While a graphic that fills the window is drawn: the fitted canvas in output pixels, whose edges
  // its points are carried out from to the output's, `reachWidth_` x `reachHeight_`.
  std::optional<SDL_FRect> reach_;
  int reachWidth_ = 0;
  int reachHeight_ = 0;
  int drawCalls_ = 0;
  int frames_ = 0;
  bool trimPending_ = false;
};

}  // namespace engine
