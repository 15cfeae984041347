/*
 * Renders a camera in three steps: size the offscreen picture, draw into it, copy its pixels to
 * the target, which stays untouched if the resize fails.
 */
#include "engine/render/sdl_graphics_backend.h"

#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/sdl_painter.h"

namespace engine {

void SdlGraphicsBackend::RenderCamera(const Camera& camera, RenderTexture& target) {
  if (!offscreen_.Resize(target.width(), target.height())) return;
  // A camera that does not clear draws over what the texture already shows.
  if (camera.clearFlags() == Camera::ClearFlags::Nothing) {
    // The offscreen picture may still hold another render, so a target without pixels yet starts
    // from transparent ones.
    offscreen_.WritePixels(target.pixels().empty() ? std::vector<std::uint32_t>(
                                                         static_cast<std::size_t>(target.width()) * target.height(), 0u)
                                                   : target.pixels());
  }
  offscreen_.painter().DrawCamera(camera, target.width(), target.height());
  target.SetPixels(offscreen_.ReadPixels());
}

}  // namespace engine
