/*
 * Keeps the enabled cameras in an engine service and converts between world units and output
 * pixels. OnEnable and OnDisable maintain the list; allCameras filters and sorts it, and main and
 * RenderTargets work from that result. The conversions share unitsPerPixel, so they follow the
 * target texture when there is one and the screen otherwise.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/graphics.h"
#include "engine/render/redraw.h"
#include "engine/render/render_texture.h"
#include "engine/ui/screen.h"

namespace engine {

namespace {

struct Registry final : EngineService {
  std::vector<Ref<Camera>> enabled;
};

Registry& State() { return Engine::Get().service<Registry>(ServiceId::Cameras); }

}  // namespace

std::unique_ptr<EngineService> MakeCamerasService() { return std::make_unique<Registry>(); }

void Camera::RenderTargets() {
  if (State().enabled.empty()) return;
  for (Camera* c : Camera::allCameras()) {
    if (c->targetTexture()) c->Render();
  }
}

void Camera::OnEnable() {
  Redraw::Request();
  auto& s = State();
  std::erase_if(s.enabled, [](const Ref<Camera>& c) { return !c.Get(); });
  // Appended last, so the list stays in enabling order, which the stable sort in allCameras relies
  // on for equal depths.
  s.enabled.emplace_back(this);
}

void Camera::OnDisable() {
  Redraw::Request();
  std::erase_if(State().enabled, [this](const Ref<Camera>& c) { return !c.Get() || c.Get() == this; });
}

void Camera::Render() {
  if (!target_) return;
  target_->NoteRendered();
  Graphics::Backend().RenderCamera(*this, *target_);
}

int Camera::pixelWidth() const { return target_ ? target_->width() : Screen::width(); }
int Camera::pixelHeight() const { return target_ ? target_->height() : Screen::height(); }
// Only the height sets the scale, on both axes; a wider output shows more world. Size 5 on 1000
// pixels gives 0.01, so a point 1 unit right of the camera lands 100 pixels right of the centre.
float Camera::unitsPerPixel() const { return 2.0f * orthographicSize_ / static_cast<float>(pixelHeight()); }

Vector2 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 c = transform()->position();
  float k = 1.0f / unitsPerPixel();
  return {(world.x - c.x) * k + pixelWidth() * 0.5f, (world.y - c.y) * k + pixelHeight() * 0.5f};
}

Vector3 Camera::ScreenToWorldPoint(Vector2 screen) const {
  Vector3 c = transform()->position();
  float u = unitsPerPixel();
  // Screen points carry no depth, so z comes back as 0, whatever z went into WorldToScreenPoint.
  return {(screen.x - pixelWidth() * 0.5f) * u + c.x, (screen.y - pixelHeight() * 0.5f) * u + c.y, 0.0f};
}

// Searches in depth order, so among several main cameras the lowest depth wins, not the first
// enabled.
Camera* Camera::main() {
  for (Camera* c : allCameras()) {
    if (c->isMain()) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (auto& ref : State().enabled) {
    if (Camera* c = ref.Get(); c && c->isActiveAndEnabled()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  return out;
}

}  // namespace engine
