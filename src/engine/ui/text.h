#pragma once

#include <memory>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_generator.h"

namespace engine {

// A UI label laid out by SDL2_ttf in every run, headless too, so a test measures what a player
// sees. The layout is made when read (quads, preferred sizes, the best-fit size) for the current
// rectangle and cached until the text, a setting or the rectangle changes.
//
// Units: quads(), preferredWidth/Height and fontSizeUsedForBestFit() are in the text's local units;
// cachedTextGenerator() reports in pixels (local units times the canvas scale factor), like a text
// generator made with GetGenerationSettings.
class Text : public Graphic {
 public:
  std::unique_ptr<Component> Clone() const override;
  const std::string& text() const { return text_; }
  virtual void SetText(std::string value);
  std::shared_ptr<Font> font() const;
  void SetFont(std::shared_ptr<Font> font);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle s);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s);
  // Extra room between characters, in ems.
  float characterSpacing() const { return characterSpacing_; }
  void SetCharacterSpacing(float ems);
  bool supportRichText() const { return richText_; }
  void SetSupportRichText(bool v);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);
  HorizontalWrapMode horizontalOverflow() const { return hOverflow_; }
  void SetHorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow() const { return vOverflow_; }
  void SetVerticalOverflow(VerticalWrapMode m);
  bool resizeTextForBestFit() const { return bestFit_; }
  void SetResizeTextForBestFit(bool v);
  int resizeTextMinSize() const { return minSize_; }
  void SetResizeTextMinSize(int s);
  int resizeTextMaxSize() const { return maxSize_; }
  void SetResizeTextMaxSize(int s);

  // An outline of `width` local units drawn around every glyph under it (white text on a light
  // surface stays readable), and a drop shadow `offset` local units away under both. A clear
  // colour or a width of 0 draws none. Drawing only: the layout does not change.
  struct Outline {
    Color color = Color(0, 0, 0, 0);
    float width = 0.0f;
  };
  struct Shadow {
    Color color = Color(0, 0, 0, 0);
    Vector2 offset;
  };
  const Outline& outline() const { return outline_; }
  void SetOutline(Color color, float width);
  bool hasOutline() const { return outline_.color.a > 0.0f && outline_.width > 0.0f; }
  const Shadow& shadow() const { return shadow_; }
  void SetShadow(Color color, Vector2 offset);
  bool hasShadow() const { return shadow_.color.a > 0.0f && (shadow_.offset.x != 0.0f || shadow_.offset.y != 0.0f); }

  // Pixels per local unit: the canvas's scale factor (1 outside a canvas).
  float pixelsPerUnit() const;
  TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
  // The layout for the current rectangle, in pixels.
  const TextGenerator& cachedTextGenerator() const;

  // One quad per character of text() in string order, in local units.
  std::vector<CharacterQuad> characterQuads() const;
  int fontSizeUsedForBestFit() const;
  float preferredWidth() const override;
  float preferredHeight() const override;

 protected:
  void OnPopulateMesh(std::vector<UIVertex>& out) const override;
  void Changed();

 private:
  std::string text_;
  std::shared_ptr<Font> font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  float lineSpacing_ = 1.0f;
  float characterSpacing_ = 0.0f;
  bool richText_ = true;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode hOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode vOverflow_ = VerticalWrapMode::Truncate;
  bool bestFit_ = false;
  int minSize_ = 10;
  int maxSize_ = 40;
  Outline outline_;
  Shadow shadow_;

  mutable TextGenerator generator_;
  mutable bool generatorValid_ = false;
  mutable Vector2 generatorExtents_;
  mutable Vector2 generatorPivot_;
  mutable float generatorScale_ = 0;
  mutable Color generatorColor_;
  mutable bool preferredValid_ = false;
  mutable float preferredWidth_ = 0;
  mutable float preferredHeight_ = 0;
  mutable float preferredForWidth_ = -1;
};

}  // namespace engine
