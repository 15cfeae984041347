#pragma once

#include "engine/render/graphics.h"
#include "engine/render/sdl_offscreen.h"

namespace engine {

// Renders cameras into render textures with SDL's software renderer over a picture in memory, then
// copies the pixels into the texture, so a snapshot reads back the same in a window or without one.
// The offscreen picture is kept for the next render of the same size.
class SdlGraphicsBackend final : public IGraphicsBackend {
 public:
  void RenderCamera(const Camera& camera, RenderTexture& target) override;
  bool drawsPixels() const override { return true; }

 private:
  SdlOffscreen offscreen_;
};

}  // namespace engine
