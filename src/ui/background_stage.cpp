/*
 * Builds the objects a background transition needs under the background manager's transform and
 * hands them to it. Build first fits the display camera, then makes a snapshot camera with the
 * same view height, then the effect with its three stacked renderers. The two parts are kept in
 * function-local static references, which Snapshot and Effect read and which let a later Build see
 * that the work is done.
 */
#include "ui/background_stage.h"

#include <vector>

#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/layer_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/sprite.h"
#include "runtime/bg_manager.h"
#include "ui/snapshot_camera.h"
#include "ui/transition_effect.h"

namespace {

engine::Ref<SnapshotCamera>& SnapshotRef() {
  static engine::Ref<SnapshotCamera> ref;
  return ref;
}
engine::Ref<TransitionEffect>& EffectRef() {
  static engine::Ref<TransitionEffect> ref;
  return ref;
}

// Half the reference width in units: a 1080-pixel background at 100 pixels per unit.
constexpr float kHalfWidth = 5.4f;

engine::SpriteRenderer* Renderer(const char* name, engine::Transform* parent, int order) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  auto* r = go->AddComponent<engine::SpriteRenderer>();
  r->SetSortingOrder(order);
  return r;
}

}  // namespace

SnapshotCamera* BackgroundStage::Snapshot() { return SnapshotRef().Get(); }
TransitionEffect* BackgroundStage::Effect() { return EffectRef().Get(); }

BGManager* BackgroundStage::Build() {
  BGManager* bg = BGManager::Instance();
  if (!bg) return nullptr;
  // Both parts must still be there to stop here; if either is gone, both are made anew.
  if (Snapshot() && Effect()) return bg;
  engine::Transform* home = bg->transform();

  // The scaler is looked for first, so a rebuild doesn't put a second one on the display camera.
  if (engine::Camera* display = bg->bgCamera.Get(); display && !display->GetComponent<CameraScaler>()) {
    display->gameObject()->AddComponent<CameraScaler>()->halfWidth = kHalfWidth;
    display->SetOrthographicSize(CameraScaler::OrthographicSizeForTheView(BGManager::ORTHOGRAPHIC_SIZE, kHalfWidth));
  }

  engine::GameObject* cameraGo = engine::GameObject::Create("SnapshotCamera", home);
  auto* camera = cameraGo->AddComponent<engine::Camera>();
  // Read after the display camera was fitted above, so snapshots cover the same height as the
  // screen shows.
  camera->SetOrthographicSize(bg->bgCamera ? bg->bgCamera->orthographicSize() : BGManager::ORTHOGRAPHIC_SIZE);
  camera->SetCullingMask(engine::LayerMask::Bit(BGManager::SnapshotLayer()));
  camera->SetBackgroundColor(engine::Color(0, 0, 0, 1));
  camera->SetEnabled(false);
  SnapshotRef() = cameraGo->AddComponent<SnapshotCamera>();

  engine::GameObject* effectGo = engine::GameObject::Create("TransitionEffect", home);
  auto* effect = effectGo->AddComponent<TransitionEffect>();
  engine::SpriteRenderer* plate = Renderer("ThemeColor", effectGo->transform(), PLATE_ORDER);
  // A small white picture stretched over the screen: the plate is a colour, not a picture.
  plate->SetSprite(engine::Sprite::FromPixels("plate", 4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFFu)));
  // At 100 pixels per unit the 4-pixel picture is 0.04 units wide, so covering 10.8 units takes an
  // x scale of 270.
  plate->transform()->SetLocalScale({2.0f * kHalfWidth / 0.04f, 2.0f * BGManager::ORTHOGRAPHIC_SIZE / 0.04f, 1.0f});
  effect->themeColorSprite = plate;
  // Orders 101 and 102 put both snapshots over the plate at 100, the second on top.
  effect->snapshot1Sprite = Renderer("Snapshot1", effectGo->transform(), PLATE_ORDER + 1);
  effect->snapshot2Sprite = Renderer("Snapshot2", effectGo->transform(), PLATE_ORDER + 2);
  effectGo->SetActive(false);
  EffectRef() = effect;

  // Comes last because Snapshot() answers the new camera only once its reference has been stored
  // above.
  bg->SetTransitionParts(Snapshot(), effect);
  return bg;
}
