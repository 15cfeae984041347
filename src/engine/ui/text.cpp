/*
 * Lays out a label when something reads it and hands the result on as quads, sizes and mesh
 * vertices. Setters that affect the layout call Changed, which drops two caches: the pixel layout
 * of cachedTextGenerator and the preferred sizes. characterQuads scales the pixel layout back to
 * local units, and OnPopulateMesh turns those quads into vertices. Preferred sizes come from
 * separate probes at scale 1, so they do not depend on the canvas scale.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

std::unique_ptr<Component> Text::Clone() const {
  std::unique_ptr<Component> copy = CloneAs(*this);
  if (auto* text = static_cast<Text*>(copy.get())) {
    // Laid out afresh for the copy's own rectangle and canvas.
    text->generatorValid_ = false;
    text->preferredValid_ = false;
  }
  return copy;
}

void Text::Changed() {
  Redraw::Request();
  generatorValid_ = false;
  preferredValid_ = false;
  // Before the text is on a game object, dropping the caches is enough.
  if (gameObject()) SetLayoutDirty();
}

void Text::SetText(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  Changed();
}

void Text::SetOutline(Color color, float width) {
  // A negative width becomes 0, which hasOutline reads as no outline.
  outline_ = {color, std::max(0.0f, width)};
  Redraw::Request();
}

void Text::SetShadow(Color color, Vector2 offset) {
  shadow_ = {color, offset};
  Redraw::Request();
}

// The default is looked up at each call and not stored, so font_ stays null until a font is set.
std::shared_ptr<Font> Text::font() const { return font_ ? font_ : Font::Default(); }
void Text::SetFont(std::shared_ptr<Font> f) {
  font_ = std::move(f);
  Changed();
}
void Text::SetFontSize(int s) {
  if (s != fontSize_) {
    fontSize_ = s;
    Changed();
  }
}
void Text::SetFontStyle(FontStyle s) {
  fontStyle_ = s;
  Changed();
}
void Text::SetLineSpacing(float s) {
  lineSpacing_ = s;
  Changed();
}
void Text::SetCharacterSpacing(float ems) {
  characterSpacing_ = ems;
  Changed();
}
void Text::SetSupportRichText(bool v) {
  richText_ = v;
  Changed();
}
void Text::SetAlignment(TextAnchor a) {
  alignment_ = a;
  Changed();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
  hOverflow_ = m;
  Changed();
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
  vOverflow_ = m;
  Changed();
}
void Text::SetResizeTextForBestFit(bool v) {
  bestFit_ = v;
  Changed();
}
void Text::SetResizeTextMinSize(int s) {
  minSize_ = s;
  Changed();
}
void Text::SetResizeTextMaxSize(int s) {
  maxSize_ = s;
  Changed();
}

float Text::pixelsPerUnit() const {
  Canvas* c = gameObject() ? canvas() : nullptr;
  return c ? c->scaleFactor() : 1.0f;
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
  TextGenerationSettings s;
  s.font = font();
  s.color = color();
  s.fontSize = fontSize_;
  s.lineSpacing = lineSpacing_;
  s.characterSpacing = characterSpacing_;
  s.richText = richText_;
  s.scaleFactor = pixelsPerUnit();
  s.fontStyle = fontStyle_;
  s.textAnchor = alignment_;
  s.resizeTextForBestFit = bestFit_;
  s.resizeTextMinSize = minSize_;
  s.resizeTextMaxSize = maxSize_;
  s.horizontalOverflow = hOverflow_;
  s.verticalOverflow = vOverflow_;
  s.generationExtents = extents;
  RectTransform* rt = gameObject() ? rectTransform() : nullptr;
  s.pivot = rt ? rt->pivot() : Vector2(0.5f, 0.5f);
  return s;
}

const TextGenerator& Text::cachedTextGenerator() const {
  RectTransform* rt = rectTransform();
  Vector2 extents = rt ? rt->rect().size() : Vector2();
  Vector2 pivot = rt ? rt->pivot() : Vector2(0.5f, 0.5f);
  float scale = pixelsPerUnit();
  // The rectangle, pivot, canvas scale and colour can change without a call to Changed, so they
  // are compared with the values the layout was made with.
  if (!generatorValid_ || extents != generatorExtents_ || pivot != generatorPivot_ || scale != generatorScale_ ||
      color() != generatorColor_) {
    generator_.Populate(text_, GetGenerationSettings(extents));
    generatorValid_ = true;
    generatorExtents_ = extents;
    generatorPivot_ = pivot;
    generatorScale_ = scale;
    generatorColor_ = color();
  }
  return generator_;
}

std::vector<CharacterQuad> Text::characterQuads() const {
  const TextGenerator& gen = cachedTextGenerator();
  std::vector<CharacterQuad> quads = gen.quads();
  // generatorScale_ is valid only after the cachedTextGenerator call above; it starts at 0. At
  // scale 2 a corner at 30 pixels becomes 15 local units. The quads are a copy, so the cached
  // layout stays in pixels.
  float inv = 1.0f / generatorScale_;
  for (auto& q : quads) {
    for (auto& c : q.corners) c = c * inv;
    q.origin = q.origin * inv;
    q.fontSize *= inv;
  }
  return quads;
}

int Text::fontSizeUsedForBestFit() const {
  // The size is found in pixels and rounded after scaling back: 41 pixels at scale 1.5 is 27.33,
  // so 27.
  return static_cast<int>(std::lround(cachedTextGenerator().fontSizeUsedForBestFit() / generatorScale_));
}

// Measured with zero extents and best fit off, so the set font size counts and a resized rectangle
// does not make the cached width stale.
float Text::preferredWidth() const {
  if (!preferredValid_) {
    TextGenerator probe;
    TextGenerationSettings s = GetGenerationSettings(Vector2());
    s.scaleFactor = 1.0f;
    s.resizeTextForBestFit = false;
    preferredWidth_ = probe.GetPreferredWidth(text_, s);
    preferredValid_ = true;
    // Marks the height as unmeasured, so preferredHeight measures again even when the rectangle's
    // width is the same as before.
    preferredForWidth_ = -1;
  }
  return preferredWidth_;
}

float Text::preferredHeight() const {
  RectTransform* rt = rectTransform();
  float width = rt ? rt->rect().width : 0.0f;
  // Called for its side effect: after a change it resets preferredForWidth_ to -1. Without it, new
  // text in a rectangle of unchanged width would get the old text's height.
  preferredWidth();
  if (preferredForWidth_ != width) {
    TextGenerator probe;
    // Wrapping makes the height depend on the width, so the result is kept for one width; going
    // from 300 to 200 measures again.
    TextGenerationSettings s = GetGenerationSettings(Vector2(width, 0));
    s.scaleFactor = 1.0f;
    s.resizeTextForBestFit = false;
    preferredHeight_ = probe.GetPreferredHeight(text_, s);
    preferredForWidth_ = width;
  }
  return preferredHeight_;
}

void Text::OnPopulateMesh(std::vector<UIVertex>& out) const {
  for (const CharacterQuad& q : characterQuads()) {
    Color c = q.color;
    // Appends four vertices per quad in corner order and leaves what out already holds.
    for (int i = 0; i < 4; ++i) out.push_back({q.corners[i], c, {}});
  }
}

}  // namespace engine
