/*
 * Plays a press clip and a release clip on the object's animation. Start finds both by the endings
 * of their names, and OnPressed and OnRelease play them in pairs through isPressed.
 */
#include "ui/touch_anim_trigger.h"

#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/button.h"

void TouchAnimTrigger::Start() {
  touchUpAnimName.clear();
  touchDownAnimName.clear();
  engine::Animation* anim = GetComponent<engine::Animation>();
  if (!anim) {
    engine::Log::Warning("[GameObject]" + gameObject()->name() + " 不存在Animation组件");
    return;
  }
  // If several clips share an ending, the last one wins; without a match the name stays empty.
  for (int i = 0; i < anim->GetClipCount(); ++i) {
    const std::string& name = anim->StateAt(i)->name();
    if (name.ends_with(TOUCH_UP_ANIMATION_KEY_WORD)) {
      touchUpAnimName = name;
    } else if (name.ends_with(TOUCH_DOWN_ANIMATION_KEY_WORD)) {
      touchDownAnimName = name;
    }
  }
}

void TouchAnimTrigger::OnPressed() {
  if (isPressed) return;
  engine::Button* button = GetComponent<engine::Button>();
  if (!button || !button->interactable()) return;
  isPressed = true;
  PlayAnimation(touchDownAnimName);
}

// Interactability is not checked here, so a button disabled during the press still gets its
// release clip.
void TouchAnimTrigger::OnRelease() {
  if (!isPressed) return;
  isPressed = false;
  PlayAnimation(touchUpAnimName);
}

void TouchAnimTrigger::PlayAnimation(const std::string& name) {
  if (!gameObject()->activeSelf()) return;
  engine::Animation* anim = GetComponent<engine::Animation>();
  if (anim && anim->GetState(name)) anim->Play(name);
}
