/*
 * Finds the animation player on the component's own object at each call, so one added later is
 * picked up.
 */
#include "core/component_base.h"

#include "engine/animation/animation.h"
#include "engine/ui/rect_transform.h"

engine::RectTransform* ComponentBase::rectTransfrom() const {
  return dynamic_cast<engine::RectTransform*>(transform());
}

float ComponentBase::PlayAnimation(std::string_view clipName, const std::function<void()>& completion) {
  auto* player = GetComponent<engine::Animation>();
  engine::AnimationState* state = player ? player->GetState(clipName) : nullptr;
  if (!state) {
    if (completion) completion();
    return 0.0f;
  }
  player->Play(clipName);
  // The caller times any follow-up with this length, since the completion is dropped here.
  return state->length();
}

void ComponentBase::StopAllAnimation() {
  if (auto* player = GetComponent<engine::Animation>()) player->Stop();
}
