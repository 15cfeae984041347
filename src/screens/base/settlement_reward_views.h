#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/component_base.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween/tween.h"

namespace engine {
class GameObject;
class Image;
class Sprite;
class Text;
class Transform;
}  // namespace engine

// The level-clear screen's progress bar toward a reward: a fill, a glint riding on the fill's end
// and the count as "{0}/{1}". The section gift box and the background skin are its two forms.
//
// Lifetime: the running fill animation is bound to this view and stopped, uncompleted, with it.
class SettlementProgressView : public ComponentBase {
 public:
  static constexpr float MIN_EFFECT_SHOW_PROGRESS = 0.05f;
  static constexpr float MAX_EFFECT_SHOW_PROGRESS = 0.95f;
  static constexpr float ACTION_DURATION = 0.5f;

  void SetProgress(int current, int total, bool forceShowEffect);
  void SetProgress(float value);
  // Animates the fill from the shown count to `to`; returns the time to wait (0.5).
  float ActionProgress(int from, int to, int total, std::function<void()> onComplete = nullptr);
  float progress() const { return progress_; }

  // ---- view, wired by the template ----
  engine::Ref<engine::GameObject> progressBarEffectGo;
  engine::Ref<engine::Image> progressBarFg;
  engine::Ref<engine::Text> progressBarText;

 protected:
  virtual const char* ProgressSound() const = 0;
  void OnDestroy() override;

 private:
  void PlaceEffect(float value);

  float progress_ = 0.0f;
  engine::Tween action_;
};

// The section gift box: fills with the section's cleared levels and opens when it is complete.
class GiftBoxRewardView : public SettlementProgressView {
 public:
  static constexpr const char* BOX_CLIP = "Ani-Main-GiftBox";

  engine::Vector3 GetCoinPosition() const;
  void SetCoinNum(int num);
  void HideCoin();
  // Plays the box's opening; the wait is 1 s whatever the clip's length.
  float PlayBoxOpenAnim();

  engine::Ref<engine::GameObject> boxGo;
  engine::Ref<engine::Transform> coinTrans;
  engine::Ref<engine::Text> numText;

 protected:
  const char* ProgressSound() const override { return "e_gift_progress"; }
};

// The background skin earned by cleared levels.
class SkinRewardView : public SettlementProgressView {
 public:
  static constexpr const char* SKIN_CLIP = "Ani-Main-SkinIcon";

  void SetThumb(std::shared_ptr<engine::Sprite> sprite);
  // Plays the skin icon's opening; returns the clip's length.
  float PlaySkinOpenAnim();

  engine::Ref<engine::GameObject> skinGo;
  engine::Ref<engine::Image> skinImage;

 protected:
  const char* ProgressSound() const override { return "e_bg_progress"; }
};
