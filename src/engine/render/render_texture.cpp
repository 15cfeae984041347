/*
 * Creates render textures, recycles temporary ones and remembers the active one, with the free
 * list and the active texture in one engine service. GetTemporary takes a matching texture out of
 * the list or makes a new one; ReleaseTemporary puts it back, and the released flag marks the time
 * between the two. New pixels go in through SetPixels, which bumps the version and asks for a
 * redraw.
 */
#include "engine/render/render_texture.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/redraw.h"

namespace engine {

namespace {

constexpr std::size_t kPoolLimit = 8;

struct Pool final : EngineService {
  std::vector<std::shared_ptr<RenderTexture>> free;
  // Weak, so being active keeps no texture alive; active() gives null once the last owner lets go.
  std::weak_ptr<RenderTexture> active;
};

Pool& State() { return Engine::Get().service<Pool>(ServiceId::RenderTextures); }

int ClampSize(int v, const char* what) {
  if (v >= 1 && v <= RenderTexture::kMaxSize) return v;
  int c = std::clamp(v, 1, RenderTexture::kMaxSize);
  Log::Warning("Render",
               std::string("Render texture ") + what + " " + std::to_string(v) + " clamped to " + std::to_string(c));
  return c;
}

}  // namespace

std::unique_ptr<EngineService> MakeRenderTexturesService() { return std::make_unique<Pool>(); }

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : width_(ClampSize(width, "width")), height_(ClampSize(height, "height")), depth_(depth), format_(format) {}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           RenderTextureFormat format) {
  auto& pool = State().free;
  for (auto it = pool.begin(); it != pool.end(); ++it) {
    RenderTexture& t = **it;
    if (t.width_ == width && t.height_ == height && t.depth_ == depth && t.format_ == format) {
      // Copied before the erase, which drops the list's own reference.
      auto texture = *it;
      pool.erase(it);
      // A previous holder keeps its handle but the texture is someone else's now.
      texture->released_ = false;
      // The texture still has its last user's pixels and counters.
      return texture;
    }
  }
  auto texture = std::make_shared<RenderTexture>(width, height, depth, format);
  texture->temporary_ = true;
  return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  // The released check keeps a texture from entering the list twice, which would hand it to two
  // callers.
  if (!texture || !texture->temporary_ || texture->released_) return;
  texture->released_ = true;
  auto& pool = State().free;
  pool.push_back(texture);
  // The ninth texture pushes out the one released longest ago.
  if (pool.size() > kPoolLimit) pool.erase(pool.begin());
}

std::shared_ptr<RenderTexture> RenderTexture::active() { return State().active.lock(); }
void RenderTexture::SetActive(const std::shared_ptr<RenderTexture>& texture) { State().active = texture; }
void RenderTexture::ClearPool() { State().free.clear(); }

void RenderTexture::SetPixels(std::vector<std::uint32_t> rgba) {
  if (rgba.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    Log::Warning("Render", "Render texture pixels of the wrong size ignored");
    return;
  }
  pixels_ = std::move(rgba);
  ++pixelsVersion_;
  Redraw::Request();
}

}  // namespace engine
