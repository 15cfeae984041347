#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

enum class RenderTextureFormat { ARGB32, Default };

// A picture a camera renders into. The window backend fills its pixels; headless runs keep only the
// size. Temporary textures come from a small pool and go back to it on release; a caller that still
// holds a released texture can read its size (its pixels belong to the next user).
class RenderTexture {
 public:
  // Sizes below 1 become 1 and sizes above kMaxSize are clamped, both with a log line.
  RenderTexture(int width, int height, int depth = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32);

  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                     RenderTextureFormat format = RenderTextureFormat::ARGB32);
  // Returns a temporary texture to the pool; a texture that is not temporary or already released is
  // left alone.
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  // The texture ReadPixels reads from (none by default). Held weakly.
  static std::shared_ptr<RenderTexture> active();
  static void SetActive(const std::shared_ptr<RenderTexture>& texture);
  // Drops the pooled textures (tests, or when memory runs short).
  static void ClearPool();

  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }
  bool isTemporary() const { return temporary_; }
  bool released() const { return released_; }

  // 0xRRGGBBAA, row 0 at the bottom; empty until a drawing backend renders into it.
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  void SetPixels(std::vector<std::uint32_t> rgba);
  // How many times a camera rendered into it (headless renders count too).
  int renderCount() const { return renderCount_; }
  // Grows with every SetPixels, so a drawing backend knows when to upload again.
  int pixelsVersion() const { return pixelsVersion_; }
  void NoteRendered() { ++renderCount_; }

  static constexpr int kMaxSize = 8192;

 private:
  int width_;
  int height_;
  int depth_;
  RenderTextureFormat format_;
  bool temporary_ = false;
  bool released_ = false;
  int renderCount_ = 0;
  int pixelsVersion_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace engine
