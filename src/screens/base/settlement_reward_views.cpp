/*
 * Shows rewards on a settlement screen: a progress bar with a moving effect, a gift box with
 * coins, and a skin. ActionProgress animates the bar from one count to another by feeding
 * fractions to SetProgress, which also moves the effect. The opening calls return a time in place
 * of taking a callback.
 */
#include "screens/base/settlement_reward_views.h"

#include <string>

#include "core/game_utils.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/audio_manager.h"

void SettlementProgressView::SetProgress(int current, int total, bool forceShowEffect) {
  // A total of zero counts as no progress, which avoids dividing by zero.
  progress_ = total != 0 ? static_cast<float>(current) / static_cast<float>(total) : 0.0f;
  if (progressBarFg) progressBarFg->SetFillAmount(progress_);
  // An empty or full bar hides the effect unless forced; even then PlaceEffect applies its own
  // limits.
  if ((current != total && current != 0) || forceShowEffect) {
    PlaceEffect(progress_);
  } else if (progressBarEffectGo) {
    progressBarEffectGo->SetActive(false);
  }
  if (progressBarText) progressBarText->SetText(std::to_string(current) + "/" + std::to_string(total));
}

void SettlementProgressView::SetProgress(float value) {
  if (progressBarFg) progressBarFg->SetFillAmount(value);
  PlaceEffect(value);
}

void SettlementProgressView::PlaceEffect(float value) {
  engine::GameObject* effect = progressBarEffectGo.Get();
  if (!effect) return;
  auto* rt = effect->transformAs<engine::RectTransform>();
  auto* parent = rt ? dynamic_cast<engine::RectTransform*>(rt->parent()) : nullptr;
  // The offset is measured from the middle of the parent: at 0.75 on a bar 200 wide, (0.75 - 0.5)
  // * 200 puts the effect 50 to the right.
  if (rt && parent) rt->SetLocalPosition({(value - 0.5f) * parent->rect().width, 0, 0});
  effect->SetActive(value > MIN_EFFECT_SHOW_PROGRESS && value < MAX_EFFECT_SHOW_PROGRESS);
}

float SettlementProgressView::ActionProgress(int from, int to, int total, std::function<void()> onComplete) {
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound(ProgressSound());
  // Also stores from / total in progress_, which the tween reads as its starting value.
  SetProgress(from, total, true);
  action_.Kill(false);
  const float end = total != 0 ? static_cast<float>(to) / static_cast<float>(total) : 0.0f;
  engine::Ref<SettlementProgressView> self(this);
  action_ = engine::Tweens::Float(
                this, [self] { return self ? self->progress_ : 0.0f; },
                [self](float v) {
                  if (SettlementProgressView* view = self.Get()) view->SetProgress(v);
                },
                end, ACTION_DURATION)
                .SetEase(engine::Ease::OutSine)
                .OnComplete([self, to, total, onComplete = std::move(onComplete)] {
                  SettlementProgressView* view = self.Get();
                  if (!view) return;
                  view->action_ = {};
                  // Animated steps change only the bar and effect, so the text still shows the old
                  // count until this call writes the new one and stores the exact end value.
                  view->SetProgress(to, total, false);
                  if (onComplete) onComplete();
                });
  return ACTION_DURATION;
}

void SettlementProgressView::OnDestroy() {
  action_.Kill(false);
  ComponentBase::OnDestroy();
}

engine::Vector3 GiftBoxRewardView::GetCoinPosition() const {
  return coinTrans ? coinTrans->position() : transform()->position();
}

void GiftBoxRewardView::SetCoinNum(int num) {
  // The coin shows with its amount, never alone.
  if (coinTrans) coinTrans->gameObject()->SetActive(true);
  if (numText) numText->SetText(LocalizationManager::Instance()->Translate("TID_CODE_PLUS_NUM", num));
}

void GiftBoxRewardView::HideCoin() {
  if (coinTrans) coinTrans->gameObject()->SetActive(false);
}

// Reports a fixed 1.0 whatever PlayAnim returns, unlike PlaySkinOpenAnim, which passes that result
// on.
float GiftBoxRewardView::PlayBoxOpenAnim() {
  GameUtils::PlayAnim(boxGo.Get(), BOX_CLIP);
  return 1.0f;
}

void SkinRewardView::SetThumb(std::shared_ptr<engine::Sprite> sprite) {
  if (skinImage) skinImage->SetSprite(std::move(sprite));
}

float SkinRewardView::PlaySkinOpenAnim() { return GameUtils::PlayAnim(skinGo.Get(), SKIN_CLIP); }
