/*
 * Turns a string into positioned character quads, line records and caret positions for a box. The
 * text is parsed once into items, which a Layouter breaks into lines at a given base size, so best
 * fit can try several sizes on the same items. Populate aligns the chosen lines in the box, while
 * the preferred-size queries read only the totals of one pass. Positions are worked out in
 * unscaled units with y pointing up, and the scale factor is applied as results are stored.
 */
#include "engine/ui/text_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rich_text.h"

namespace engine {

namespace {

// Slack for summed floats, so that rounding does not wrap or drop text exactly as wide or tall as
// its box.
constexpr float kEpsilon = 0.001f;

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Ideographs and kana may break anywhere, as Chinese and Japanese lines do.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// One entry of the parsed text, tags included; its index is also its index in the quads and
// character records.
struct Item {
  char32_t code = 0;
  std::size_t byteIndex = 0;
  bool tag = false;
  bool newline = false;
  std::optional<Color> color;
  int sizeOverride = 0;
  bool bold = false;
  float size = 0;  // resolved for the current pass
  GlyphMetrics glyph;
};

struct Line {
  int start = 0;
  int end = 0;       // exclusive
  float width = 0;   // up to the end of its last non-space character
  float height = 0;  // line box: the tallest size times the font's line height and the spacing
  float ascent = 0;
  float descent = 0;
};

struct Pass {
  std::vector<Line> lines;
  std::vector<float> penX;  // pen before each item, relative to its line start
  float maxWidth = 0;
  float totalHeight = 0;
};

class Layouter {
 public:
  // Keeps a reference to the settings, which must outlive the layouter. Glyph metrics are looked
  // up once here and multiplied by the size later, so trying another size needs no new lookup.
  Layouter(std::string_view text, const TextGenerationSettings& s) : settings_(s) {
    font_ = s.font ? s.font : Font::Default();
    const bool boldText = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    auto rich = ParseRichText(text, s.richText);
    items_.resize(rich.size());
    for (std::size_t i = 0; i < rich.size(); ++i) {
      Item& it = items_[i];
      it.code = rich[i].code;
      it.byteIndex = rich[i].byteIndex;
      it.tag = rich[i].tag;
      it.newline = !it.tag && it.code == U'\n';
      it.color = rich[i].color;
      it.sizeOverride = rich[i].sizeOverride;
      it.bold = boldText || rich[i].bold;
      if (!it.tag && !it.newline) it.glyph = FontOf(it).Glyph(it.code);
    }
  }

  const std::vector<Item>& items() const { return items_; }
  Font& font() { return *font_; }
  Font& FontOf(const Item& it) { return it.bold ? font_->Bold() : *font_; }
  // Kerning within one face (none across a change between bold and regular), and the text's own
  // spacing after every character but a line's last.
  float Kern(const Item* prev, const Item& it) {
    if (!prev) return 0.0f;
    const float spacing = settings_.characterSpacing * prev->size;
    if (prev->bold != it.bold) return spacing;
    return FontOf(it).Kerning(prev->code, it.code) * it.size + spacing;
  }

  // Breaks the text into lines at base size `size`; `wrapWidth` < 0 means no wrapping.
  Pass Run(float size, float wrapWidth) {
    const float own = static_cast<float>(std::max(1, settings_.fontSize));
    for (auto& it : items_) {
      // Overrides shrink and grow with the base size: an override of 40 in a text of size 20
      // becomes 20 when the pass runs at 10.
      it.size = it.sizeOverride > 0 ? it.sizeOverride * (size / own) : size;
    }
    Pass pass;
    pass.penX.assign(items_.size(), 0.0f);
    const int n = static_cast<int>(items_.size());
    int i = 0;
    int lineStart = 0;
    while (lineStart < n) {
      Line line;
      line.start = lineStart;
      float pen = 0;
      const Item* prev = nullptr;
      bool hasInk = false;  // a non-space character is on the line
      int breakAt = -1;     // where a new line may start
      i = lineStart;
      int next = n;  // where the following line starts
      bool closed = false;
      for (; i < n; ++i) {
        Item& it = items_[i];
        pass.penX[i] = pen;
        if (it.tag) continue;
        if (it.newline) {
          next = i + 1;
          closed = true;
          break;
        }
        float kern = Kern(prev, it);
        float advance = it.glyph.advance * it.size;
        bool space = IsSpace(it.code);
        // Spaces may hang past the edge, and a line's first visible character is placed whatever
        // its width, so each line takes in something and the loop ends even at width zero. With
        // width 100 and the pen at 96, an advance of 8 without kerning wraps.
        if (wrapWidth >= 0 && !space && hasInk && pen + kern + advance > wrapWidth + kEpsilon) {
          if (IsCjk(it.code)) breakAt = std::max(breakAt, i);
          // Without a break point inside the line, the word is cut here. When "ab cd" overflows at
          // d, the break point is 3, so c moves down with it.
          next = breakAt > lineStart ? breakAt : i;
          closed = true;
          break;
        }
        if (IsCjk(it.code) && hasInk) breakAt = i;
        pen += kern;
        pass.penX[i] = pen;
        pen += advance;
        prev = &it;
        if (space) {
          breakAt = i + 1;
        } else {
          hasInk = true;
        }
      }
      if (!closed) next = n;
      (void)i;
      line.end = next;
      // The scan may have run past the break point, so width and height are taken from the final
      // range.
      Measure(&line);
      pass.lines.push_back(line);
      pass.maxWidth = std::max(pass.maxWidth, line.width);
      pass.totalHeight += line.height;
      // A text ending in a line break opens one more, empty line.
      bool endsWithBreak = closed && next == n && n > 0 && items_[n - 1].newline;
      lineStart = next;
      if (lineStart >= n) {
        if (endsWithBreak) {
          Line tail;
          // Starting at n, this line has no item to take a size from, so Measure falls back to the
          // base size.
          tail.start = tail.end = n;
          Measure(&tail);
          pass.lines.push_back(tail);
          pass.totalHeight += tail.height;
        }
        break;
      }
    }
    return pass;
  }

  bool Fits(const Pass& p, Vector2 box, bool checkWidth) const {
    if (p.totalHeight > box.y + kEpsilon) return false;
    if (checkWidth && p.maxWidth > box.x + kEpsilon) return false;
    return true;
  }

  float baseSize() const { return baseSize_; }
  void SetBaseSize(float s) { baseSize_ = s; }

 private:
  // The width stops at the last non-space character, so trailing spaces do not shift centred or
  // right-aligned text. Kerning starts afresh at the line's first character, as it does in Run.
  void Measure(Line* line) {
    float maxSize = 0;
    float width = 0;
    float pen = 0;
    const Item* prev = nullptr;
    for (int k = line->start; k < line->end; ++k) {
      const Item& it = items_[k];
      if (it.tag || it.newline) continue;
      maxSize = std::max(maxSize, it.size);
      pen += Kern(prev, it) + it.glyph.advance * it.size;
      prev = &it;
      if (!IsSpace(it.code)) width = pen;
    }
    if (maxSize <= 0) {
      // An empty line keeps the height of the text's size.
      maxSize = line->start < static_cast<int>(items_.size()) ? items_[line->start].size : baseSize_;
      if (maxSize <= 0) maxSize = baseSize_;
    }
    line->width = width;
    line->ascent = font_->ascent() * maxSize;
    line->descent = font_->descent() * maxSize;
    line->height = font_->lineHeight() * maxSize * settings_.lineSpacing;
  }

  const TextGenerationSettings& settings_;
  std::shared_ptr<Font> font_;
  std::vector<Item> items_;
  float baseSize_ = 14;
};

// Clamped at zero because Run reads a negative width as no wrapping.
float WrapWidth(const TextGenerationSettings& s) {
  return s.horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(0.0f, s.generationExtents.x) : -1.0f;
}

}  // namespace

// Clears the earlier result, settles the size, lays out, then places the lines from the top down.
// Truncated lines get quads too, so the arrays keep one entry per item.
bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& s) {
  quads_.clear();
  lines_.clear();
  characters_.clear();
  visibleCount_ = 0;
  bounds_ = Rect();

  Layouter lay(text, s);
  const Vector2 box = s.generationExtents;
  const float wrap = WrapWidth(s);
  const bool checkWidth = s.horizontalOverflow == HorizontalWrapMode::Overflow;

  int size = std::max(1, s.fontSize);
  if (s.resizeTextForBestFit) {
    // The largest size in range that fits; the smallest when none does.
    int lo = std::max(1, std::min(s.resizeTextMinSize, s.resizeTextMaxSize));
    int hi = std::max(lo, s.resizeTextMaxSize);
    size = lo;
    // Bisection, relying on a larger size not fitting where a smaller one fails. For 10 to 40 it
    // tries 25, then 33 if that fits or 17 if not.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      lay.SetBaseSize(static_cast<float>(mid));
      if (lay.Fits(lay.Run(static_cast<float>(mid), wrap), box, checkWidth)) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  lay.SetBaseSize(static_cast<float>(size));
  // The last size tried need not be the one chosen, so the layout runs again.
  Pass pass = lay.Run(static_cast<float>(size), wrap);
  fontSizeUsed_ = static_cast<int>(std::lround(size * s.scaleFactor));

  // Lines below the box are dropped when truncating; the rest is aligned as a block.
  int shown = static_cast<int>(pass.lines.size());
  float shownHeight = pass.totalHeight;
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    float h = 0;
    shown = 0;
    for (const Line& l : pass.lines) {
      if (h + l.height > box.y + kEpsilon) break;
      h += l.height;
      ++shown;
    }
    shownHeight = h;
  }

  // The box is placed so that its pivot falls on the origin: a width of 200 with pivot 0.5 spans
  // -100 to 100.
  const float xMin = -s.pivot.x * box.x;
  const float yMin = -s.pivot.y * box.y;
  const int anchor = static_cast<int>(s.textAnchor);
  // Relies on the declaration order of TextAnchor: MiddleRight is 5, giving column 2 and row 1.
  const int column = anchor % 3;  // 0 left, 1 centre, 2 right
  const int row = anchor / 3;     // 0 upper, 1 middle, 2 lower
  // For a box of height 100 with pivot 0.5 and lines totalling 40, the top is 50, 20 or -10 for
  // upper, middle and lower.
  float top = row == 0 ? yMin + box.y : (row == 1 ? yMin + (box.y + shownHeight) * 0.5f : yMin + shownHeight);
  extents_ = Rect(xMin * s.scaleFactor, yMin * s.scaleFactor, box.x * s.scaleFactor, box.y * s.scaleFactor);

  const auto& items = lay.items();
  const float k = s.scaleFactor;
  quads_.resize(items.size());
  characters_.resize(items.size());
  bool anyInk = false;
  float bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  float lineTop = top;
  for (int li = 0; li < static_cast<int>(pass.lines.size()); ++li) {
    const Line& line = pass.lines[li];
    const bool lineShown = li < shown;
    float x0 = column == 0 ? xMin : (column == 1 ? xMin + (box.x - line.width) * 0.5f : xMin + box.x - line.width);
    // Centres the span from ascent to descent in the line box, with descent counted as negative
    // below the baseline. With height 20, ascent 12 and descent -4, the baseline lies 14 below the
    // line's top.
    float baseline = lineTop - (line.height - (line.ascent - line.descent)) * 0.5f - line.ascent;
    if (lineShown) lines_.push_back({line.start, line.height * k, lineTop * k});
    for (int i = line.start; i < line.end; ++i) {
      const Item& it = items[i];
      CharacterQuad& q = quads_[i];
      q.code = it.code;
      q.byteIndex = it.byteIndex;
      q.line = li;
      q.face = it.glyph.face;
      q.bold = it.bold;
      q.fontSize = it.size * k;
      q.color = it.color ? *it.color : s.color;
      float pen = x0 + pass.penX[i];
      float advance = (it.tag || it.newline) ? 0.0f : it.glyph.advance * it.size;
      characters_[i] = {{pen * k, lineTop * k}, advance * k};
      // Without ink the quad stays a flat segment on the baseline, as wide as the advance.
      float l = pen, r = pen + advance, t = baseline, b = baseline;
      bool ink = !it.tag && !it.newline && !IsSpace(it.code) && it.glyph.maxX > it.glyph.minX;
      if (ink) {
        l = pen + it.glyph.minX * it.size;
        r = pen + it.glyph.maxX * it.size;
        t = baseline + it.glyph.maxY * it.size;
        b = baseline + it.glyph.minY * it.size;
      }
      q.origin = Vector2(pen * k, baseline * k);
      q.corners[0] = Vector3(l * k, t * k, 0);
      q.corners[1] = Vector3(r * k, t * k, 0);
      q.corners[2] = Vector3(r * k, b * k, 0);
      q.corners[3] = Vector3(l * k, b * k, 0);
      q.visible = ink && lineShown;
      // Counts every item on a shown line, tags and spaces included, not just the quads marked
      // visible.
      if (lineShown) ++visibleCount_;
      if (q.visible) {
        if (!anyInk) {
          bx0 = l;
          bx1 = r;
          by0 = b;
          by1 = t;
          anyInk = true;
        } else {
          bx0 = std::min(bx0, l);
          bx1 = std::max(bx1, r);
          by0 = std::min(by0, b);
          by1 = std::max(by1, t);
        }
      }
    }
    lineTop -= line.height;
  }
  if (anyInk) bounds_ = Rect::MinMax(bx0 * k, by0 * k, bx1 * k, by1 * k);
  return shown > 0 || items.empty();
}

// Line breaks in the text still split it here, and best fit plays no part.
float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& s) {
  Layouter lay(text, s);
  float size = static_cast<float>(std::max(1, s.fontSize));
  lay.SetBaseSize(size);
  return lay.Run(size, -1.0f).maxWidth * s.scaleFactor;
}

float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& s) {
  Layouter lay(text, s);
  float size = static_cast<float>(std::max(1, s.fontSize));
  lay.SetBaseSize(size);
  return lay.Run(size, WrapWidth(s)).totalHeight * s.scaleFactor;
}

}  // namespace engine
