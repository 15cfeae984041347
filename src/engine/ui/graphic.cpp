/*
 * Gives UI graphics their shared behaviour: colour, hit testing, tinting and mesh building.
 * BuildMesh lets the virtual OnPopulateMesh write quads, then passes them through the object's
 * mesh modifiers. The graphic's own colour goes into the default quad's vertices, while a tint
 * from CrossFadeColor lives on the CanvasRenderer and meets the canvas groups' alpha in drawColor.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/raycast_filter.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::SetColor(Color c) { Redraw::Assign(color_, c); }
// Writes the alpha directly, so a subclass that overrides SetColor is not called for it.
void Graphic::SetAlpha(float a) { Redraw::Assign(color_.a, a); }
void Graphic::SetFillsWindow(bool value) { Redraw::Assign(fillsWindow_, value); }

RectTransform* Graphic::rectTransform() const { return gameObject()->transformAs<RectTransform>(); }
Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }
CanvasRenderer* Graphic::canvasRenderer() const { return GetComponent<CanvasRenderer>(); }

void Graphic::Awake() {
  if (!GetComponent<CanvasRenderer>()) gameObject()->AddComponent<CanvasRenderer>();
}

Color Graphic::drawColor() const {
  Color c = color_;
  if (CanvasRenderer* cr = canvasRenderer()) c = c * cr->GetColor();
  // Alphas multiply: a colour at 0.8, a renderer at 0.5 and groups at 0.5 draw at 0.2.
  c.a *= CanvasGroup::InheritedAlpha(gameObject());
  return c;
}

bool Graphic::IsActiveForRaycast() const {
  if (!isActiveAndEnabled()) return false;
  CanvasRenderer* cr = canvasRenderer();
  // A graphic without a renderer counts as not culled. The raycastTarget switch is not looked at
  // here, so callers check it themselves.
  return !cr || !cr->cull();
}

bool Graphic::Raycast(Vector2 screenPoint) const {
  RectTransform* rt = rectTransform();
  if (!rt || !RectangleContainsScreenPoint(*rt, screenPoint)) return false;
  bool ignoreParentGroups = false;
  for (const GameObject* o = gameObject(); o; o = o->parent()) {
    bool continueUp = true;
    for (const auto& comp : o->components()) {
      Component* c = comp.get();
      // Only ends the climb after this object: the remaining components here are still asked.
      if (auto* cv = dynamic_cast<Canvas*>(c); cv && cv->overrideSorting()) continueUp = false;
      auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c);
      if (!filter || !c->isActiveAndEnabled()) continue;
      bool valid = true;
      if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
        if (!ignoreParentGroups) {
          // The group that ignores its parents still gives its own answer; groups met after it are
          // skipped, so a blocking group further up no longer matters. Filters that are not groups
          // are asked all the way.
          if (group->ignoreParentGroups()) ignoreParentGroups = true;
          valid = filter->IsRaycastLocationValid(screenPoint);
        }
      } else {
        valid = filter->IsRaycastLocationValid(screenPoint);
      }
      if (!valid) return false;
    }
    if (!continueUp) break;
  }
  return true;
}

void Graphic::CrossFadeColor(Color target, float duration, bool useAlpha) {
  CanvasRenderer* cr = canvasRenderer();
  if (!cr) return;
  // An earlier fade is stopped first, or both would write the renderer's colour. The new one
  // starts from the tint reached so far.
  fade_.Kill();
  Color to = useAlpha ? target : Color(target.r, target.g, target.b, cr->GetColor().a);
  if (duration <= 0 || !isActiveAndEnabled()) {
    cr->SetColor(to);
    return;
  }
  const Color from = cr->GetColor();
  // The tween runs a plain progress from 0 to 1 and the setter blends the colours, so at 0.25 the
  // tint is a quarter of the way to the target. The renderer is looked up again at each step
  // because it may be gone by then.
  fade_ = Tweens::Float(
              this, [] { return 0.0f; },
              [this, from, to](float t) {
                if (CanvasRenderer* r = canvasRenderer()) r->SetColor(Color::Lerp(from, to, t));
              },
              1.0f, duration)
              .SetEase(Ease::Linear)
              .SetUpdate(UpdateType::Unscaled);
}

std::vector<UIVertex> Graphic::BuildMesh() const {
  std::vector<UIVertex> verts;
  OnPopulateMesh(verts);
  for (IMeshModifier* m : gameObject()->GetComponents<IMeshModifier>()) {
    // Switched-off modifiers leave the mesh as it is; the others each receive the result of the
    // one before.
    if (auto* c = dynamic_cast<Component*>(m); c && !c->isActiveAndEnabled()) continue;
    m->ModifyMesh(verts);
  }
  return verts;
}

void Graphic::OnPopulateMesh(std::vector<UIVertex>& out) const {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  AddQuad(out, r.min(), r.max(), color_);
}

void Graphic::AddQuad(std::vector<UIVertex>& out, Vector2 mn, Vector2 mx, Color color, Vector2 uvMin, Vector2 uvMax) {
  // y and v both grow upward, so the top vertices take uvMax.y.
  out.push_back({Vector3(mn.x, mx.y, 0), color, {uvMin.x, uvMax.y}});
  out.push_back({Vector3(mx.x, mx.y, 0), color, {uvMax.x, uvMax.y}});
  out.push_back({Vector3(mx.x, mn.y, 0), color, {uvMax.x, uvMin.y}});
  out.push_back({Vector3(mn.x, mn.y, 0), color, {uvMin.x, uvMin.y}});
}

void Graphic::SetLayoutDirty() {
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

}  // namespace engine
