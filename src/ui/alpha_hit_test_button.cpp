/*
 * Sets the image's alpha threshold, when there is an image, before the base button wakes.
 */
#include "ui/alpha_hit_test_button.h"

#include "engine/ui/image.h"

void AlphaHitTestButton::Awake() {
  if (engine::Image* image = GetComponent<engine::Image>()) image->SetAlphaHitTestMinimumThreshold(kAlphaThreshold);
  engine::Button::Awake();
}
