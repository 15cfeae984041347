/*
 * Plays the page's clip, and resets the clip together with the particles below the page.
 */
#include "ui/page_view.h"

#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/particles/particle_system.h"

void PageView::PlayAnim() {
  if (engine::Animation* anim = GetComponent<engine::Animation>()) anim->Play();
}

void PageView::StopAnim() {
  if (engine::Animation* anim = GetComponent<engine::Animation>()) {
    // Sample writes the rewound first frame to the objects before Stop ends the clip.
    anim->Rewind();
    anim->Play();
    anim->Sample();
    anim->Stop();
  }
  for (engine::ParticleSystem* ps : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true)) {
    ps->Clear();
    ps->Stop();
  }
}
