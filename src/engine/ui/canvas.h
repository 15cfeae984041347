#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/render/redraw.h"

namespace engine {

class GameObject;
class RectTransform;
class Transform;

// A surface the UI draws on. A canvas with no canvas above it is a root: it covers the screen (its
// rectangle is the screen in canvas units, centred on the world origin, scaled by its scale factor).
// A nested canvas draws inside its parent's order unless it overrides sorting, in which case it sorts
// with its own order among all canvases.
//
// Draw and hit order: by sorting order, ties broken by creation (the canvas created first is
// below), then by hierarchy order inside the canvas.
class Canvas : public Component {
 public:
  static constexpr std::uint32_t kKind = ComponentKind::Canvas;
  std::uint32_t kinds() const override { return kKind; }

  // A root canvas object with a canvas scaler (reference 1080 x 1920) and a raycaster, or a nested
  // canvas with its own sorting and raycaster when `parent` is given.
  static GameObject* CreateCanvasObject(std::string name, int sortingOrder, Transform* parent = nullptr);

  Canvas();
  // The sorting settings; a copy is created now, so among equal orders it sorts after its original.
  Canvas(const Canvas& other);
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) {
    if (order != sortingOrder_) Redraw::ListChanged();
    sortingOrder_ = order;
  }
  bool overrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool value) {
    if (value != overrideSorting_) Redraw::ListChanged();
    overrideSorting_ = value;
  }
  int sortingLayerID() const { return sortingLayerID_; }
  void SetSortingLayerID(int id) {
    if (id != sortingLayerID_) Redraw::ListChanged();
    sortingLayerID_ = id;
  }

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The canvas whose order this one draws with: itself when a root or overriding, else its parent's.
  const Canvas* sortingCanvas() const;
  int effectiveSortingOrder() const;
  // Pixels per canvas unit; nested canvases use their root's.
  float scaleFactor() const;
  // For a root without a canvas scaler (the scaler sets it otherwise).
  void SetScaleFactor(float factor);
  std::uint64_t creationOrder() const { return creationOrder_; }
  // Every graphic of a canvas that fills the window fills it (Graphic::fillsWindow): a shade of
  // everything (the dialog mask) dims the world beside the canvas too. Its input is the canvas's as
  // ever.
  bool fillsWindow() const { return fillsWindow_; }
  void SetFillsWindow(bool value) {
    if (value != fillsWindow_) Redraw::ListChanged();
    fillsWindow_ = value;
  }

  RectTransform* rectTransform() const;
  // Re-applies the root's screen size and scale (after a screen size or scaler change).
  void RefreshRoot();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  int sortingLayerID_ = 0;
  float scaleFactor_ = 1.0f;
  bool fillsWindow_ = false;
  std::uint64_t creationOrder_ = 0;
};

}  // namespace engine
