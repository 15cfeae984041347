/*
 * Plays two reward effects: a badge that shows combo points and sends its flower into the combo
 * layer, and a pooled star that flies to a target and bursts. The badge is a fresh copy of a
 * template, driven by a chain of delays through opening, flight and closing, then destroyed. The
 * star goes from Create through FlyToAndExplode and Explode to Recycle, which returns it to the
 * pool. Callbacks hold Refs, since their objects may be destroyed while they wait.
 */
#include "modes/wordlink/combo_reward_display.h"

#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "core/string_format.h"
#include "engine/animation/animation.h"
#include "engine/particles/particle_system.h"
#include "engine/tween/tweens.h"
#include "runtime/reusable_game_object_manager.h"
#include "ui/combo_layer.h"

// ---- ComboReward ----

float ComboReward::Show(int points) {
  if (pointsText) pointsText->SetText(StringFormatArgs("{0}", points));
  if (iconTrans) GameUtils::PlayDefaultAnim(iconTrans->gameObject());
  return PlayAnim(OPEN_CLIP);
}

float ComboReward::Hide() { return PlayAnim(CLOSE_CLIP); }

void ComboReward::HideFlower() {
  if (comboGo) comboGo->SetActive(false);
}

float ComboReward::PlayAnim(const std::string& name) {
  auto* player = gameObject()->GetComponent<engine::Animation>();
  // A missing player or clip gives a length of 0, so a badge without animations still passes
  // through every step, just without waiting.
  if (!player || !player->GetState(name)) return 0.0f;
  return GameUtils::PlayAnim(gameObject(), name);
}

// ---- ComboRewardDisplay ----

void ComboRewardDisplay::PlayRewardPointsAnim(int points, int totalPoints) {
  if (!rewardTemp) return;
  engine::Transform* parent = rewardParent ? static_cast<engine::Transform*>(rewardParent.Get()) : transform();
  engine::GameObject* go = GameUtils::InstantiateChild(parent, *rewardTemp);
  if (!go) return;
  go->SetActive(true);
  ComboReward* reward = go->GetComponent<ComboReward>();
  if (!reward) {
    // A copy without the component could never be closed by the chain below, so it is destroyed at
    // once.
    engine::Destroy(go);
    return;
  }
  const float opening = reward->Show(points);
  ComboLayer::PullOut(false, false);
  engine::Ref<ComboReward> badge(reward);
  engine::Ref<ComboRewardDisplay> self(this);
  // The badge closes and goes once its flower has landed, or at once when there is no combo layer
  // to fly it into (its flight would never call back and the badges would pile up).
  auto close = [self, badge] {
    ComboRewardDisplay* display = self.Get();
    ComboReward* closing = badge.Get();
    if (!display || !closing) return;
    const float closeSeconds = closing->Hide();
    MonoBehaviourExt::Delay(display, closeSeconds, [badge] {
      // The badge goes only after its closing clip has run. PushIn then answers the PullOut made
      // when the badge appeared, even if the badge is already gone.
      if (ComboReward* done = badge.Get()) engine::Destroy(done->gameObject());
      ComboLayer::PushIn(false, false);
    });
  };
  MonoBehaviourExt::Delay(this, opening, [badge, totalPoints, close] {
    ComboReward* r = badge.Get();
    if (!r) return;
    // The badge's own flower is hidden just before the layer's flight starts from the same spot,
    // so two are not seen at once.
    r->HideFlower();
    if (!ComboLayer::Instance()) {
      close();
      return;
    }
    const engine::Vector3 from = r->iconTrans ? r->iconTrans->position() : r->transform()->position();
    // The layer is given the total, not the points gained, and the callback's own argument is
    // ignored.
    ComboLayer::PlayFlyComboAnim(
        from, 1.0f, [totalPoints](int) { ComboLayer::SetComboNum(totalPoints); }, close, 1);
  });
}

// ---- StarView ----

StarView* StarView::Create(engine::RectTransform* parent) {
  engine::GameObject* go = ReusableGameObjectManager::Instance()->Fetch(ReusableGameObjectType::StarView, 0);
  if (!go) return nullptr;
  auto* star = go->GetComponent<StarView>();
  if (!star) return nullptr;
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition({0, 0, 0});
  // A pooled star may still carry the look of its last use, so both effects are switched off and
  // the colour is set back to white.
  if (star->flyPsGo) star->flyPsGo->gameObject()->SetActive(false);
  if (star->explodePsGo) star->explodePsGo->gameObject()->SetActive(false);
  if (star->image) star->image->SetColor(engine::Color::White());
  return star;
}

float StarView::FlyToAndExplode(engine::RectTransform* flyRoot, engine::Vector3 to, float delay, float duration,
                                std::function<void()> onComplete) {
  GameUtils::SafeKillTween(flight, false);
  engine::Transform* t = transform();
  // The star keeps its world position while changing parent, so it does not jump. The target is
  // then converted into the same parent's space, as the moves below are local.
  if (flyRoot) t->SetParent(flyRoot, true);
  if (flyPsGo) flyPsGo->gameObject()->SetActive(false);
  if (explodePsGo) explodePsGo->gameObject()->SetActive(false);
  const engine::Vector3 local = flyRoot ? flyRoot->InverseTransformPoint(to) : to;
  engine::Ref<StarView> self(this);
  engine::Sequence s = engine::Tweens::CreateSequence(gameObject());
  engine::Tween x = engine::Tweens::LocalMoveX(t, local.x, duration).SetEase(engine::Ease::Linear);
  // The trail is switched on when the move starts, not when the method is called, so a delayed
  // star waits without one.
  x.OnStart([self] {
    StarView* star = self.Get();
    if (!star) return;
    if (star->image) star->image->SetColor(engine::Color::White());
    if (star->flyPsGo) star->flyPsGo->gameObject()->SetActive(true);
    if (star->explodePsGo) star->explodePsGo->gameObject()->SetActive(false);
  });
  s.Append(x);
  s.Join(engine::Tweens::LocalMoveY(t, local.y, duration).SetEase(engine::Ease::OutSine));
  if (delay > 0) s.PrependInterval(delay);
  s.OnComplete([self, done = std::move(onComplete)] {
    if (StarView* star = self.Get()) {
      star->flight = engine::Sequence();
      star->Explode();
    }
    if (done) done();
  });
  flight = s;
  // This is the time until landing: a delay of 0.2 and a duration of 0.5 give 0.7. The burst and
  // the RECYCLE_SECONDS wait come after it.
  return delay + duration;
}

void StarView::Explode() {
  if (flyPsGo) flyPsGo->Stop();
  GameUtils::PlayDefaultAnim(gameObject());
  if (explodePsGo) {
    explodePsGo->gameObject()->SetActive(true);
    explodePsGo->Play();
  }
  engine::Ref<StarView> self(this);
  recycleWait = MonoBehaviourExt::Delay(this, RECYCLE_SECONDS, [self] {
    if (StarView* star = self.Get()) star->Recycle();
  });
}

void StarView::Recycle() {
  GameUtils::SafeKillTween(flight, false);
  // Without this, a star recycled early would leave its timer running, which could recycle the
  // object again after the pool had handed it out.
  MonoBehaviourExt::SafeKillCoroutine(this, recycleWait);
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::StarView, gameObject());
}
