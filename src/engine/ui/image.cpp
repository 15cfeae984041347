/*
 * Draws a sprite as a plain, sliced or partly filled quad mesh and reports its natural size to
 * layout. OnPopulateMesh picks the shape by type and works from DrawingRect, which the alpha hit
 * test shares, so touches are judged against the area the picture covers. Setters request a
 * redraw, and a new sprite also marks the layout, since the preferred sizes come from it.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Where a ray from `c` at angle `a` (radians) leaves the rectangle.
Vector2 RayExit(const Rect& r, Vector2 c, float a) {
  float dx = std::cos(a), dy = std::sin(a);
  float t = 1e30f;
  // Directions within 1e-6 of an axis skip the other axis. The sine of a float pi is not quite 0,
  // and from a centre on the bottom edge that tiny slope would end the ray at once instead of at
  // the left edge.
  if (dx > 1e-6f) t = std::min(t, (r.xMax() - c.x) / dx);
  if (dx < -1e-6f) t = std::min(t, (r.xMin() - c.x) / dx);
  if (dy > 1e-6f) t = std::min(t, (r.yMax() - c.y) / dy);
  if (dy < -1e-6f) t = std::min(t, (r.yMin() - c.y) / dy);
  if (t > 1e29f) t = 0;
  return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  if (sprite == sprite_) return;
  Redraw::Request();
  sprite_ = std::move(sprite);
  // A sprite may be set before the image is on an object; marking the layout needs the object to
  // reach its rectangle.
  if (gameObject()) SetLayoutDirty();
}

void Image::SetFillAmount(float amount) { Redraw::Assign(fillAmount_, std::clamp(amount, 0.0f, 1.0f)); }

float Image::preferredWidth() const {
  if (!sprite_) return 0.0f;
  // At 100 pixels per unit one sprite pixel is one canvas unit; a sprite 200 pixels wide at 50
  // pixels per unit prefers 400.
  return sprite_->size().x * 100.0f / sprite_->pixelsPerUnit();
}

float Image::preferredHeight() const {
  if (!sprite_) return 0.0f;
  return sprite_->size().y * 100.0f / sprite_->pixelsPerUnit();
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite_) return;
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({preferredWidth(), preferredHeight()});
}

Rect Image::DrawingRect() const {
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect();
  if (!preserveAspect_ || !sprite_ || sprite_->size().x <= 0 || sprite_->size().y <= 0 ||
      (type_ != Type::Simple && type_ != Type::Filled)) {
    return r;
  }
  float spriteRatio = sprite_->size().x / sprite_->size().y;
  float rectRatio = r.width / std::max(1e-6f, r.height);
  Vector2 pivot = rt->pivot();
  // The sprite is wider than the rectangle, so the width is kept and the height shrinks. A 200x100
  // sprite in a 100x100 rectangle becomes 50 high, and a pivot of 0.5 puts 25 of the spare height
  // below it. A pivot of 0 sets it on the bottom edge.
  if (spriteRatio > rectRatio) {
    float h = r.width / spriteRatio;
    return Rect(r.x, r.y + (r.height - h) * pivot.y, r.width, h);
  }
  float w = r.height * spriteRatio;
  return Rect(r.x + (r.width - w) * pivot.x, r.y, w, r.height);
}

bool Image::IsRaycastLocationValid(Vector2 screenPoint) const {
  // A threshold of 0 or less takes the whole rectangle, and one above 1 takes nothing, as no alpha
  // reaches it. Without readable pixels the image also counts as solid.
  if (alphaThreshold_ <= 0.0f) return true;
  if (alphaThreshold_ > 1.0f) return false;
  if (!sprite_ || !sprite_->hasPixels()) return true;
  RectTransform* rt = rectTransform();
  Vector2 local;
  if (!rt || !ScreenPointToLocalPointInRectangle(*rt, screenPoint, &local)) return false;
  Rect r = DrawingRect();
  if (r.width <= 0 || r.height <= 0) return false;
  float u = (local.x - r.x) / r.width, v = (local.y - r.y) / r.height;
  // With the aspect preserved, the margins beside the picture fall outside 0 to 1 and let the
  // touch through.
  if (u < 0 || u > 1 || v < 0 || v > 1) return false;
  Vector2 size = sprite_->size();
  int px = static_cast<int>(std::floor(u * size.x)), py = static_cast<int>(std::floor(v * size.y));
  return sprite_->AlphaAt(px, py) >= alphaThreshold_;
}

void Image::OnPopulateMesh(std::vector<UIVertex>& out) const {
  Rect r = DrawingRect();
  switch (type_) {
    case Type::Sliced:
      // Without a sprite or borders there is nothing to slice, and the plain quad below is drawn.
      if (sprite_ && !sprite_->border().IsZero()) {
        AddSliced(out, r);
        return;
      }
      break;
    case Type::Filled: AddFilled(out, r); return;
    default: break;
  }
  AddQuad(out, r.min(), r.max(), color());
}

void Image::AddSliced(std::vector<UIVertex>& out, const Rect& r) const {
  // Borders are in sprite pixels; shrink them together when the rect is smaller than both borders.
  Vector4Border b = sprite_->border();
  float scale = 100.0f / sprite_->pixelsPerUnit();
  float l = b.left * scale, rr = b.right * scale, bt = b.bottom * scale, t = b.top * scale;
  if (l + rr > r.width && l + rr > 0) {
    // Both sides shrink by one factor, keeping their proportion: borders of 20 and 40 in a width
    // of 30 give 0.5, so 10 and 20 that just meet. The texture coordinates below still use the
    // full borders, so the corners are squeezed, not cropped.
    float k = r.width / (l + rr);
    l *= k;
    rr *= k;
  }
  if (bt + t > r.height && bt + t > 0) {
    float k = r.height / (bt + t);
    bt *= k;
    t *= k;
  }
  Vector2 size = sprite_->size();
  float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
  float ys[4] = {r.yMin(), r.yMin() + bt, r.yMax() - t, r.yMax()};
  float us[4] = {0, b.left / size.x, 1 - b.right / size.x, 1};
  float vs[4] = {0, b.bottom / size.y, 1 - b.top / size.y, 1};
  for (int yi = 0; yi < 3; ++yi) {
    for (int xi = 0; xi < 3; ++xi) {
      // Leaves out the middle of the nine cells, so only the frame is drawn.
      if (xi == 1 && yi == 1 && !fillCenter_) continue;
      AddQuad(out, {xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, color(), {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]});
    }
  }
}

void Image::AddFilled(std::vector<UIVertex>& out, const Rect& r) const {
  if (fillAmount_ <= 0.001f) return;
  Color c = color();
  // Texture coordinates follow the position in the full rectangle, so a partial fill uncovers the
  // picture without squeezing it. A horizontal fill of 0.25 from the left on a width of 200 draws
  // x from 0 to 50 with u from 0 to 0.25.
  auto uvOf = [&](Vector2 p) {
    return Vector2(r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0);
  };
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    Vector2 mn = r.min(), mx = r.max();
    if (fillMethod_ == FillMethod::Horizontal) {
      float w = r.width * fillAmount_;
      if (fillOrigin_ == static_cast<int>(OriginHorizontal::Right)) mn.x = mx.x - w;
      else mx.x = mn.x + w;
    } else {
      float h = r.height * fillAmount_;
      if (fillOrigin_ == static_cast<int>(OriginVertical::Top)) mn.y = mx.y - h;
      else mx.y = mn.y + h;
    }
    AddQuad(out, mn, mx, c, uvOf(mn), uvOf(mx));
    return;
  }
  // Radial fills: a fan around the centre (360), an edge's midpoint (180) or a corner (90), swept
  // from the origin's direction. Each step is a quad whose last two corners coincide.
  const float pi = math::kPi;
  Vector2 centre;
  float start = 0, sweep = 0;
  if (fillMethod_ == FillMethod::Radial360) {
    centre = r.center();
    static const float kStart[4] = {-pi / 2, 0, pi / 2, pi};  // bottom, right, top, left
    start = kStart[std::clamp(fillOrigin_, 0, 3)];
    sweep = 2 * pi;
  } else if (fillMethod_ == FillMethod::Radial180) {
    static const Vector2 kEdge[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
    static const float kStart[4] = {0, pi / 2, pi, -pi / 2};
    int o = std::clamp(fillOrigin_, 0, 3);
    centre = {r.x + r.width * kEdge[o].x, r.y + r.height * kEdge[o].y};
    start = kStart[o] + (fillClockwise_ ? pi : 0);
    sweep = pi;
  } else {
    static const Vector2 kCorner[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static const float kStart[4] = {0, -pi / 2, pi, pi / 2};
    int o = std::clamp(fillOrigin_, 0, 3);
    centre = {r.x + r.width * kCorner[o].x, r.y + r.height * kCorner[o].y};
    // The quarter turn inside the rectangle is the same either way; clockwise starts from its far
    // end. At the bottom left corner that is from pi/2 down to 0 instead of from 0 up to pi/2.
    start = kStart[o] + (fillClockwise_ ? pi / 2 : 0);
    sweep = pi / 2;
  }
  // With y up, angles grow counterclockwise, so a clockwise sweep goes down.
  float dir = fillClockwise_ ? -1.0f : 1.0f;
  float total = sweep * fillAmount_;
  // A step spans at most pi/48, or 3.75 degrees: a corner fill of 0.3 sweeps 27 degrees in 8
  // steps. At least one step is made for the smallest fills.
  int steps = std::max(1, static_cast<int>(std::ceil(total / (pi / 48))));
  Vector2 prev = RayExit(r, centre, start);
  for (int i = 1; i <= steps; ++i) {
    Vector2 next = RayExit(r, centre, start + dir * total * i / steps);
    out.push_back({Vector3(centre), c, uvOf(centre)});
    out.push_back({Vector3(prev), c, uvOf(prev)});
    out.push_back({Vector3(next), c, uvOf(next)});
    // The repeated corner makes the triangle a quad, as UI meshes are read four vertices at a
    // time.
    out.push_back({Vector3(next), c, uvOf(next)});
    prev = next;
  }
}

}  // namespace engine
