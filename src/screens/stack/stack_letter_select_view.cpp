/*
 * Shows one letter block on the desk and plays its clips, falls and gravity moves. SetModel gives
 * it a block, and the state calls then switch between a released and a selected face, with the
 * hinted mark holding off a release. Falls and gravity moves share one tween handle, so starting
 * either drops the one before, and IsMoving reads that handle.
 */
#include "screens/stack/stack_letter_select_view.h"

#include <cmath>

#include "core/game_utils.h"
#include "engine/tween/tweens.h"
#include "runtime/audio_manager.h"
#include "runtime/reusable_game_object_manager.h"

StackLetterSelectView* StackLetterSelectView::Create(int subType, engine::RectTransform* parent,
                                                     engine::Vector3 localPosition) {
  engine::GameObject* go =
      ReusableGameObjectManager::Instance()->Fetch(ReusableGameObjectType::StackLetterSelectView, subType);
  if (!go) return nullptr;
  auto* view = go->GetComponent<StackLetterSelectView>();
  if (!view) return nullptr;
  engine::Transform* t = go->transform();
  t->SetParent(parent, false);
  t->SetLocalPosition(localPosition);
  t->SetLocalScale(engine::Vector3::One());
  view->subType = subType;
  return view;
}

void StackLetterSelectView::SetModel(LetterBlockPtr block) {
  letterBlock = std::move(block);
  // A null block is allowed and leaves both faces without a letter.
  const std::string letter = letterBlock ? letterBlock->ToString() : std::string();
  if (releasedLetterText) releasedLetterText->SetText(letter);
  if (selectedLetterText) selectedLetterText->SetText(letter);
}

void StackLetterSelectView::BeReleased() {
  if (!isHinted) {
    if (releasedGo) releasedGo->SetActive(true);
    if (selectedGo) selectedGo->SetActive(false);
  }
  // This runs for hinted and unhinted blocks alike, so the first release after CancelHint also
  // takes the effect down.
  if (hintEffectGo) hintEffectGo->SetActive(isHinted);
}

void StackLetterSelectView::BeSelected() {
  if (releasedGo) releasedGo->SetActive(false);
  if (selectedGo) selectedGo->SetActive(true);
  // The letter goes back to scale 1 and no rotation first, so the clip doesn't start from a pose
  // left by an interrupted one.
  ResetTransform();
  GameUtils::PlayAnim(gameObject(), SELECTED_ANIM);
}

void StackLetterSelectView::BeHinted() {
  isHinted = true;
  if (releasedGo) releasedGo->SetActive(false);
  if (selectedGo) selectedGo->SetActive(true);
  if (hintEffectGo) {
    hintEffectGo->SetActive(true);
    GameUtils::PlayAnim(hintEffectGo.Get(), HINT_ANIM);
  }
}

void StackLetterSelectView::CancelHint() { isHinted = false; }

void StackLetterSelectView::DoDupExtraAnim() {
  ResetTransform();
  GameUtils::PlayAnim(gameObject(), DUP_EXTRA_ANIM);
}

void StackLetterSelectView::DoWringAnim(bool vertical) {
  ResetTransform();
  GameUtils::PlayAnim(gameObject(), vertical ? WRONG_V_ANIM : WRONG_H_ANIM);
}

// The view is only switched off and still holds its block; Recycle switches it on again for the
// next use.
void StackLetterSelectView::BeSpelled() { gameObject()->SetActive(false); }

void StackLetterSelectView::ResetTransform() {
  if (engine::Transform* root = letterRoot.Get()) {
    root->SetLocalScale(engine::Vector3::One());
    root->SetLocalRotationZ(0.0f);
  }
}

float StackLetterSelectView::FallDown(float height, float delay) {
  ClearTweens();
  engine::Transform* t = transform();
  // The current position is taken as the landing place, so call this only while the block rests
  // there. With y 100, height 1920 and delay 0.2 it starts at 2020, lands at 100 and returns 0.7.
  const engine::Vector3 end = t->localPosition();
  t->SetLocalPosition({end.x, end.y + height, end.z});
  engine::Tween fall = engine::Tweens::LocalMove(t, end, FALL_DURATION).SetEase(engine::Ease::OutQuad);
  if (delay > 0) fall.SetDelay(delay);
  engine::Ref<StackLetterSelectView> self(this);
  fall.OnComplete([self] {
    StackLetterSelectView* view = self.Get();
    if (!view) return;
    view->moveTween = engine::Tween();
    if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound(FALL_SOUND, 1.0f);
  });
  moveTween = fall;
  return FALL_DURATION + delay;
}

float StackLetterSelectView::MoveToByGravity(engine::Vector3 to) {
  ClearTweens();
  engine::Transform* t = transform();
  const engine::Vector3 from = t->localPosition();
  engine::Sequence move = engine::Tweens::CreateSequence(gameObject());
  // Differences up to 0.1 count as no move. A block that stays in its row waits out this leg, so
  // its slide starts together with those of blocks that had to drop first.
  if (std::abs(from.y - to.y) > MoveTweenEpsilon) {
    move.Append(engine::Tweens::LocalMoveY(t, to.y, GRAVITY_LEG_DURATION).SetEase(engine::Ease::OutQuad));
  } else {
    move.AppendInterval(GRAVITY_LEG_DURATION);
  }
  // The vertical leg is counted even when it is only a wait: a pure drop returns 0.35, a slide
  // with or without a drop returns 0.7, and a block already in place returns 0.35.
  float seconds = GRAVITY_LEG_DURATION;
  if (std::abs(from.x - to.x) > MoveTweenEpsilon) {
    move.Append(engine::Tweens::LocalMoveX(t, to.x, GRAVITY_LEG_DURATION).SetEase(engine::Ease::OutQuad));
    seconds += GRAVITY_LEG_DURATION;
  }
  engine::Ref<StackLetterSelectView> self(this);
  move.OnComplete([self] {
    if (StackLetterSelectView* view = self.Get()) view->moveTween = engine::Tween();
  });
  moveTween = move;
  return seconds;
}

void StackLetterSelectView::ClearTweens() { GameUtils::SafeKillTween(moveTween, false); }

void StackLetterSelectView::Recycle() {
  isHinted = false;
  gameObject()->SetActive(true);
  if (hintEffectGo) hintEffectGo->SetActive(false);
  // The faces too, so the next screen's block starts released whatever this one showed last.
  if (releasedGo) releasedGo->SetActive(true);
  if (selectedGo) selectedGo->SetActive(false);
  // A tween left running would go on moving the view after the pool has handed it out again.
  ClearTweens();
  ResetTransform();
  letterBlock.reset();
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::StackLetterSelectView, gameObject(), subType);
}
