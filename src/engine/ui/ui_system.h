#pragma once

#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;

// What a renderer needs of one graphic, in draw order.
struct DrawEntry {
  Graphic* graphic = nullptr;
  const Canvas* sortingCanvas = nullptr;
  int sortingOrder = 0;
  // World-space clip from the masks above it; none when unclipped.
  std::optional<Rect> clip;
};

struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  int sortingOrder = 0;
  int depth = 0;  // index in the draw list: larger is on top
  Vector2 screenPosition;
  Vector3 worldPosition;
};

// The canvases of the scene. The engine runs the pointer delivery and the layout rebuild in its
// frame and calls RefreshRootCanvases when the screen changes size.
class UISystem {
 public:
  // Every graphic that draws this frame, bottom first. Valid until the scene changes or the next
  // build, which reuses its storage.
  static const std::vector<DrawEntry>& BuildDrawList();
  // Every raycast-target graphic under the screen point whose canvas has an enabled raycaster,
  // top-most first, with masks, canvas groups and hit filters honoured.
  // Between BeginHitTests and EndHitTests (the input phase) hit tests share one draw list, built
  // at the first and again after a handler changed what is drawn: a later event of the same frame
  // hits what an earlier one opened, and skips what it destroyed.
  static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
  static void BeginHitTests();
  static void EndHitTests();
  // The canvases alive, in creation order.
  static std::vector<Canvas*> Canvases();

  // ---- called by canvases -----------------------------------------------------------------
  static void CanvasAwoke(Canvas* canvas);
  static void CanvasGone(Canvas* canvas);
  static std::uint64_t NextCanvasOrder();
  // Sizes every root canvas to the screen again.
  static void RefreshRootCanvases();
};

}  // namespace engine
