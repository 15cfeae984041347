#include "engine/render/sdl_painter.h"

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/screen.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

SDL_Color ToSdl(Color c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::lround(math::Clamp01(v) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// World -> output pixels (y down) for `area` of the screen (screen pixels, y up) stretched over an
// output of width x height.
Affine ScreenView(int width, int height, const Rect& area) {
  Affine a;
  float kx = static_cast<float>(width) / area.width;
  float ky = static_cast<float>(height) / area.height;
  a.m00 = kx;
  a.m11 = -ky;
  a.tx = (Screen::width() * 0.5f - area.x) * kx;
  a.ty = height - (Screen::height() * 0.5f - area.y) * ky;
  return a;
}

Rect WholeScreen() { return Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())); }

std::optional<SDL_Rect> Intersect(const std::optional<SDL_Rect>& a, const std::optional<SDL_Rect>& b) {
  if (!a) return b;
  if (!b) return a;
  SDL_Rect r{};
  if (!SDL_IntersectRect(&*a, &*b, &r)) return SDL_Rect{a->x, a->y, 0, 0};
  return r;
}

// The whole output pixels (y down) a span of the output (pixels, y up) covers: a pixel belongs to
// the side that holds its centre, so spans that meet share no pixel and leave none out.
SDL_Rect WholePixels(const Rect& r, int height) {
  const int x0 = static_cast<int>(std::lround(r.xMin())), x1 = static_cast<int>(std::lround(r.xMax()));
  const int y0 = static_cast<int>(std::lround(height - r.yMax())),
            y1 = static_cast<int>(std::lround(height - r.yMin()));
  return {x0, y0, x1 - x0, y1 - y0};
}

// World -> output pixels (y down) for `camera` with its height spanning `viewHeight` pixels, centred
// on the output.
Affine CameraView(const Camera& camera, int width, int height, float viewHeight) {
  Vector3 c = camera.transform()->position();
  float k = viewHeight / (2.0f * camera.orthographicSize());
  Affine a;
  a.m00 = k;
  a.m11 = -k;
  a.tx = width * 0.5f - c.x * k;
  a.ty = height * 0.5f + c.y * k;
  return a;
}

std::optional<SDL_Rect> ClipToOutput(const std::optional<Rect>& clip, const Affine& view) {
  if (!clip) return std::nullopt;
  Vector3 a = view.Point(Vector3(clip->xMin(), clip->yMin(), 0));
  Vector3 b = view.Point(Vector3(clip->xMax(), clip->yMax(), 0));
  int x0 = static_cast<int>(std::lround(std::min(a.x, b.x))), x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
  int y0 = static_cast<int>(std::lround(std::min(a.y, b.y))), y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// Every corner fully transparent: blended, the mesh changes no pixel, and filling it would cost
// as much as a visible one (a see-through backing or touch blocker covers the whole screen).
bool Invisible(const std::vector<SDL_Vertex>& vertices) {
  return std::all_of(vertices.begin(), vertices.end(), [](const SDL_Vertex& v) { return v.color.a == 0; });
}

// A point of a graphic that fills the window, carried out to the output's edge when it lies on or
// past an edge of the fitted canvas (half a pixel either way is on it).
SDL_FPoint ReachOut(SDL_FPoint p, const SDL_FRect& canvas, int width, int height) {
  constexpr float kOnEdge = 0.5f;
  if (p.x <= canvas.x + kOnEdge) {
    p.x = std::min(p.x, 0.0f);
  } else if (p.x >= canvas.x + canvas.w - kOnEdge) {
    p.x = std::max(p.x, static_cast<float>(width));
  }
  if (p.y <= canvas.y + kOnEdge) {
    p.y = std::min(p.y, 0.0f);
  } else if (p.y >= canvas.y + canvas.h - kOnEdge) {
    p.y = std::max(p.y, static_cast<float>(height));
  }
  return p;
}

bool SameClip(const std::optional<SDL_Rect>& a, const std::optional<SDL_Rect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}

// Layer-visible world renderers below `o`, in hierarchy order.
void CollectWorld(GameObject* o, std::uint32_t mask, bool underCanvas, std::vector<std::pair<int, Component*>>& out) {
  if (!o->activeInHierarchy()) return;
  if (o->GetComponent<Canvas>()) underCanvas = true;
  if (LayerMask::Bit(o->layer()) & mask) {
    for (auto* r : o->GetComponents<SpriteRenderer>()) {
      if (r->enabled()) out.emplace_back(r->sortingOrder(), r);
    }
    if (!underCanvas) {
      for (auto* g : o->GetComponents<Graphic>()) {
        if (g->enabled()) out.emplace_back(0, g);
      }
    }
  }
  for (const auto& child : o->children()) CollectWorld(child.get(), mask, underCanvas, out);
}

// Rows a picture goes to its texture in at a time: a strip buffer turns them top row first (pictures
// keep the bottom row first) and into the texture's byte order, so no picture-sized copy is made on
// top of the picture and the texture.
constexpr int kUploadRows = 32;

void UploadRows(SDL_Texture* t, int w, int h, const std::vector<std::uint32_t>& pixels, bool swapBytes) {
  std::vector<std::uint32_t> strip(static_cast<std::size_t>(w) * std::min(h, kUploadRows));
  for (int top = 0; top < h; top += kUploadRows) {
    const int rows = std::min(kUploadRows, h - top);
    for (int r = 0; r < rows; ++r) {
      const std::uint32_t* from = pixels.data() + static_cast<std::ptrdiff_t>(h - 1 - (top + r)) * w;
      std::uint32_t* to = strip.data() + static_cast<std::ptrdiff_t>(r) * w;
      if (swapBytes) {
        std::transform(from, from + w, to, [](std::uint32_t v) { return __builtin_bswap32(v); });
      } else {
        std::copy_n(from, w, to);
      }
    }
    const SDL_Rect rect{0, top, w, rows};
    SDL_UpdateTexture(t, &rect, strip.data(), w * 4);
  }
}

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer) : renderer_(renderer), glyphs_(renderer) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Our pixels are 0xRRGGBBAA. A GL renderer holds 0xAABBGGRR natively and would convert anything
  // else through a copy of the whole picture; the software renderer draws fastest from the format of
  // the picture it draws into, which is ours.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE)) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      if (info.texture_formats[i] == SDL_PIXELFORMAT_ABGR8888) textureFormat_ = SDL_PIXELFORMAT_ABGR8888;
    }
  }
}

int SdlPainter::PictureShrinkFor(float scale) {
  int factor = 1;
  while (factor < 4 && scale * static_cast<float>(factor * 2) <= 1.0f + 1e-3f) factor *= 2;
  return factor;
}

SDL_Texture* SdlPainter::Upload(int w, int h, const std::vector<std::uint32_t>& pixels) {
  // Small pictures (icons, slices, glyph-sized art) stay whole: they cost little and show their
  // edges sharp at any scale.
  constexpr int kShrinkFrom = 256 * 256;
  std::vector<std::uint32_t> shrunk;
  const std::vector<std::uint32_t>* sent = &pixels;
  if (pictureShrink_ > 1 && w * h >= kShrinkFrom) {
    shrunk = ImageCodec::Shrink(pixels, w, h, pictureShrink_, &w, &h);
    sent = &shrunk;
  }
  SDL_Texture* t = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  UploadRows(t, w, h, *sent, textureFormat_ == SDL_PIXELFORMAT_ABGR8888);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

SdlPainter::~SdlPainter() {
  for (auto& [key, entry] : sprites_) {
    if (entry.ownsTexture) SDL_DestroyTexture(entry.texture);
  }
  for (auto& [key, entry] : pages_) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
  for (auto& [key, entry] : pictures_) SDL_DestroyTexture(entry.texture);
}

void SdlPainter::DropPictures() {
  for (auto& [key, entry] : sprites_) {
    if (entry.ownsTexture) SDL_DestroyTexture(entry.texture);
  }
  sprites_.clear();
  for (auto& [key, entry] : pages_) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
  pages_.clear();
}

void SdlPainter::Sweep() {
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    if (it->second.sprite.expired()) {
      if (it->second.ownsTexture) SDL_DestroyTexture(it->second.texture);
      it = sprites_.erase(it);
    } else {
      ++it;
    }
  }
  // A page goes once the last of its sprites has (and with it, every entry above that used it).
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (it->second.page.expired()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = pages_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (it->second.picture.expired()) {
      SDL_DestroyTexture(it->second.texture);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
}

SDL_Texture* SdlPainter::TextureFor(const std::shared_ptr<RenderTexture>& picture) {
  if (!picture || picture->pixels().empty()) return nullptr;
  auto it = pictures_.find(picture.get());
  if (it != pictures_.end() && it->second.picture.lock() != picture) {
    SDL_DestroyTexture(it->second.texture);
    pictures_.erase(it);
    it = pictures_.end();
  }
  const int w = picture->width(), h = picture->height();
  if (it == pictures_.end()) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
      Log::Warning("Render", std::string("Render texture could not be uploaded: ") + SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    it = pictures_.emplace(picture.get(), PictureTexture{picture, t, -1}).first;
  }
  if (it->second.version != picture->pixelsVersion()) {
    UploadRows(it->second.texture, w, h, picture->pixels(), textureFormat_ == SDL_PIXELFORMAT_ABGR8888);
    it->second.version = picture->pixelsVersion();
  }
  return it->second.texture;
}

SDL_Texture* SdlPainter::PageTexture(const std::shared_ptr<SpritePixelSource>& page, int width, int height) {
  auto it = pages_.find(page.get());
  if (it != pages_.end() && it->second.page.lock() == page) return it->second.texture;
  if (it != pages_.end()) {
    // A new page at a freed page's address.
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    pages_.erase(it);
  }
  // Decoded here, on the first draw of any of its sprites, and let go once uploaded.
  std::vector<std::uint32_t> pixels = page->Picture();
  SDL_Texture* t = nullptr;
  if (pixels.size() == static_cast<std::size_t>(width) * height) {
    t = Upload(width, height, pixels);
    if (!t) Log::Warning("Render", std::string("Atlas page could not be uploaded: ") + SDL_GetError());
  }
  pages_[page.get()] = {page, t};
  NoteFreed(pixels.size());
  return t;
}

const SdlPainter::SpriteTexture* SdlPainter::TextureFor(const std::shared_ptr<Sprite>& sprite) {
  if (!sprite || !sprite->hasPixels()) return nullptr;
  auto it = sprites_.find(sprite.get());
  if (it != sprites_.end()) {
    if (it->second.sprite.lock() == sprite) return it->second.texture ? &it->second : nullptr;
    // A new sprite at a freed sprite's address.
    if (it->second.ownsTexture) SDL_DestroyTexture(it->second.texture);
    sprites_.erase(it);
  }
  SpriteTexture entry;
  entry.sprite = sprite;
  SpritePixelSource::Region region;
  const auto& page = sprite->pixelSource();
  if (page && page->RegionOf(*sprite, &region) && region.pictureWidth > 0 && region.pictureHeight > 0) {
    entry.texture = PageTexture(page, region.pictureWidth, region.pictureHeight);
    entry.ownsTexture = false;
    // Texel centres at the region's edges: linear filtering never reaches the padding around it.
    // The page's texture may be a shrunk copy: the region is found in its texels.
    int tw = region.pictureWidth, th = region.pictureHeight;
    if (entry.texture) SDL_QueryTexture(entry.texture, nullptr, nullptr, &tw, &th);
    const float w = static_cast<float>(tw), h = static_cast<float>(th);
    const float kx = w / static_cast<float>(region.pictureWidth), ky = h / static_cast<float>(region.pictureHeight);
    entry.u0 = (static_cast<float>(region.x) * kx + 0.5f) / w;
    entry.u1 = (static_cast<float>(region.x + region.width) * kx - 0.5f) / w;
    entry.v0 = (static_cast<float>(region.y) * ky + 0.5f) / h;
    entry.v1 = (static_cast<float>(region.y + region.height) * ky - 0.5f) / h;
  } else {
    const int w = static_cast<int>(sprite->size().x), h = static_cast<int>(sprite->size().y);
    const auto& src = sprite->pixels();
    if (src.empty()) return nullptr;
    entry.texture = Upload(w, h, src);
    if (!entry.texture) {
      Log::Warning("Render", "Sprite " + sprite->name() + " could not be uploaded: " + SDL_GetError());
      return nullptr;
    }
    // The texture holds them now; a sprite that can fetch them again lets its own copy go.
    sprite->ReleasePixels();
    if (!sprite->pixelsLoaded()) NoteFreed(static_cast<std::size_t>(w) * h);
  }
  auto& stored = sprites_[sprite.get()] = entry;
  return stored.texture ? &stored : nullptr;
}

void SdlPainter::Record(SDL_Texture* texture, const std::optional<SDL_Rect>& clip, const SDL_Vertex* v, int count,
                        const std::vector<int>& indices) {
  if (newRecord_ || recorder_->empty() || recorder_->back().texture != texture ||
      !SameClip(recorder_->back().clip, clip)) {
    recorder_->push_back({texture, clip, {}, {}});
    newRecord_ = false;
  }
  DrawnBatch& r = recorder_->back();
  const int base = static_cast<int>(r.vertices.size());
  r.vertices.insert(r.vertices.end(), v, v + count);
  for (int i : indices) r.indices.push_back(base + i);
}

void SdlPainter::AddQuads(SDL_Texture* texture, const std::optional<SDL_Rect>& clip, const SDL_Vertex* v, int count) {
  count -= count % 4;
  if (count <= 0) return;
  quadIndices_.clear();
  for (int q = 0; q < count; q += 4) {
    for (int i : {0, 1, 2, 0, 2, 3}) quadIndices_.push_back(q + i);
  }
  Add(texture, clip, v, count, quadIndices_);
}

void SdlPainter::AddTriangles(SDL_Texture* texture, const std::optional<SDL_Rect>& clip,
                              const std::vector<SDL_Vertex>& v, const std::vector<int>& indices) {
  const int count = static_cast<int>(v.size());
  quadIndices_.clear();
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // A bad index would read outside the vertices: the triangle is dropped.
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    quadIndices_.insert(quadIndices_.end(), {a, b, c});
  }
  if (!quadIndices_.empty()) Add(texture, clip, v.data(), count, quadIndices_);
}

void SdlPainter::Add(SDL_Texture* texture, const std::optional<SDL_Rect>& clip, const SDL_Vertex* v, int count,
                     const std::vector<int>& indices) {
  if (recorder_) Record(texture, clip, v, count, indices);
  SDL_FRect box{v[0].position.x, v[0].position.y, 0, 0};
  float x1 = box.x, y1 = box.y;
  for (int i = 1; i < count; ++i) {
    box.x = std::min(box.x, v[i].position.x);
    box.y = std::min(box.y, v[i].position.y);
    x1 = std::max(x1, v[i].position.x);
    y1 = std::max(y1, v[i].position.y);
  }
  // A pixel of margin: a pixel whose centre lies on a shared edge belongs to neither side for sure.
  box = {box.x - 1, box.y - 1, x1 - box.x + 2, y1 - box.y + 2};
  auto overlaps = [&box](const SDL_FRect& r) {
    return box.x < r.x + r.w && r.x < box.x + box.w && box.y < r.y + r.h && r.y < box.y + box.h;
  };
  // Painter's order only matters where things overlap: the mesh may join an earlier batch of its
  // texture and clip when nothing drawn since then lies under it, and so is drawn before those.
  PendingBatch* target = nullptr;
  const int oldest = std::max(0, pendingCount_ - kBatchLookBack);
  for (int i = pendingCount_ - 1; i >= oldest; --i) {
    PendingBatch& b = pending_[static_cast<std::size_t>(i)];
    if (b.batch.texture == texture && SameClip(b.batch.clip, clip)) {
      target = &b;
      break;
    }
    if (std::any_of(b.areas.begin(), b.areas.end(), overlaps)) break;
  }
  if (!target) {
    if (pendingCount_ == static_cast<int>(pending_.size())) pending_.emplace_back();
    target = &pending_[static_cast<std::size_t>(pendingCount_++)];
    target->batch.texture = texture;
    target->batch.clip = clip;
    target->batch.vertices.clear();
    target->batch.indices.clear();
    target->areas.clear();
    target->lastArea = -1;
  }
  DrawnBatch& batch = target->batch;
  const int base = static_cast<int>(batch.vertices.size());
  batch.vertices.insert(batch.vertices.end(), v, v + count);
  for (int i : indices) batch.indices.push_back(base + i);
  // Meshes added one after another (the glyphs of a label) share one area; a mesh that joined from
  // further back starts its own.
  const bool last = target == &pending_[static_cast<std::size_t>(pendingCount_ - 1)];
  if (last && target->lastArea >= 0) {
    SDL_FRect& a = target->areas[static_cast<std::size_t>(target->lastArea)];
    const float ax1 = std::max(a.x + a.w, box.x + box.w), ay1 = std::max(a.y + a.h, box.y + box.h);
    a.x = std::min(a.x, box.x);
    a.y = std::min(a.y, box.y);
    a.w = ax1 - a.x;
    a.h = ay1 - a.y;
  } else {
    target->areas.push_back(box);
    target->lastArea = last ? static_cast<int>(target->areas.size()) - 1 : -1;
  }
  // Any batch drawn later now lies over this one's newest area: the next mesh of this batch must
  // not widen that area behind them.
  for (int i = 0; i < pendingCount_ - 1; ++i) pending_[static_cast<std::size_t>(i)].lastArea = -1;
}

void SdlPainter::Flush() {
  for (int i = 0; i < pendingCount_; ++i) {
    const DrawnBatch& b = pending_[static_cast<std::size_t>(i)].batch;
    if (b.indices.empty()) continue;
    SDL_RenderSetClipRect(renderer_, b.clip ? &*b.clip : nullptr);
    SDL_RenderGeometry(renderer_, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()), b.indices.data(),
                       static_cast<int>(b.indices.size()));
    ++drawCalls_;
  }
  pendingCount_ = 0;
}

namespace {

// An upright glyph is drawn one texel to a pixel from its pen, rounded to a whole pixel, where the
// picture's own metrics put it: a picture squeezed into the layout's ink box (which can be a pixel
// narrower than its antialiased edges) lets a thin stroke fall between pixel centres and vanish.
// A glyph turned or bent by its transform or a mesh effect keeps the layout's quad.
void PlaceOnPixels(const CharacterQuad& q, const UIVertex* v, const Affine& m, float shown, const GlyphCache::Glyph& g,
                   SDL_Vertex* quad) {
  const float inkW = q.corners[1].x - q.corners[0].x, inkH = q.corners[0].y - q.corners[3].y;
  if (g.rasterSize <= 0 || inkW <= 0.0f || inkH <= 0.0f) return;
  const Vector3 p0 = m.Point(v[0].position), p1 = m.Point(v[1].position), p3 = m.Point(v[3].position);
  const float across = (p1.x - p0.x) / inkW, down = (p3.y - p0.y) / inkH;
  constexpr float kSlack = 1e-3f;
  if (across <= 0.0f || std::abs(p1.y - p0.y) > kSlack || std::abs(p3.x - p0.x) > kSlack ||
      std::abs(across - down) > kSlack * across) {
    return;
  }
  float penX = p0.x + (q.origin.x - q.corners[0].x) * across;
  float penY = p0.y + (q.corners[0].y - q.origin.y) * across;
  // Small sizes are rastered at exactly the size shown; larger ones at a nearby bucket, stretched.
  const bool exact = g.rasterSize == static_cast<int>(std::lround(shown));
  const float k = exact ? 1.0f : shown / static_cast<float>(g.rasterSize);
  if (exact) {
    penX = std::round(penX);
    penY = std::round(penY);
  }
  const float x0 = penX + g.left * k, y0 = penY + g.top * k;
  const float x1 = x0 + g.width * k, y1 = y0 + g.height * k;
  quad[0].position = {x0, y0};
  quad[1].position = {x1, y0};
  quad[2].position = {x1, y1};
  quad[3].position = {x0, y1};
}

}  // namespace

void SdlPainter::DrawTextEffects(const Text& text, const std::vector<PlacedGlyph>& glyphs, float scale, float alpha,
                                 const std::optional<SDL_Rect>& clip) {
  // The shadow under everything, then the outline under every fill: a neighbour's outline never
  // covers a letter already drawn.
  auto copies = [&](Color colour, const std::vector<SDL_FPoint>& offsets) {
    const SDL_Color c = ToSdl(colour * Color(1, 1, 1, alpha));
    for (const PlacedGlyph& g : glyphs) {
      for (const SDL_FPoint& d : offsets) {
        SDL_Vertex moved[4];
        for (int k = 0; k < 4; ++k) {
          moved[k] = g.quad[k];
          moved[k].position.x += d.x;
          moved[k].position.y += d.y;
          moved[k].color = c;
        }
        AddQuads(g.page, clip, moved, 4);
      }
    }
  };
  if (text.hasShadow()) {
    const Vector2 o = text.shadow().offset * scale;
    copies(text.shadow().color, {{o.x, -o.y}});
  }
  if (text.hasOutline()) {
    // Eight copies around the glyph read as a solid ring up to a few pixels; a wide ring gets the
    // half-way points too.
    const float w = std::max(1.0f, text.outline().width * scale);
    std::vector<SDL_FPoint> ring;
    const int steps = w > 3.0f ? 16 : 8;
    for (int k = 0; k < steps; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(steps);
      ring.push_back({w * std::cos(a), w * std::sin(a)});
    }
    copies(text.outline().color, ring);
  }
}

void SdlPainter::DrawGraphic(Graphic& graphic, const Affine& view, const std::optional<Rect>& worldClip, int height) {
  newRecord_ = true;
  GameObject* go = graphic.gameObject();
  if (auto* mask = go->GetComponent<Mask>(); mask && mask->isActiveAndEnabled() && !mask->showMaskGraphic()) return;
  std::optional<SDL_Rect> clip = Intersect(ClipToOutput(worldClip, view), bounds_);
  if (clip && (clip->w <= 0 || clip->h <= 0)) return;
  Color tint = Color::White();
  if (CanvasRenderer* cr = graphic.canvasRenderer()) tint = cr->GetColor();
  tint.a *= CanvasGroup::InheritedAlpha(go);
  if (tint.a <= 0.0f) return;
  const Affine m = view * graphic.transform()->LocalToWorld();
  // Letters are placed on whole pixels by their own rule: only shapes and pictures reach out.
  const bool reaches = reach_ && !dynamic_cast<Text*>(&graphic);
  auto vertex = [&](const UIVertex& v, float u, float t) {
    Vector3 p = m.Point(v.position);
    SDL_FPoint at{p.x, p.y};
    if (reaches) at = ReachOut(at, *reach_, reachWidth_, reachHeight_);
    return SDL_Vertex{at, ToSdl(v.color * tint), {u, t}};
  };

  if (UITriangles triangles; graphic.PopulateTriangles(triangles)) {
    std::vector<SDL_Vertex> out;
    out.reserve(triangles.vertices.size());
    for (const auto& v : triangles.vertices) out.push_back(vertex(v, v.uv.x, 1.0f - v.uv.y));
    if (Invisible(out)) return;
    AddTriangles(nullptr, clip, out, triangles.indices);
    return;
  }
  std::vector<UIVertex> mesh = graphic.BuildMesh();
  if (mesh.empty()) return;

  if (auto* text = dynamic_cast<Text*>(&graphic)) {
    std::vector<CharacterQuad> quads = text->characterQuads();
    auto font = text->font();
    if (!font || quads.size() * 4 != mesh.size()) return;
    // Pixels per local unit along the text's vertical axis.
    float scale = std::sqrt(m.m01 * m.m01 + m.m11 * m.m11);
    std::vector<PlacedGlyph> placed;
    placed.reserve(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
      const CharacterQuad& q = quads[i];
      if (!q.visible) continue;
      const Font* face = font.get();
      if (q.face > 0 && q.face <= static_cast<int>(font->fallbacks().size()))
        face = font->fallbacks()[q.face - 1].get();
      const float shown = q.fontSize * scale;
      GlyphCache::Glyph g = glyphs_.Get(*face, static_cast<int>(std::lround(shown)), q.code, q.bold);
      if (!g.page) continue;
      const UIVertex* v = &mesh[i * 4];
      PlacedGlyph p{
          g.page,
          {vertex(v[0], g.u0, g.v0), vertex(v[1], g.u1, g.v0), vertex(v[2], g.u1, g.v1), vertex(v[3], g.u0, g.v1)}};
      PlaceOnPixels(q, v, m, shown, g, p.quad);
      placed.push_back(p);
    }
    DrawTextEffects(*text, placed, scale, tint.a * text->color().a, clip);
    for (const PlacedGlyph& p : placed) AddQuads(p.page, clip, p.quad, 4);
    return;
  }

  std::shared_ptr<Sprite> sprite;
  SDL_Texture* texture = nullptr;
  if (auto* image = dynamic_cast<Image*>(&graphic)) {
    sprite = image->sprite();
  } else if (auto* ps = dynamic_cast<ParticleSystem*>(&graphic)) {
    sprite = ps->sprite();
  } else if (auto* raw = dynamic_cast<RawImage*>(&graphic)) {
    texture = TextureFor(raw->texture());
    if (!texture) return;
  }
  const SpriteTexture* place = texture ? nullptr : TextureFor(sprite);
  if (place) texture = place->texture;
  std::vector<SDL_Vertex> out;
  out.reserve(mesh.size());
  // Mesh uv has v up; textures have v down.
  for (const auto& v : mesh) {
    const SDL_FPoint uv = place ? place->Map(v.uv.x, 1.0f - v.uv.y) : SDL_FPoint{v.uv.x, 1.0f - v.uv.y};
    out.push_back(vertex(v, uv.x, uv.y));
  }
  if (Invisible(out)) return;
  AddQuads(texture, clip, out.data(), static_cast<int>(out.size()));
  (void)height;
}

void SdlPainter::DrawCanvases(int width, int height) { DrawCanvases(width, height, WholeScreen()); }

void SdlPainter::DrawCanvases(int width, int height, const Rect& screenArea) {
  glyphs_.BeginFrame();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  const Affine view = ScreenView(width, height, screenArea);
  // The fitted canvas in output pixels (y down); the world's origin is the screen's centre.
  const Rect fitted = CanvasScaler::FittedScreenArea();
  const float cx = Screen::width() * 0.5f, cy = Screen::height() * 0.5f;
  const Vector3 a = view.Point(Vector3(fitted.xMin() - cx, fitted.yMin() - cy, 0));
  const Vector3 b = view.Point(Vector3(fitted.xMax() - cx, fitted.yMax() - cy, 0));
  const SDL_FRect canvas{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  const std::optional<SDL_Rect> bounds = bounds_;
  reachWidth_ = width;
  reachHeight_ = height;
  for (const DrawEntry& e : UISystem::BuildDrawList()) {
    // A graphic that fills the window (or one of a canvas that does, the dialogs' mask) goes on past
    // the canvas, unclipped by it.
    const bool fills = e.graphic->fillsWindow() || (e.sortingCanvas && e.sortingCanvas->fillsWindow());
    bounds_ = fills ? std::nullopt : bounds;
    reach_ = fills ? std::optional<SDL_FRect>(canvas) : std::nullopt;
    DrawGraphic(*e.graphic, view, fills ? std::nullopt : e.clip, height);
  }
  reach_.reset();
  bounds_ = bounds;
  Flush();
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlPainter::DrawCamera(const Camera& camera, int width, int height) {
  DrawCamera(camera, width, height, static_cast<float>(height), {Placement{}});
}

void SdlPainter::DrawCamera(const Camera& camera, int width, int height, float viewHeight,
                            const std::vector<Placement>& placements) {
  glyphs_.BeginFrame();
  // Untextured meshes blend by the renderer's draw mode, which whoever drew last may have changed.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (camera.clearFlags() == Camera::ClearFlags::SolidColor) {
    SDL_Color c = ToSdl(camera.backgroundColor());
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
  }
  std::vector<std::pair<int, Component*>> items;
  for (const auto& root : Engine::Get().roots()) CollectWorld(root.get(), camera.cullingMask(), false, items);
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const Affine camView = CameraView(camera, width, height, viewHeight);
  for (const Placement& placement : placements) {
    const Affine view = placement.place * camView;
    bounds_ = placement.clip;
    for (auto& [order, c] : items) {
      if (auto* g = dynamic_cast<Graphic*>(c)) {
        if (placement.stretch == Placement::Stretch::None) DrawGraphic(*g, view, std::nullopt, height);
        continue;
      }
      auto* r = static_cast<SpriteRenderer*>(c);
      if (!r->sprite()) continue;
      if (placement.stretch != Placement::Stretch::None) {
        StretchEdge(*r, view, placement);
        continue;
      }
      Rect b = r->localBounds();
      const Affine m = view * r->transform()->LocalToWorld();
      SDL_Color col = ToSdl(r->color());
      float u0 = r->flipX() ? 1.0f : 0.0f, u1 = 1.0f - u0;
      float v0 = r->flipY() ? 1.0f : 0.0f, v1 = 1.0f - v0;
      const SpriteTexture* place = TextureFor(r->sprite());
      auto corner = [&](float x, float y, float u, float v) {
        Vector3 p = m.Point(Vector3(x, y, 0));
        return SDL_Vertex{{p.x, p.y}, col, place ? place->Map(u, v) : SDL_FPoint{u, v}};
      };
      SDL_Vertex quad[4] = {corner(b.xMin(), b.yMax(), u0, v0), corner(b.xMax(), b.yMax(), u1, v0),
                            corner(b.xMax(), b.yMin(), u1, v1), corner(b.xMin(), b.yMin(), u0, v1)};
      newRecord_ = true;
      AddQuads(place ? place->texture : nullptr, bounds_, quad, 4);
    }
  }
  bounds_.reset();
  Flush();
}

void SdlPainter::StretchEdge(const SpriteRenderer& renderer, const Affine& view, const Placement& placement) {
  const Affine m = view * renderer.transform()->LocalToWorld();
  // Only a sprite square to the output has one column (or row) of pixels at the edge.
  if (std::abs(m.m01) > 1e-4f * std::abs(m.m11) || std::abs(m.m10) > 1e-4f * std::abs(m.m00)) return;
  if (m.m00 == 0.0f || m.m11 == 0.0f || !placement.clip) return;
  const Rect b = renderer.localBounds();
  if (b.width <= 0 || b.height <= 0) return;
  const float u0 = renderer.flipX() ? 1.0f : 0.0f, u1 = 1.0f - u0;
  const float v0 = renderer.flipY() ? 1.0f : 0.0f, v1 = 1.0f - v0;
  const SDL_Rect& clip = *placement.clip;
  const auto x0 = static_cast<float>(clip.x), x1 = static_cast<float>(clip.x + clip.w);
  const auto y0 = static_cast<float>(clip.y), y1 = static_cast<float>(clip.y + clip.h);
  const SpriteTexture* place = TextureFor(renderer.sprite());
  const SDL_Color col = ToSdl(renderer.color());
  auto at = [&](float x, float y, float u, float v) {
    return SDL_Vertex{{x, y}, col, place ? place->Map(u, v) : SDL_FPoint{u, v}};
  };
  // The quad's output corners and texture span: across the clip one way, the sprite's the other,
  // with the edge's one column (or row) of the picture spread over it.
  float xs[2], ys[2], us[2], vs[2];
  if (placement.stretch == Placement::Stretch::Across) {
    const float local = (placement.edge - m.tx) / m.m00;
    if (local < b.xMin() || local > b.xMax()) return;
    const float u = u0 + (local - b.xMin()) / b.width * (u1 - u0);
    xs[0] = x0, xs[1] = x1, us[0] = us[1] = u;
    ys[0] = m.m11 * b.yMax() + m.ty, ys[1] = m.m11 * b.yMin() + m.ty, vs[0] = v0, vs[1] = v1;
  } else {
    const float local = (placement.edge - m.ty) / m.m11;
    if (local < b.yMin() || local > b.yMax()) return;
    const float v = v1 + (local - b.yMin()) / b.height * (v0 - v1);
    xs[0] = m.m00 * b.xMin() + m.tx, xs[1] = m.m00 * b.xMax() + m.tx, us[0] = u0, us[1] = u1;
    ys[0] = y0, ys[1] = y1, vs[0] = vs[1] = v;
  }
  SDL_Vertex quad[4] = {at(xs[0], ys[0], us[0], vs[0]), at(xs[1], ys[0], us[1], vs[0]), at(xs[1], ys[1], us[1], vs[1]),
                        at(xs[0], ys[1], us[0], vs[1])};
  newRecord_ = true;
  AddQuads(place ? place->texture : nullptr, bounds_, quad, 4);
}

std::vector<SdlPainter::Placement> SdlPainter::BesideCanvas(int width, int height, const Rect& fitted) {
  // Beside the canvas the world's pixels at the canvas's edge go on to the window's edge: the
  // background runs on past the canvas at its scale as one picture. (Copies of the view there put a
  // second sun beside the first, and mirrored ones hung flowers upside down under the canvas.)
  std::vector<Placement> out;
  const SDL_Rect canvas = WholePixels(fitted, height);
  auto side = [&](Placement::Stretch stretch, SDL_Rect clip, float edge) {
    if (clip.w <= 0 || clip.h <= 0) return;
    Placement p;
    p.clip = clip;
    p.stretch = stretch;
    p.edge = edge;
    out.push_back(p);
  };
  using S = Placement::Stretch;
  // Each edge is read half a pixel inside the canvas: its own pixels, not what lies past them.
  if (canvas.x > 0) side(S::Across, {0, 0, canvas.x, height}, static_cast<float>(canvas.x) + 0.5f);
  if (canvas.x + canvas.w < width) {
    side(S::Across, {canvas.x + canvas.w, 0, width - canvas.x - canvas.w, height},
         static_cast<float>(canvas.x + canvas.w) - 0.5f);
  }
  if (canvas.y > 0) side(S::Down, {0, 0, width, canvas.y}, static_cast<float>(canvas.y) + 0.5f);
  if (canvas.y + canvas.h < height) {
    side(S::Down, {0, canvas.y + canvas.h, width, height - canvas.y - canvas.h},
         static_cast<float>(canvas.y + canvas.h) - 0.5f);
  }
  return out;
}

void SdlPainter::NoteFreed(std::size_t pixels) {
  if (pixels >= kTrimPixels) trimPending_ = true;
}

void SdlPainter::DrawFrame(int width, int height, Color clearColor) {
  DrawFrame(width, height, clearColor, WholeScreen());
}

void SdlPainter::DrawFrame(int width, int height, Color clearColor, const Rect& screenArea) {
  drawCalls_ = 0;
  // Pictures of megabytes decoded for the last frame's new textures, and what the driver used to
  // take them in, were freed; the allocator would keep that memory for good for requests that never
  // come, so it goes back to the system now (a frame later: the driver finishes at the present).
  if (trimPending_) {
    trimPending_ = false;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
  }
  if (++frames_ % 120 == 0) Sweep();
  SDL_RenderSetClipRect(renderer_, nullptr);
  std::vector<Camera*> cameras = Camera::allCameras();
  std::erase_if(cameras, [](Camera* cam) { return cam->targetTexture() != nullptr; });
  // The first display camera that clears covers the whole target: clearing it first is wasted.
  if (cameras.empty() || cameras.front()->clearFlags() != Camera::ClearFlags::SolidColor) {
    SDL_Color c = ToSdl(clearColor);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
  }
  // The world behind the canvases spans the canvas fitted inside the output, as the canvases do, so
  // the background lines up with them in a window of any shape; beside the canvas it goes on.
  const Rect fitted = CanvasScaler::FittedArea(Vector2(static_cast<float>(width), static_cast<float>(height)));
  const int shrink = shrinkPictures_ ? PictureShrinkFor(fitted.height / CanvasScaler::kDefaultReference.y) : 1;
  if (shrink != pictureShrink_) {
    DropPictures();
    pictureShrink_ = shrink;
  }
  std::vector<Placement> placements{Placement{}};
  for (const Placement& p : BesideCanvas(width, height, fitted)) placements.push_back(p);
  // With copies beside it, the view itself stays on the canvas: no pixel is filled twice.
  if (placements.size() > 1) placements.front().clip = WholePixels(fitted, height);
  for (Camera* cam : cameras) DrawCamera(*cam, width, height, fitted.height, placements);
  // The canvases stay inside their own area: a screen sliding in, or anything else off the canvas,
  // never shows over the background beside it.
  if (placements.size() > 1) bounds_ = WholePixels(fitted, height);
  DrawCanvases(width, height, screenArea);
  bounds_.reset();
}

}  // namespace engine
