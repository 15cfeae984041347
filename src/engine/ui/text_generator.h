#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/ui/font.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// Everything a layout depends on. Sizes are in canvas units; `scaleFactor` (the canvas's pixels per
// unit) only scales what the generator reports, so callers divide by it to get back to units.
struct TextGenerationSettings {
  std::shared_ptr<Font> font;
  Color color = Color::White();
  int fontSize = 14;
  float lineSpacing = 1.0f;
  // Room added after each character but a line's last, in ems of its size (a word set apart letter by letter).
  float characterSpacing = 0.0f;
  bool richText = true;
  float scaleFactor = 1.0f;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  Vector2 generationExtents;  // the box (width, height)
  Vector2 pivot{0.5f, 0.5f};  // where the box's origin lies within it
};

// One quad per character of the source, in string order (tags, spaces and line breaks included,
// the non-drawing ones with no area), corners 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
struct CharacterQuad {
  Vector3 corners[4];
  Vector2 origin;  // the pen on the baseline, where the glyph's own picture is anchored
  Color color = Color::White();
  char32_t code = 0;
  std::size_t byteIndex = 0;  // where the character starts in the UTF-8 source
  int line = 0;
  int face = 0;          // which face of the font's fallback chain draws it
  bool bold = false;     // drawn emboldened (the text's style or a <b> tag)
  float fontSize = 0;    // the size it is drawn at, in the generator's units
  bool visible = false;  // false for tags, white space, line breaks and truncated lines
  Vector2 Center() const { return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f}; }
};

struct UILineInfo {
  int startCharIdx = 0;
  float height = 0;
  float topY = 0;
};

// The pen position (left edge, line top) and advance of each character; a caret sits at cursorPos.
struct UICharInfo {
  Vector2 cursorPos;
  float charWidth = 0;
};

// Lays a string out. A generator holds the last layout it made; Populate again to relayout. Indices
// are code points of the source (the same as bytes for ASCII text).
class TextGenerator {
 public:
  // Lays the text out; false when nothing of it fits the box (a truncated text whose first line is
  // taller than the box), the layout is kept either way.
  bool Populate(std::string_view text, const TextGenerationSettings& settings);

  // Width of the widest line without wrapping and height of the text wrapped to the box's width, at
  // the text's own font size, in the generator's units.
  float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

  const std::vector<CharacterQuad>& quads() const { return quads_; }
  const std::vector<UILineInfo>& lines() const { return lines_; }
  const std::vector<UICharInfo>& characters() const { return characters_; }
  int characterCount() const { return static_cast<int>(quads_.size()); }
  int characterCountVisible() const { return visibleCount_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  // The font size the layout used: the best fit's choice, or the text's size, scaled.
  int fontSizeUsedForBestFit() const { return fontSizeUsed_; }
  Rect rectExtents() const { return extents_; }
  // Bounds of the visible characters (zero rect when none).
  Rect bounds() const { return bounds_; }

 private:
  std::vector<CharacterQuad> quads_;
  std::vector<UILineInfo> lines_;
  std::vector<UICharInfo> characters_;
  int visibleCount_ = 0;
  int fontSizeUsed_ = 0;
  Rect extents_;
  Rect bounds_;
};

}  // namespace engine
