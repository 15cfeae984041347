// The flights of the prompt layer: coins, energy, letter coins and hints.
#include <cmath>
#include <memory>
#include <numbers>

#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/audio_manager.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/reusable_game_object_type.h"
#include "ui/common_prompt_layer.h"
#include "ui/game_money_view.h"
#include "ui/hint_fly_view.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Tweens;
using engine::Vector3;

namespace {

void PlaySound(const char* sound) {
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound(sound, 1.0f);
}

// Calling an empty std::function throws, and callers may pass no callback.
void Call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

// ---- space and objects ---------------------------------------------------------------------------

Vector3 CommonPromptLayer::ToLayer(Vector3 world) const { return transform()->InverseTransformPoint(world); }

// The icon is preferred over the view's own position. With no money view the result is the layer's
// origin, so a coin still has somewhere to land.
Vector3 CommonPromptLayer::GetCoinToPosition() const {
  GameMoneyView* view = GameMoneyView::Current();
  if (!view) return {};
  const Vector3 world = view->iconTrans ? view->iconTrans->position() : view->transform()->position();
  return ToLayer(world);
}

// Null means no object could be had, and each caller must then run its landing callback itself.
// Flights work in layer space but write local positions, so `effect` has to share the layer's
// origin and scale for the two to agree.
GameObject* CommonPromptLayer::TakeFlyer(ReusableGameObjectType type) {
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  GameObject* flyer = pool ? pool->Fetch(type) : nullptr;
  if (!flyer) return nullptr;
  flyer->transform()->SetParent(effect ? effect.Get() : transform(), false);
  flyer->SetActive(true);
  return flyer;
}

// The type must be the one the flyer was fetched with. A flyer destroyed in mid-flight is skipped,
// and one that outlives the pool is destroyed, without creating a new pool just to take it back.
void CommonPromptLayer::ReturnFlyer(ReusableGameObjectType type, const Ref<GameObject>& flyer) {
  GameObject* object = flyer.Get();
  if (!object) return;
  if (ReusableGameObjectManager* pool = ReusableGameObjectManager::InstanceIfExists()) {
    pool->Recycle(type, object);
  } else {
    engine::Destroy(object);
  }
}

// ---- motion primitives ---------------------------------------------------------------------------

void CommonPromptLayer::FlyAndScaleObject(Transform* trans, float fromScale, float maxScale, float toScale,
                                          Vector3 from, Vector3 to, float delay, float duration,
                                          std::function<void()> onComplete) {
  // The start pose is set at once, so the object already shows at `from` while the delay runs.
  trans->SetLocalPosition(from);
  trans->SetLocalScale({fromScale, fromScale, fromScale});
  const float start = delay > 0 ? delay : 0.0f;
  engine::Sequence seq = Tweens::CreateSequence(trans->gameObject());
  // Linear x against eased y bends the path into an arc. The scale peaks halfway: with delay 0.2
  // and duration 1 it grows from 0.2 to 0.7 s and settles from 0.7 to 1.2 s.
  seq.Insert(start, Tweens::LocalMoveX(trans, to.x, duration).SetEase(engine::Ease::Linear))
      .Insert(start, Tweens::LocalMoveY(trans, to.y, duration).SetEase(engine::Ease::OutSine))
      .Insert(start, Tweens::Scale(trans, maxScale, duration * 0.5f).SetEase(engine::Ease::OutSine))
      .Insert(start + duration * 0.5f, Tweens::Scale(trans, toScale, duration * 0.5f).SetEase(engine::Ease::InSine));
  seq.OnComplete([onComplete = std::move(onComplete)] { Call(onComplete); });
}

// The middle is shifted at random by up to 20 units on each axis, so flights between the same
// points differ. Leaving that shift out, (0,0) to (200,0) has n = (0,-1) and gives (0,0),
// (50,-15), (100,0), (150,10), (200,0): a wider bend first, then a smaller one on the other side.
std::vector<Vector3> CommonPromptLayer::GenSPath(Vector3 from, Vector3 to) {
  Vector3 mid = (from + to) / 2;
  mid.x += static_cast<float>(engine::Random::Range(-20, 20));
  mid.y += static_cast<float>(engine::Random::Range(-20, 20));
  const Vector3 d = to - from;
  const float length = d.Magnitude();
  // Start and end on one point: no direction to bend away from.
  const Vector3 n = length > 0 ? Rotate90(d / length) : Vector3{};
  return {from, (from + mid) / 2 + n * (length * 0.075f), mid, (mid + to) / 2 - n * (length * 0.05f), to};
}

void CommonPromptLayer::FlyObjectBySPath(Transform* trans, Vector3 from, Vector3 to, float duration,
                                         std::function<void()> onComplete) {
  trans->SetLocalPosition(from);
  Tweens::LocalPath(trans, GenSPath(from, to), duration, 10).OnComplete([onComplete = std::move(onComplete)] {
    Call(onComplete);
  });
}

// Pops the object out of the centre to a random spot, lets it wait there, then flies it to the
// target. Returns the seconds until it lands.
float CommonPromptLayer::MoveAroundWaitAndFly(Transform* trans, Vector3 center, float range, Vector3 to, float delay,
                                              float flyTime, std::function<void()> onComplete) {
  trans->SetLocalPosition(center);
  trans->SetLocalScale({0, 0, 0});
  const float x = engine::Random::Range(-range, range);
  const float y = engine::Random::Range(-0.75f * range, 0.75f * range);
  const float angle = -60.0f * std::numbers::pi_v<float> / 180.0f;
  // The spot lies in a box of range by 0.75 range, turned by -60 degrees: an offset of (100,0)
  // becomes about (50,-87).
  const Vector3 target =
      center + Vector3{x * std::cos(angle) - y * std::sin(angle), x * std::sin(angle) + y * std::cos(angle), 0};
  // 0.3 s of scatter, the delay, then 0.3 s of rest. The delay lengthens only the wait, so objects
  // started together burst together and leave one by one; delay 0.1 and flyTime 0.5 land at 1.2 s.
  const float flyAt = 0.3f + delay + 0.3f;
  engine::Sequence seq = Tweens::CreateSequence(trans->gameObject());
  seq.Insert(0, Tweens::LocalMove(trans, target, 0.3f).SetEase(engine::Ease::OutBack))
      .Insert(0, Tweens::Scale(trans, 1.0f, 0.3f).SetEase(engine::Ease::OutBack))
      .Insert(flyAt, Tweens::LocalMoveX(trans, to.x, flyTime).SetEase(engine::Ease::Linear))
      .Insert(flyAt, Tweens::LocalMoveY(trans, to.y, flyTime).SetEase(engine::Ease::OutSine))
      .Insert(flyAt, Tweens::Scale(trans, 0.75f, flyTime));
  seq.OnComplete([onComplete = std::move(onComplete)] { Call(onComplete); });
  return flyAt + flyTime;
}

// The rise takes 35% of the duration and the fall the rest: delay 0.3 and duration 1 put the top
// at 0.65 s and the landing at 1.3 s. The top is 100 above `from`, whatever the height of `to`.
void CommonPromptLayer::JumpFlyObject(Transform* trans, Vector3 from, Vector3 to, float delay, float duration,
                                      std::function<void()> onComplete) {
  trans->SetLocalPosition(from);
  const float start = delay > 0 ? delay : 0.0f;
  engine::Sequence seq = Tweens::CreateSequence(trans->gameObject());
  seq.Insert(start, Tweens::LocalMoveX(trans, to.x, duration).SetEase(engine::Ease::Linear))
      .Insert(start, Tweens::LocalMoveY(trans, from.y + 100, duration * 0.35f).SetEase(engine::Ease::OutSine))
      .Insert(start + duration * 0.35f,
              Tweens::LocalMoveY(trans, to.y, duration * 0.65f).SetEase(engine::Ease::InSine));
  seq.OnComplete([onComplete = std::move(onComplete)] { Call(onComplete); });
}

// ---- the coin-amount tip -------------------------------------------------------------------------

void CommonPromptLayer::ShowTipCoinGo() {
  // A close still waiting from an earlier flight would otherwise shut the tip just opened.
  tipClose.Cancel();
  if (tipCoinNumGo) GameUtils::PlayAnim(tipCoinNumGo.Get(), "anim_TipCoinNum_open");
}

// The half second leaves the amount readable after the last coin. The handle is kept so that
// ShowTipCoinGo can call the close off.
void CommonPromptLayer::HideTipCoinGo() {
  Ref<CommonPromptLayer> self = this;
  tipClose = MonoBehaviourExt::Delay(this, 0.5, [self] {
    if (self && self->tipCoinNumGo) GameUtils::PlayAnim(self->tipCoinNumGo.Get(), "anim_TipCoinNum_close");
  });
}

// ---- flights -------------------------------------------------------------------------------------

engine::Task CommonPromptLayer::PlayFlyCoinAnim(int num, Vector3 from, Vector3 to, float flyTime,
                                                std::function<void(int)> onFlyEnd, std::function<void()> onComplete,
                                                int repeat, bool explode) {
  // Both ends are converted once, before the first wait, so coins launched later use the same
  // points even if the layer moves.
  from = ToLayer(from);
  to = ToLayer(to);
  // A count of 0 or less flies the coins without the amount tip.
  const bool tip = num > 0;
  if (tip && coinNumText) {
    LocalizationManager* l10n = LocalizationManager::Instance();
    coinNumText->SetText(l10n ? l10n->TranslateFormat("TID_CODE_PLUS_NUM", {num}) : std::to_string(num));
  }
  // Nothing to fly still ends the flight, so the caller is never left waiting.
  if (repeat <= 0) {
    Call(onComplete);
    co_return;
  }
  Ref<CommonPromptLayer> self = this;
  // Shared by the landing callbacks of this flight, which may run after the coroutine has ended.
  auto landed = std::make_shared<int>(0);
  for (int i = 0; i < repeat; ++i) {
    GameObject* coin = TakeFlyer(ReusableGameObjectType::CoinFly);
    Ref<GameObject> ref = coin;
    // With explode the coins land in any order: the landing count stands in for the index.
    auto arrive = [self, ref, i, explode, repeat, tip, landed, onFlyEnd, onComplete] {
      // The coin goes back first, so a callback that starts another flight can already reuse it.
      ReturnFlyer(ReusableGameObjectType::CoinFly, ref);
      const int index = explode ? (*landed)++ : i;
      if (onFlyEnd) onFlyEnd(index);
      // The count was raised above, so of three exploding coins the first landing reads 1 and the
      // third 3. With a single coin both flags hold: the tip opens and its delayed close is set in
      // the same call.
      const bool first = explode ? *landed == 1 : i == 0;
      const bool last = explode ? *landed == repeat : i == repeat - 1;
      if (first && tip && self) self->ShowTipCoinGo();
      if (last) {
        if (tip && self) self->HideTipCoinGo();
        Call(onComplete);
      }
    };
    // A burst sounds once, a stream once for each coin.
    if (!explode || i == 0) PlaySound("coin_fly");
    // A missing coin counts as landed at once, which keeps the count whole and the completion
    // coming.
    if (!coin) {
      arrive();
    } else if (explode) {
      // Coin 3 waits 0.15 s longer than coin 0 and sets off 0.75 s after the burst.
      MoveAroundWaitAndFly(coin->transform(), from, 150, to, static_cast<float>(i) * 0.05f, flyTime, arrive);
    } else {
      FlyObjectBySPath(coin->transform(), from, to, flyTime, arrive);
    }
    // Only a stream is spaced out; a burst launches in one go and is staggered by its delays.
    // There is no wait after the last coin.
    if (!explode && i < repeat - 1) co_await engine::WaitForSeconds(0.08);
  }
}

void CommonPromptLayer::PlayFlyEnergyAnim(float fromScale, float toScale, Vector3 worldFrom, Vector3 worldTo,
                                          float delay, float flyTime, std::function<void()> onFlyEnd) {
  GameObject* energy = TakeFlyer(ReusableGameObjectType::EnergyFly);
  if (!energy) {
    Call(onFlyEnd);
    return;
  }
  Ref<GameObject> ref = energy;
  // Swells or shrinks to scale 1 at the halfway point, whatever the start scale.
  FlyAndScaleObject(energy->transform(), fromScale, 1.0f, toScale, ToLayer(worldFrom), ToLayer(worldTo), delay, flyTime,
                    [ref, onFlyEnd] {
                      ReturnFlyer(ReusableGameObjectType::EnergyFly, ref);
                      Call(onFlyEnd);
                    });
}

void CommonPromptLayer::PlayFlyLetterCoinAnim(float fromScale, float toScale, Vector3 worldFrom, float delay,
                                              float flyTime, std::function<void()> onFlyEnd) {
  GameObject* coin = TakeFlyer(ReusableGameObjectType::LetterCoinFly);
  if (!coin) {
    Call(onFlyEnd);
    return;
  }
  Ref<GameObject> ref = coin;
  // The peak is 1.3 times the start scale. The target is read at launch, so a money view that
  // moves later is not followed.
  FlyAndScaleObject(coin->transform(), fromScale, fromScale * 1.3f, toScale, ToLayer(worldFrom), GetCoinToPosition(),
                    delay, flyTime, [ref, onFlyEnd] {
                      ReturnFlyer(ReusableGameObjectType::LetterCoinFly, ref);
                      Call(onFlyEnd);
                    });
}

engine::Task CommonPromptLayer::PlayFlyHintAnim(ReusableGameObjectType type, Vector3 from, Vector3 to, float flyTime,
                                                std::function<void(int)> onFlyEnd, std::function<void()> onComplete,
                                                int repeat) {
  from = ToLayer(from);
  to = ToLayer(to);
  if (repeat <= 0) {
    Call(onComplete);
    co_return;
  }
  for (int i = 0; i < repeat; ++i) {
    GameObject* hint = TakeFlyer(type);
    Ref<GameObject> ref = hint;
    // Each hint has the same delay and flight time, so flying hints land in launch order and the
    // last index can end the flight.
    const bool last = i == repeat - 1;
    auto arrive = [type, ref, i, last, onFlyEnd, onComplete] {
      ReturnFlyer(type, ref);
      if (onFlyEnd) onFlyEnd(i);
      if (last) Call(onComplete);
    };
    if (!hint) {
      arrive();
    } else {
      // Pooled hints may carry state from an earlier flight, so the view is reset before it
      // appears. A kind without this view flies as it is.
      if (auto* view = hint->GetComponent<HintFlyView>()) {
        view->Reset(nullptr);
        view->PlayAppearAnim();
      }
      // The hint stays at its start for 0.3 s while the appear animation begins, then jumps.
      JumpFlyObject(hint->transform(), from, to, 0.3f, flyTime, arrive);
    }
    if (i < repeat - 1) co_await engine::WaitForSeconds(0.08);
  }
}
