/*
 * Gathers its renderers on waking, then passes the target's colour on each frame.
 */
#include "ui/canvas_renderer_color_group.h"

#include "engine/game_object.h"
#include "ui/button_color_group.h"

void CanvasRendererColorGroup::Awake() {
  if (!targetRenderer.Get()) targetRenderer = GetComponent<engine::CanvasRenderer>();
  // Any list set before waking is dropped in favour of the search, which can include the target
  // itself.
  childrenRenderers.clear();
  for (engine::CanvasRenderer* r : gameObject()->GetComponentsInChildren<engine::CanvasRenderer>(true)) {
    childrenRenderers.emplace_back(r);
  }
}

void CanvasRendererColorGroup::LateUpdate() {
  PropagateRendererColor(targetRenderer.Get(), childrenRenderers, lastColor);
}
