#pragma once

#include <memory>

namespace engine {

class Camera;
class RenderTexture;

// Where cameras draw. Headless runs install a backend that draws nothing (render textures keep their
// sizes and count their renders); window runs and offscreen tests install the SDL2 one.
class IGraphicsBackend {
 public:
  virtual ~IGraphicsBackend() = default;
  // Renders what `camera` sees into `target` (which may differ from its target texture's size).
  virtual void RenderCamera(const Camera& camera, RenderTexture& target) = 0;
  // Whether renders produce pixels.
  virtual bool drawsPixels() const = 0;
};

class HeadlessGraphicsBackend final : public IGraphicsBackend {
 public:
  void RenderCamera(const Camera& camera, RenderTexture& target) override {}
  bool drawsPixels() const override { return false; }
};

class Graphics {
 public:
  // The headless backend until one is set.
  static IGraphicsBackend& Backend();
  // nullptr puts the headless backend back.
  static void SetBackend(std::unique_ptr<IGraphicsBackend> backend);
};

}  // namespace engine
