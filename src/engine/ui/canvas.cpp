/*
 * Creates canvases, finds a canvas's root and the canvas it sorts with by walking up the parents,
 * and fits roots to the screen. Waking, enabling, SetScaleFactor and the scaler's setters all lead
 * to RefreshRoot, which takes scale and size from an enabled CanvasScaler on the same object, or
 * else from the stored factor. Awake and OnDestroy report the canvas to UISystem.
 */
#include "engine/ui/canvas.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_system.h"

namespace engine {

GameObject* Canvas::CreateCanvasObject(std::string name, int sortingOrder, Transform* parent) {
  GameObject* go = GameObject::CreateWith<RectTransform>(std::move(name), parent);
  if (parent) {
    auto* rt = go->transformAs<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
  }
  Canvas* canvas = go->AddComponent<Canvas>();
  canvas->SetSortingOrder(sortingOrder);
  if (parent) {
    // Without the override, sortingCanvas() would climb past this canvas and the order set above
    // would have no effect.
    canvas->SetOverrideSorting(true);
  } else {
    go->AddComponent<CanvasScaler>()->SetUiScaleMode(CanvasScaler::ScaleMode::FitInside);
  }
  go->AddComponent<GraphicRaycaster>();
  return go;
}

bool Canvas::isRootCanvas() const {
  GameObject* p = gameObject()->parent();
  return !p || !p->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (GameObject* p = gameObject()->parent(); p; p = p->parent()) {
    // Overwritten at each canvas on the way up, so the topmost one wins, not the nearest.
    if (auto* c = p->GetComponent<Canvas>()) root = c;
  }
  return root;
}

// Climbs until a canvas overrides or has none above it. A canvas of order 5 without the override,
// under a root of order 2, yields the root, so its effective order is 2.
const Canvas* Canvas::sortingCanvas() const {
  const Canvas* c = this;
  while (!c->overrideSorting_) {
    GameObject* p = c->gameObject()->parent();
    Canvas* above = p ? p->GetComponentInParent<Canvas>(true) : nullptr;
    if (!above) break;
    c = above;
  }
  return c;
}

int Canvas::effectiveSortingOrder() const { return sortingCanvas()->sortingOrder_; }

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  return root == this ? scaleFactor_ : root->scaleFactor_;
}

void Canvas::SetScaleFactor(float factor) {
  // RefreshRoot divides by the factor, so zero and negative values are refused.
  if (factor <= 0) return;
  Redraw::Assign(scaleFactor_, factor);
  if (isRootCanvas()) RefreshRoot();
}

RectTransform* Canvas::rectTransform() const { return gameObject()->transformAs<RectTransform>(); }

void Canvas::RefreshRoot() {
  RectTransform* rt = rectTransform();
  if (!isRootCanvas()) {
    // A canvas that was a root before may still carry the screen size it was given then.
    if (rt) rt->SetDrivenSize(std::nullopt);
    return;
  }
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  Vector2 size(w / scaleFactor_, h / scaleFactor_);
  // The scaler's factor replaces the stored one. With an empty screen the last factor stays, as
  // log2(0) in the scaler is not finite.
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled() && w > 0 && h > 0) {
    scaleFactor_ = scaler->ComputeScaleFactor(w, h);
    size = scaler->CanvasSize(w, h, scaleFactor_);
  }
  if (!rt) return;
  rt->SetDrivenSize(size);
  rt->SetLocalScale(Vector3(scaleFactor_, scaleFactor_, scaleFactor_));
}

// The order is taken when the canvas is made, not when it first wakes: one built hidden and shown
// later still sorts by when it was created.
Canvas::Canvas() : creationOrder_(UISystem::NextCanvasOrder()) {}

// Written out by hand so that the creation order is fresh; a new field has to be added here to be
// copied.
Canvas::Canvas(const Canvas& other)
    : Component(other),
      sortingOrder_(other.sortingOrder_),
      overrideSorting_(other.overrideSorting_),
      sortingLayerID_(other.sortingLayerID_),
      scaleFactor_(other.scaleFactor_),
      fillsWindow_(other.fillsWindow_),
      creationOrder_(UISystem::NextCanvasOrder()) {}

void Canvas::Awake() {
  if (!rectTransform()) {
    Log::Warning(
        "UI", "Canvas on " + gameObject()->name() + " has no RectTransform; create it with CreateWith<RectTransform>");
  }
  UISystem::CanvasAwoke(this);
  RefreshRoot();
}

void Canvas::OnEnable() {
  Redraw::ListChanged();
  RefreshRoot();
}
void Canvas::OnDisable() { Redraw::ListChanged(); }
void Canvas::OnDestroy() {
  Redraw::ListChanged();
  UISystem::CanvasGone(this);
}

}  // namespace engine
