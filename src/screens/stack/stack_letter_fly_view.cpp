/*
 * Takes a letter view from the pool, flies it to a world position and hands it back. The move and
 * the optional scaling run as two separate tweens, and the end of the move alone decides when the
 * flight is over.
 */
#include "screens/stack/stack_letter_fly_view.h"

#include <string>

#include "core/game_utils.h"
#include "data/letter_block.h"
#include "engine/ascii.h"
#include "engine/tween/tweens.h"
#include "runtime/reusable_game_object_manager.h"

StackLetterFlyView* StackLetterFlyView::Create(engine::RectTransform* parent) {
  engine::GameObject* go = ReusableGameObjectManager::Instance()->Fetch(ReusableGameObjectType::StackLetterFly);
  if (!go) return nullptr;
  auto* view = go->GetComponent<StackLetterFlyView>();
  if (!view) return nullptr;
  go->transform()->SetParent(parent, false);
  return view;
}

void StackLetterFlyView::SetLetter(char16_t ch) {
  if (!letter) return;
  std::string text;
  AppendLetterUnit(text, ch);
  letter->SetText(engine::AsciiUpper(text));
}

void StackLetterFlyView::FlyTo(engine::Vector3 toPos, float flyTime, std::function<void()> onComplete, float toScale) {
  GameUtils::SafeKillTween(flyTween, false);
  GameUtils::SafeKillTween(scaleTween, false);
  engine::Transform* t = transform();
  flyTween = engine::Tweens::Move(t, toPos, flyTime);
  if (toScale != -1.0f) scaleTween = engine::Tweens::Scale(t, toScale, flyTime);
  engine::Ref<StackLetterFlyView> self(this);
  // The finished tween is cleared before done runs, so done may start another flight without its
  // new handle being wiped. The caller's callback runs even if the view is gone by then.
  flyTween.OnComplete([self, done = std::move(onComplete)] {
    if (StackLetterFlyView* view = self.Get()) view->flyTween = engine::Tween();
    if (done) done();
  });
}

void StackLetterFlyView::Recycle() {
  GameUtils::SafeKillTween(flyTween, false);
  GameUtils::SafeKillTween(scaleTween, false);
  // Create sets no scale, so one left by a flight would show on the next letter.
  transform()->SetLocalScale(engine::Vector3::One());
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::StackLetterFly, gameObject());
}
