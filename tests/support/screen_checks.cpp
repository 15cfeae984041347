#include "support/screen_checks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "engine/game_object.h"
#include "engine/render/sdl_window.h"
#include "engine/render/texture_2d.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "support/ui_driver.h"

namespace qmtest {

namespace {

using engine::Rect;
using engine::Vector2;

float Luminance(engine::Color c) {
  auto lin = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.xMin(), b.xMin()), x1 = std::min(a.xMax(), b.xMax());
  const float y0 = std::max(a.yMin(), b.yMin()), y1 = std::min(a.yMax(), b.yMax());
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Contains(const Rect& r, Vector2 p) {
  return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

bool IsBelow(const engine::GameObject* child, const engine::GameObject* ancestor) {
  for (const engine::GameObject* p = child; p; p = p->parent()) {
    if (p == ancestor) return true;
  }
  return false;
}

float WorldPerCanvasUnit() { return UIDriver::CanvasToScreen({1, 0}).x - UIDriver::CanvasToScreen({0, 0}).x; }

// What a graphic is to the checks. A mark is a small picture that means something where it stands
// (a lock, an icon, a pill, a toast, a spinner's dot); a picture larger than a mark is a backdrop
// (a background, a panel, a shade) that may hide what lies under it but is never in the way.
enum class Kind { Label, Button, Mark };

// One visible thing of the frame, in draw order.
struct Seen {
  std::size_t order = 0;
  const engine::GameObject* object = nullptr;
  Kind kind = Kind::Label;
  const engine::Text* text = nullptr;  // a label's
  std::string sprite;                  // a mark's picture, when it has one
  Rect box;                            // world units
  float area = 0;                      // before its mask cut it, world units
  int layer = 0;                       // the sorting order of its canvas
  // The first opaque backdrop drawn later over its centre, and the first see-through one (a shade):
  // under the one it is gone, under the other it still shows, dimmed.
  const engine::GameObject* hiddenBy = nullptr;
  const engine::GameObject* dimmedBy = nullptr;
  // A label's own backdrop: the draw order of the last mark above it in the tree that holds it.
  std::optional<std::size_t> backdrop;
};

// The nearest object at or above `go` with a button: the control a thing belongs to.
const engine::GameObject* ControlOf(const engine::GameObject* go) {
  for (const engine::GameObject* p = go; p; p = p->parent()) {
    if (p->GetComponent<engine::Button>()) return p;
  }
  return nullptr;
}

bool TakesTouches(const engine::Graphic& g) {
  auto* button = g.gameObject()->GetComponent<engine::Button>();
  return button && button->isActiveAndEnabled() && button->interactable() && g.raycastTarget();
}

bool Holds(const Rect& outer, const Rect& inner, float slack) {
  return inner.xMin() >= outer.xMin() - slack && inner.xMax() <= outer.xMax() + slack &&
         inner.yMin() >= outer.yMin() - slack && inner.yMax() <= outer.yMax() + slack;
}

// Up to a tenth of the canvas: a toast's strip is a mark, a pop-up's panel is not.
bool MarkSized(const Rect& box) {
  const float unit = WorldPerCanvasUnit();
  return box.width * box.height <= 1080.0f * 1920.0f * unit * unit * 0.1f;
}

// Up to a fiftieth of the canvas: a badge, an icon, a lock, a pill; not a thumbnail or a card, even
// one a list's mask cuts down.
bool SmallMark(float area) {
  const float unit = WorldPerCanvasUnit();
  return area <= 1080.0f * 1920.0f * unit * unit * 0.02f;
}

// A pill or a bar that grows along with its label (a word preview): no broader than a small mark
// and at least twice as long as broad, whatever its length.
bool PillShaped(const Rect& box) {
  const float unit = WorldPerCanvasUnit();
  const float breadth = std::min(box.width, box.height), length = std::max(box.width, box.height);
  return breadth * breadth <= 1080.0f * 1920.0f * unit * unit * 0.02f && length >= 2.0f * breadth;
}

// What a backdrop drawn later does to what it covers.
enum class Cover { Hides, Dims };

// The draw list's labels, buttons and marks. Those that a backdrop drawn later hides are left out,
// or kept with what hides them when `keepHidden`; with `Cover::Hides` that is any backdrop that is
// not nearly clear, with `Cover::Dims` only an opaque one, and a shade's dimming is noted beside.
// A button or a mark over something is not a hiding: it is an overlap, for the pair check to name.
std::vector<Seen> VisibleItems(Cover shade, bool keepHidden = false) {
  const std::vector<engine::DrawEntry> list = engine::UISystem::BuildDrawList();
  std::vector<Seen> items;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const engine::Graphic* g = list[i].graphic;
    if (g->drawColor().a < 0.5f) continue;
    std::optional<Rect> box;
    Seen seen;
    seen.order = i;
    seen.object = g->gameObject();
    seen.layer = list[i].sortingOrder;
    const auto* text = dynamic_cast<const engine::Text*>(g);
    if (text) {
      seen.text = text;
      box = InkBox(*text);
    } else if (!g->rectTransform()) {
      continue;
    } else if (TakesTouches(*g)) {
      seen.kind = Kind::Button;
      box = g->rectTransform()->worldRect();
    } else if (const Rect picture = PictureBox(*g); MarkSized(picture)) {
      seen.kind = Kind::Mark;
      if (const auto* image = dynamic_cast<const engine::Image*>(g); image && image->sprite())
        seen.sprite = image->sprite()->name();
      box = picture;
    }
    if (!box) continue;
    seen.area = box->width * box->height;
    if (list[i].clip) box = Intersect(*box, *list[i].clip);
    // A badge's single digit is a few pixels wide in a small window: only what shows nothing is left out.
    if (!box || box->width < 0.5f || box->height < 0.5f) continue;
    seen.box = *box;
    items.push_back(std::move(seen));
  }
  // Under a later backdrop that is not part of it: an opaque one hides the centre, a shade dims it.
  constexpr float kOpaque = 0.9f;
  for (Seen& s : items) {
    const Vector2 centre = s.box.center();
    for (std::size_t j = s.order + 1; j < list.size() && !s.hiddenBy; ++j) {
      const engine::Graphic* g = list[j].graphic;
      const float alpha = g->drawColor().a;
      if (dynamic_cast<const engine::Text*>(g) || alpha < 0.3f || !g->rectTransform()) continue;
      if (IsBelow(g->gameObject(), s.object)) continue;
      std::optional<Rect> r = PictureBox(*g);
      if (MarkSized(*r)) continue;
      if (list[j].clip) r = Intersect(*r, *list[j].clip);
      if (!r || !Contains(*r, centre)) continue;
      if (alpha >= kOpaque || shade == Cover::Hides) {
        s.hiddenBy = g->gameObject();
      } else if (!s.dimmedBy) {
        s.dimmedBy = g->gameObject();
      }
    }
  }
  if (!keepHidden) std::erase_if(items, [](const Seen& s) { return s.hiddenBy != nullptr; });
  for (Seen& label : items) {
    if (label.kind != Kind::Label) continue;
    for (const Seen& mark : items) {
      if (mark.kind == Kind::Mark && mark.order < label.order && IsBelow(label.object, mark.object) &&
          Holds(mark.box, label.box, 0)) {
        label.backdrop = mark.order;
      }
    }
  }
  return items;
}

std::string Name(const Seen& s) {
  std::string name = s.object->Path();
  if (s.text) name += " \"" + s.text->text() + "\"";
  if (s.kind == Kind::Mark) name += " [" + (s.sprite.empty() ? std::string("fill") : s.sprite) + "]";
  return name;
}

// Whether two crossing things are in each other's way. Labels and buttons always are. A mark is a
// picture, and two pictures of one layer never are (a badge on an avatar, an icon on its panel), nor
// is a mark laid over a button's face; a label on its own backdrop counts as that
// backdrop (a toast's text). Otherwise the one drawn later decides: a mark laid over a label covers
// it (a toast or a pill over a title); a label on a picture that holds it whole sits on it (a pill's
// number, a title on its ribbon), and a smaller button centred inside a picture sits on it;
// anything else laid over a mark hides it (a button over a lock, text across an icon).
bool InTheWay(const Seen& a, const Seen& b, float slack) {
  const Seen& under = a.order < b.order ? a : b;
  const Seen& over = a.order < b.order ? b : a;
  // A label on its own backdrop laid over the other thing: the backdrop is what lies on it.
  const bool onItsBackdrop = over.kind == Kind::Label && over.backdrop && *over.backdrop > under.order;
  // A picture of a layer above the screen (a toast's strip, a spinner) was never laid out with the
  // screen's pictures: it covers the badge, the icon or the lock it lands on (a thumbnail or a card
  // still shows round it).
  if (over.kind == Kind::Mark && under.kind == Kind::Mark && over.layer > under.layer) return SmallMark(under.area);
  if (over.kind == Kind::Mark || onItsBackdrop) return under.kind == Kind::Label;
  if (under.kind != Kind::Mark) return true;
  if (over.kind == Kind::Label) return !Holds(under.box, over.box, slack);
  return !(Contains(under.box, over.box.center()) &&
           over.box.width * over.box.height <= under.box.width * under.box.height);
}

}  // namespace

Rect PictureBox(const engine::Graphic& g) {
  const auto* image = dynamic_cast<const engine::Image*>(&g);
  if (!image || !image->preserveAspect()) return g.rectTransform()->worldRect();
  const Rect r = image->DrawingRect();
  const engine::Affine m = g.transform()->LocalToWorld();
  const engine::Vector3 a = m.Point({r.xMin(), r.yMin(), 0}), b = m.Point({r.xMax(), r.yMax(), 0});
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

std::optional<Rect> InkBox(const engine::Text& text) {
  if (text.text().empty()) return std::nullopt;
  const engine::Affine m = text.transform()->LocalToWorld();
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const engine::CharacterQuad& q : text.characterQuads()) {
    if (!q.visible) continue;
    for (const engine::Vector3& c : q.corners) {
      const engine::Vector3 w = m.Point(c);
      x0 = std::min(x0, w.x), x1 = std::max(x1, w.x), y0 = std::min(y0, w.y), y1 = std::max(y1, w.y);
    }
  }
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

float ContrastRatio(engine::Color a, engine::Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::vector<LabelContrast> LowContrastLabels(engine::SdlWindow& window) {
  // A label under a shade is read on the screen before the shade came.
  std::vector<Seen> labels = VisibleItems(Cover::Hides);
  std::erase_if(labels, [](const Seen& s) { return s.kind != Kind::Label; });
  if (labels.empty()) return {};

  // The frame without any text: what each label stands on.
  struct Saved {
    engine::Text* text;
    engine::Color color;
    engine::Text::Outline outline;
    engine::Text::Shadow shadow;
  };
  std::vector<Saved> saved;
  for (const engine::DrawEntry& e : engine::UISystem::BuildDrawList()) {
    if (auto* text = dynamic_cast<engine::Text*>(e.graphic)) {
      saved.push_back({text, text->color(), text->outline(), text->shadow()});
      text->SetColor(text->color().WithAlpha(0));
      text->SetOutline(engine::Color(0, 0, 0, 0), 0);
      text->SetShadow(engine::Color(0, 0, 0, 0), {});
    }
  }
  WindowCapture under;
  const bool read = under.Take(window);
  for (const Saved& s : saved) {
    s.text->SetColor(s.color);
    s.text->SetOutline(s.outline.color, s.outline.width);
    s.text->SetShadow(s.shadow.color, s.shadow.offset);
  }
  if (!read) return {};

  const float unit = WorldPerCanvasUnit();
  std::vector<LabelContrast> low;
  for (const Seen& s : labels) {
    // World units are screen pixels with the origin at the centre; capture rows count from the bottom.
    const int x0 = std::clamp(static_cast<int>(s.box.xMin() + under.width * 0.5f), 0, under.width - 1);
    const int x1 = std::clamp(static_cast<int>(s.box.xMax() + under.width * 0.5f), 0, under.width - 1);
    const int y0 = std::clamp(static_cast<int>(s.box.yMin() + under.height * 0.5f), 0, under.height - 1);
    const int y1 = std::clamp(static_cast<int>(s.box.yMax() + under.height * 0.5f), 0, under.height - 1);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const engine::Color c = engine::UnpackColor(under.pixels[static_cast<std::size_t>(y) * under.width + x]);
        r += c.r, g += c.g, b += c.b, ++n;
      }
    }
    if (n == 0) continue;
    const engine::Color beneath(static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n));
    // A see-through ink is what it makes of the surface.
    auto over = [&](engine::Color ink) {
      const float a = std::clamp(ink.a, 0.0f, 1.0f);
      return engine::Color(ink.r * a + beneath.r * (1 - a), ink.g * a + beneath.g * (1 - a),
                           ink.b * a + beneath.b * (1 - a));
    };
    float ratio = ContrastRatio(over(s.text->drawColor()), beneath);
    if (s.text->hasOutline() && s.text->outline().width * unit >= 1.0f) {
      engine::Color outline = s.text->outline().color;
      outline.a *= s.text->drawColor().a;
      ratio = std::max(ratio, ContrastRatio(over(outline), beneath));
    }
    // Large print is large on the screen it is read on: a caption of 32 canvas units is 13 pixels in
    // a 432 x 768 window, and needs the full ratio.
    const int size = s.text->resizeTextForBestFit() ? s.text->fontSizeUsedForBestFit() : s.text->fontSize();
    const engine::Vector3 up = s.text->transform()->LocalToWorld().Vector({0, 1, 0});
    const float pixels = static_cast<float>(size) * std::hypot(up.x, up.y);
    const float needed = pixels >= 24.0f ? 3.0f : 4.5f;
    if (ratio + 1e-3f < needed) low.push_back({s.object->Path(), s.text->text(), ratio, needed});
  }
  return low;
}

std::vector<Overlap> Overlaps(const engine::GameObject* front) {
  // What a shade dims still shows: a spinner or a toast over it is in the way.
  std::vector<Seen> items = VisibleItems(Cover::Dims, front != nullptr);
  std::vector<Overlap> found;
  const float unit = WorldPerCanvasUnit();
  const float slack = 4.0f * unit;
  const Rect canvas(-540.0f * unit, -960.0f * unit, 1080.0f * unit, 1920.0f * unit);
  // What the screen in front shows must not lie under something of another layer (a bar above it);
  // an overlay over the whole canvas (a waiting shade) is meant to hold it back.
  for (const Seen& s : items) {
    if (!s.hiddenBy || !IsBelow(s.object, front) || IsBelow(s.hiddenBy, front)) continue;
    // A waiting overlay's shade holds the whole screen back, its card with it.
    if (s.dimmedBy && !IsBelow(s.dimmedBy, front)) continue;
    const auto* rt = s.hiddenBy->transformAs<engine::RectTransform>();
    if (rt && rt->worldRect().width * rt->worldRect().height >= canvas.width * canvas.height * 0.9f) continue;
    found.push_back({Name(s), "under " + s.hiddenBy->Path()});
  }
  std::erase_if(items, [](const Seen& s) { return s.hiddenBy != nullptr; });
  // A button as large as half the canvas is a shade or a backdrop that takes stray touches.
  std::erase_if(items, [&](const Seen& s) {
    return s.kind == Kind::Button && s.box.width * s.box.height > canvas.width * canvas.height * 0.5f;
  });
  // A label laid on a small picture it belongs to (a pill's number, a badge's count, a caption on its
  // button, a word on its pill however long) stays on it. Such faces are round at the ends of their
  // long side, curving away over half their breadth: letters that come within a sixth of the breadth
  // of an end stand on the rim or past it.
  for (const Seen& label : items) {
    if (label.kind != Kind::Label) continue;
    const Seen* face = nullptr;
    for (const engine::GameObject* p = label.object->parent(); p && !face; p = p->parent()) {
      for (const Seen& s : items) {
        if (s.object == p && s.kind != Kind::Label) face = &s;
      }
    }
    if (!face || !Contains(face->box, label.text->rectTransform()->worldRect().center())) continue;
    const bool small = SmallMark(face->area);
    if (!small && !(face->kind == Kind::Mark && PillShaped(face->box))) continue;
    const Rect& f = face->box;
    const bool wide = f.width >= f.height;
    const float ends = std::min(f.width, f.height) / 6.0f;
    const float endX = wide ? ends : -slack, endY = wide ? -slack : ends;
    const Rect& ink = label.box;
    if (ink.xMin() < f.xMin() + endX || ink.xMax() > f.xMax() - endX || ink.yMin() < f.yMin() + endY ||
        ink.yMax() > f.yMax() - endY)
      found.push_back({Name(label), "(past the ends of " + Name(*face) + ")"});
    // Nor is a line written for one broken on it: "Level" over "3000" in small print. (A longer strip
    // may hold lines meant to wrap: a toast's.)
    if (!small) continue;
    int lines = 0;
    for (const engine::CharacterQuad& q : label.text->characterQuads()) lines = std::max(lines, q.line + 1);
    if (lines > 1 && label.text->text().find('\n') == std::string::npos)
      found.push_back({Name(label), "(broken over " + std::to_string(lines) + " lines on " + Name(*face) + ")"});
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Seen& a = items[i];
    if (!Holds(canvas, a.box, slack)) found.push_back({Name(a), "(off the canvas)"});
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      const Seen& b = items[j];
      if (IsBelow(a.object, b.object) || IsBelow(b.object, a.object)) continue;
      // The parts of one control (a level's face, its lock, its check) are one thing.
      if ((a.kind == Kind::Mark || b.kind == Kind::Mark) && ControlOf(a.object) &&
          ControlOf(a.object) == ControlOf(b.object))
        continue;
      // A picture's box holds some clear margin round what it shows: it must cross by more.
      const float by = a.kind == Kind::Mark || b.kind == Kind::Mark ? 3 * slack : slack;
      std::optional<Rect> cross = Intersect(a.box, b.box);
      if (cross && cross->width > by && cross->height > by && InTheWay(a, b, slack))
        found.push_back({Name(a), Name(b)});
    }
  }
  return found;
}

std::string Describe(const std::vector<LabelContrast>& labels) {
  std::ostringstream out;
  for (const LabelContrast& l : labels) {
    out << "\n  " << l.path << " \"" << l.text << "\" " << std::round(l.ratio * 100) / 100 << ":1 (needs " << l.needed
        << ")";
  }
  return out.str();
}

std::string Describe(const std::vector<Overlap>& overlaps) {
  std::ostringstream out;
  for (const Overlap& o : overlaps) out << "\n  " << o.first << " / " << o.second;
  return out.str();
}

}  // namespace qmtest
