#pragma once

#include "core/component_base.h"
#include "data/letter_block.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

// A letter block on the Stack desk (pool kind StackLetterSelectView, under the sub-type it was
// fetched with). It shows what the screen tells it: released, selected, hinted, its clips, its fall
// and gravity moves. Recycle puts back everything it changes while in use.
class StackLetterSelectView : public ComponentBase {
 public:
  static constexpr float MoveTweenEpsilon = 0.1f;
  static constexpr float FALL_DURATION = 0.5f;
  static constexpr float GRAVITY_LEG_DURATION = 0.35f;
  static constexpr const char* SELECTED_ANIM = "anim_StackLetterSelect_selected";
  static constexpr const char* DUP_EXTRA_ANIM = "anim_StackLetterSelect_dup_extra";
  static constexpr const char* WRONG_V_ANIM = "anim_StackLetterSelect_wrong_v";
  static constexpr const char* WRONG_H_ANIM = "anim_StackLetterSelect_wrong_h";
  static constexpr const char* HINT_ANIM = "Ani-Hint1-SLSV";
  static constexpr const char* FALL_SOUND = "e_crush_word_down";
  // Bound by the template for the faces' colours; the faces carry their own art.
  static constexpr engine::Color unSelectColor{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr engine::Color selectedColor{130.0f / 255.0f, 41.0f / 255.0f, 36.0f / 255.0f, 1.0f};

  // A pooled block under `parent` at `localPosition`, scale 1; none when the kind is not registered.
  static StackLetterSelectView* Create(int subType, engine::RectTransform* parent, engine::Vector3 localPosition);

  void SetModel(LetterBlockPtr block);
  const LetterBlockPtr& GetModel() const { return letterBlock; }
  void SetThemeColor(engine::Color color, int squareColorIndex) {}

  // Unless hinted: the released face. The hint effect shows exactly when hinted, so a hinted block
  // keeps its look when a line over it is dropped.
  void BeReleased();
  void BeSelected();
  void BeHinted();
  // Only the mark: the look changes at the next BeReleased.
  void CancelHint();
  void DoDupExtraAnim();
  void DoWringAnim(bool vertical);
  // The block has left the desk.
  void BeSpelled();
  void ResetTransform();

  // Drops in from `height` above its place over 0.5 s (OutQuad) after `delay`; returns the seconds
  // until it lands.
  float FallDown(float height, float delay);
  // Falls to `to`.y, then slides to `to`.x (0.35 s each, OutQuad); a block that only slides waits
  // 0.35 s first. Returns 0.35 or 0.7.
  float MoveToByGravity(engine::Vector3 to);
  void ClearTweens();
  void Recycle();

  bool IsHinted() const { return isHinted; }
  bool IsMoving() const { return moveTween.IsActive(); }
  int SubType() const { return subType; }

  // ---- view, wired by the template ----
  engine::Ref<engine::GameObject> releasedGo;
  engine::Ref<engine::GameObject> selectedGo;
  engine::Ref<engine::GameObject> hintEffectGo;
  engine::Ref<engine::Text> releasedLetterText;
  engine::Ref<engine::Text> selectedLetterText;
  engine::Ref<engine::Transform> letterRoot;
  engine::Ref<engine::Image> releaseImg;
  engine::Ref<engine::Image> selectedImg;

 private:
  int subType = 0;
  LetterBlockPtr letterBlock;
  engine::Tween moveTween;
  bool isHinted = false;
};
