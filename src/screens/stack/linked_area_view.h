#pragma once

#include <string>
#include <vector>

#include "core/component_base.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

// The panel above a board that shows the letters linked so far: it fades in while a word is being
// linked, pulses on a right word, shakes and fades out on a wrong one, and tells the screen where
// each shown letter sits so letters can fly from there. Two variants: one pooled block per letter
// (LinkedAreaWithPrefab) or one text label (LinkedAreaWithText); the screen's template picks one.
//
// All fading acts on the panel's CanvasGroup. At most one pulse or shake and one fade run at a time;
// both are stopped without completing when the panel goes.
class LinkedAreaView : public ComponentBase {
 public:
  static constexpr float SHOW_DURATION = 0.2f;
  static constexpr float HIDE_DURATION = 0.5f;
  // Beyond the letters, for both round ends of the board together: each keeps its curve (the
  // pill's radius) clear of them.
  static constexpr float BOARD_PADDING = 80.0f;

  // Alpha 0; the object stays as active as the template left it. The colour has no effect.
  void Init(engine::Color themeColor);
  // Shows exactly these letters, in order.
  virtual void SetChars(const std::vector<char16_t>& chars) {}
  // World positions of the shown letters, in order (the base shows none).
  virtual std::vector<engine::Vector3> GetLetterPositions() { return {}; }

  // Fades in from the alpha reached (a second Show does not restart it).
  void Show();
  // Fades out over 0.5 s, then deactivates the panel.
  void Hide();
  void DoSpelledAnim();
  // Shakes sideways and hides at once, so the fade-out runs alongside.
  void DoErrorAnim();
  void DoDuplicateSpelledAnim() {}
  void DoLengthErrorAnim() {}
  void DoExtraAnim() {}
  void DoDuplicateExtraAnim() {}

  bool IsShowing() const { return isShowing; }
  float Alpha() const;

  // ---- view, wired by the template ----
  engine::Ref<engine::RectTransform> linkedAreaBoard;
  engine::Ref<engine::RectTransform> content;
  engine::Ref<engine::Image> bgImage;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Color themeColor;

 protected:
  void OnDestroy() override;
  void SetBoardWidth(float width);

  bool isShowing = false;
  engine::Tween animTween;
  engine::Tween fadeTween;
};

// One letter block of the block variant (pool kind LinkedAreaLetterView, sub-type themeId).
class LinkedAreaLetterView : public ComponentBase {
 public:
  static LinkedAreaLetterView* Create(engine::RectTransform* parent, int themeId);
  void Recycle();
  // Writes the letter (upper case) on the block's face.
  void SetLetter(char16_t ch);

  engine::Ref<engine::Image> letterBlock;
  engine::Ref<engine::Image> letterValue;
  // The letter on the face: the block's letter is drawn as text over its face image.
  engine::Ref<engine::Text> letterText;
  int themeId = 0;
};

// The block variant: one pooled block per letter, centred on `content`.
class LinkedAreaWithPrefab : public LinkedAreaView {
 public:
  void SetChars(const std::vector<char16_t>& chars) override;
  std::vector<engine::Vector3> GetLetterPositions() override;

  const std::vector<engine::Ref<LinkedAreaLetterView>>& LetterViews() const { return letterViews; }

 protected:
  void OnDestroy() override;

 private:
  // Children of `content` while held; the panel returns them to the pool.
  std::vector<engine::Ref<LinkedAreaLetterView>> letterViews;
};

// The text variant: the letters in one label, upper-cased; the positions follow the glyphs.
class LinkedAreaWithText : public LinkedAreaView {
 public:
  void SetChars(const std::vector<char16_t>& chars) override;
  std::vector<engine::Vector3> GetLetterPositions() override;
  // The x offset of each glyph's centre in the label's local units.
  std::vector<float> GetLetterOffsetX() const;

  engine::Ref<engine::Text> linkedText;
};
