/*
 * Slides a full-screen frame in and out by tweening its size delta between the screen size and
 * that size plus OVERSCAN. Show and Hide each stop the running tween, recentre the frame, set the
 * start size and tween to the end size. The edge clips run apart from this: ShowEncourage and
 * HideEncourage share index, which remembers the level playing.
 */
#include "modes/wordlink/screen_edge_encourage_display.h"

#include <algorithm>
#include <string>

#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"

void ScreenEdgeEncourageDisplay::Init() {
  GetEventComp()->Listen<UIEvents::UpdateBannerState>(
      [this](const UIEvents::UpdateBannerState& e) { OnBannerStateChange(e.showing); });
  HideEncourage();
}

engine::Vector2 ScreenEdgeEncourageDisplay::Centre() {
  engine::RectTransform* rt = rectTransfrom();
  if (rt && rt->parent()) {
    // The world origin is converted into the parent's space, so the frame lands on it wherever the
    // parent sits. Its own z is kept.
    const engine::Vector3 local = rt->parent()->InverseTransformPoint({0, 0, 0});
    rt->SetLocalPosition({local.x, local.y, rt->localPosition().z});
  }
  screenSize = UIManager::Instance() ? UIManager::Instance()->GetScreenSize() : engine::Vector2{1080, 1920};
  return screenSize;
}

void ScreenEdgeEncourageDisplay::Show() {
  isShowing = true;
  GameUtils::SafeKillTween(sizeTween, false);
  const engine::Vector2 size = Centre();
  engine::RectTransform* rt = rectTransfrom();
  if (!rt) return;
  // On a 1080 by 1920 screen the size delta starts at 1180 by 2020 and shrinks to 1080 by 1920.
  rt->SetSizeDelta({size.x + OVERSCAN, size.y + OVERSCAN});
  // The callback holds a Ref and checks it, so it leaves the component alone if that is gone by
  // then.
  engine::Ref<ScreenEdgeEncourageDisplay> self(this);
  sizeTween = engine::Tweens::SizeDelta(rt, size, SHOW_SECONDS);
  sizeTween.OnComplete([self] {
    if (ScreenEdgeEncourageDisplay* d = self.Get()) d->sizeTween = engine::Tween();
  });
}

void ScreenEdgeEncourageDisplay::Hide(std::function<void()> onComplete) {
  isShowing = false;
  GameUtils::SafeKillTween(sizeTween, false);
  const engine::Vector2 size = Centre();
  engine::RectTransform* rt = rectTransfrom();
  if (!rt) {
    // With no rect there is nothing to animate, so the caller is told at once and does not wait
    // forever.
    if (onComplete) onComplete();
    return;
  }
  rt->SetSizeDelta(size);
  engine::Ref<ScreenEdgeEncourageDisplay> self(this);
  sizeTween = engine::Tweens::SizeDelta(rt, {size.x + OVERSCAN, size.y + OVERSCAN}, HIDE_SECONDS);
  sizeTween.OnComplete([self, done = std::move(onComplete)] {
    // The handle is cleared before done runs; otherwise a done that calls Show would have its new
    // tween's handle wiped.
    if (ScreenEdgeEncourageDisplay* d = self.Get()) d->sizeTween = engine::Tween();
    if (done) done();
  });
}

void ScreenEdgeEncourageDisplay::ShowEncourage(int level) {
  // A repeated level lets its clip run on. HideEncourage puts index back to -1, so the same level
  // can start again later.
  if (level == index) return;
  index = level;
  // Levels 0, 1 and 2 play clips 1, 2 and 3, and a longer streak such as level 5 stays on clip 3.
  const std::string clip = std::string(CLIP_PREFIX) + std::to_string(std::clamp(level + 1, 1, 3));
  if (engine::Animation* player = anim.Get()) {
    player->Rewind();
    player->Play(clip);
  }
}

void ScreenEdgeEncourageDisplay::HideEncourage() {
  index = -1;
  if (engine::Animation* player = anim.Get()) player->Stop();
  for (const auto& go : encourageGos)
    if (go) go->SetActive(false);
}

void ScreenEdgeEncourageDisplay::OnBannerStateChange(bool) {
  if (!isShowing) return;
  // A running tween still aims at the size measured earlier, so it is dropped and the frame takes
  // the new size directly.
  GameUtils::SafeKillTween(sizeTween, false);
  const engine::Vector2 size = Centre();
  if (engine::RectTransform* rt = rectTransfrom()) rt->SetSizeDelta(size);
}

void ScreenEdgeEncourageDisplay::OnDestroy() {
  GameUtils::SafeKillTween(sizeTween, false);
  ComponentBase::OnDestroy();
}
