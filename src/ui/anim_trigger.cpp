/*
 * Turns a raised flag into one play request; without an Animation the flag is still cleared.
 */
#include "ui/anim_trigger.h"

#include "engine/animation/animation.h"
#include "engine/game_object.h"

void AnimTrigger::Update() {
  if (!play) return;
  play = false;
  if (engine::Animation* anim = GetComponent<engine::Animation>()) anim->Play();
}
