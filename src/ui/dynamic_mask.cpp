/*
 * Controls an overlay with one hole: its shape, its fade and which touches it takes. The
 * Set...Mask calls store the shape in the fields that the touch test reads, then call the matching
 * Set... method, which works out the shader values in root canvas units and passes the hole to the
 * base in local units. Calling a plain Set... method directly changes the drawn hole but leaves
 * the touch test on the earlier shape. Fading runs through one tween handle and is independent of
 * the shape.
 */
#include "ui/dynamic_mask.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

using engine::Vector2;
using engine::Vector3;

void DynamicMask::Awake() {
  HoleOverlay::Awake();
  // Fades start from `alpha`, so it has to match the colour the overlay was set up with.
  alpha = color().a;
}

void DynamicMask::Show() { gameObject()->SetActive(true); }
void DynamicMask::Hide() { gameObject()->SetActive(false); }

void DynamicMask::SetAlpha(float value) {
  alpha = value;
  SetColor(color().WithAlpha(value));
}

void DynamicMask::FadeTo(float endValue, float duration, Callback onComplete) {
  // Stops a fade still under way, so that two tweens do not write the alpha at once.
  tween.Kill();
  tween = engine::Tweens::Float(
              this, [this] { return alpha; }, [this](float v) { SetAlpha(v); }, endValue, duration)
              .SetEase(engine::Ease::OutSine)
              .OnComplete([this, onComplete] {
                // Cleared before the callback runs: a callback that starts another fade stores a
                // new handle, which clearing afterwards would wipe.
                tween = {};
                if (onComplete) onComplete();
              });
}

// ---- geometry -----------------------------------------------------------------------------------

Vector3 DynamicMask::LocalToWorldPos(Vector3 local) const { return transform()->TransformPoint(local); }
Vector3 DynamicMask::WorldToLocalPos(Vector3 world) const { return transform()->InverseTransformPoint(world); }
// Converts a vector, not a point, so the overlay's position does not enter into the length.
float DynamicMask::WorldToLocalLen(float len) const { return transform()->InverseTransformVector({len, 0, 0}).x; }

Vector2 DynamicMask::WorldToCanvasPos(Vector3 world) const {
  engine::Canvas* canvas = GetComponentInParent<engine::Canvas>(true);
  if (canvas) canvas = canvas->rootCanvas();
  // Without a canvas the world x and y are used as they are.
  if (!canvas) return {world.x, world.y};
  Vector3 p = canvas->transform()->InverseTransformPoint(world);
  return {p.x, p.y};
}

Vector2 DynamicMask::CanvasPoint(float lx, float ly) const { return WorldToCanvasPos(LocalToWorldPos({lx, ly, 0})); }

void DynamicMask::SetNormal() {
  shaderMaskType_ = 0;
  ClearHole();
}

void DynamicMask::SetCircle(float cx, float cy, float r) {
  // The second point lies on the rim, so the difference in x is the radius in canvas units. A
  // radius of 200 on an overlay at half the canvas's scale becomes 100.
  const Vector2 c = CanvasPoint(cx, cy), e = CanvasPoint(cx + r, cy);
  shaderMaskType_ = 1;
  shaderOrigin_ = {c.x, c.y, e.x - c.x, 0};
  SetHole(Shape::Circle, {cx, cy}, {2 * r, 2 * r});
}

void DynamicMask::SetRect(float cx, float cy, float w, float h) {
  const Vector2 a = CanvasPoint(cx - w / 2, cy - h / 2), b = CanvasPoint(cx + w / 2, cy + h / 2);
  shaderMaskType_ = 2;
  shaderOrigin_ = {a.x, a.y, b.x, b.y};
  SetHole(Shape::Rectangle, {cx, cy}, {w, h});
}

void DynamicMask::SetRoundedRect(float cx, float cy, float w, float h, float corner) {
  const Vector2 a = CanvasPoint(cx - w / 2, cy - h / 2), b = CanvasPoint(cx + w / 2, cy + h / 2);
  shaderMaskType_ = 3;
  shaderOrigin_ = {a.x, a.y, b.x, b.y};
  // The radius scaled from local to canvas units; a hole without width has no corners to round.
  shaderCornerRadius_ = w > 0.0f ? (b.x - a.x) * corner / w : 0.0f;
  SetHole(Shape::RoundedRectangle, {cx, cy}, {w, h}, w > 0.0f ? corner : 0.0f);
}

void DynamicMask::SetNormalMask() {
  // `penetrate` keeps its value, but with this type the touch test takes the touch wherever it
  // lands.
  type = MaskType::Normal;
  SetNormal();
}

void DynamicMask::SetCircleMask(float cx, float cy, float r, bool passThrough) {
  x = cx;
  y = cy;
  radius = r;
  type = MaskType::Circle;
  penetrate = passThrough;
  SetCircle(cx, cy, r);
}

void DynamicMask::SetRectMask(float cx, float cy, float w, float h, bool passThrough) {
  x = cx;
  y = cy;
  width = w;
  height = h;
  type = MaskType::Rect;
  penetrate = passThrough;
  SetRect(cx, cy, w, h);
}

void DynamicMask::SetRoundedRectMask(float cx, float cy, float w, float h, float corner, bool passThrough) {
  x = cx;
  y = cy;
  width = w;
  height = h;
  cornerRadius = corner;
  type = MaskType::RoundedRect;
  penetrate = passThrough;
  SetRoundedRect(cx, cy, w, h, corner);
}

// ---- touches ----------------------------------------------------------------------------------

bool DynamicMask::InsideRoundedRect(Vector2 p, Vector2 min, Vector2 max, float r) {
  if (!(min.x < p.x && p.x < max.x && min.y < p.y && p.y < max.y)) return false;
  // The hole is a vertical and a horizontal strip plus four corner circles. A point in either
  // strip is inside without a distance check.
  if (min.x + r < p.x && p.x < max.x - r) return true;
  if (min.y + r < p.y && p.y < max.y - r) return true;
  const Vector2 corners[] = {
      {min.x + r, min.y + r}, {max.x - r, min.y + r}, {min.x + r, max.y - r}, {max.x - r, max.y - r}};
  // For a 400 by 400 hole around 0 with corner 50, the circle centres are at 150. Point (180, 180)
  // is about 42.4 from its centre and inside; (190, 190) is about 56.6 away and outside.
  for (const Vector2& c : corners) {
    if (std::hypot(p.x - c.x, p.y - c.y) < r) return true;
  }
  return false;
}

bool DynamicMask::TakesLocalPoint(Vector2 p) const {
  // True means the mask takes the touch, false lets it through the hole. The point must be in the
  // overlay's local space, like the stored shape.
  if (!penetrate) return true;
  switch (type) {
    case MaskType::RoundedRect:
      return !InsideRoundedRect(p, {x - width / 2, y - height / 2}, {x + width / 2, y + height / 2}, cornerRadius);
    case MaskType::Rect:
      // Points exactly on the edge belong to the hole here and for the circle, while the rounded
      // rectangle counts its edge as mask.
      return !(x - width / 2 <= p.x && p.x <= x + width / 2 && y - height / 2 <= p.y && p.y <= y + height / 2);
    case MaskType::Circle: return std::hypot(p.x - x, p.y - y) > radius;
    default: return true;
  }
}

bool DynamicMask::IsRaycastLocationValid(Vector2 screenPoint) const {
  if (!penetrate) return true;
  engine::RectTransform* rt = rectTransform();
  Vector2 local;
  // If the point cannot be converted, the mask takes the touch.
  if (!rt || !engine::ScreenPointToLocalPointInRectangle(*rt, screenPoint, &local)) return true;
  return TakesLocalPoint(local);
}

// ---- demonstration ------------------------------------------------------------------------------

void DynamicMask::DisplayExample() { StartCoroutine(DemoLoop()); }

engine::Task DynamicMask::DemoLoop() {
  SetAlpha(0.0f);
  // Runs until the coroutine is stopped. One round lasts 4 seconds: 1 fading in, 2 held, 1 fading
  // out, so the shape changes when the overlay has faded out.
  for (;;) {
    const float pick = engine::Random::Value();
    if (pick < 0.333f) {
      SetCircleMask(0, 0, 200, true);
    } else if (pick < 0.666f) {
      SetRectMask(0, 0, 400, 400, true);
    } else {
      SetRoundedRectMask(0, 0, 400, 400, 50, true);
    }
    FadeTo(1.0f, 1.0f, nullptr);
    // FadeTo returns at once, so this wait has to match the fade's duration.
    co_await engine::WaitForSeconds(1.0);
    co_await engine::WaitForSeconds(2.0);
    FadeTo(0.0f, 1.0f, nullptr);
    co_await engine::WaitForSeconds(1.0);
  }
}
