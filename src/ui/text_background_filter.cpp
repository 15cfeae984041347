/*
 * Measures the target text in each late update and writes one axis of its own rectangle, leaving
 * the other as it was.
 */
#include "ui/text_background_filter.h"

#include <algorithm>

#include "engine/clone_map.h"
#include "engine/game_object.h"

void TextBackgroundFilter::RemapReferences(const engine::CloneMap& map) { map.Remap(target, bgTrans); }

void TextBackgroundFilter::Awake() { bgTrans = gameObject()->transformAs<engine::RectTransform>(); }

void TextBackgroundFilter::LateUpdate() {
  engine::RectTransform* bg = bgTrans.Get();
  engine::Text* text = target.Get();
  if (!bg || !text) return;
  const engine::Vector2 size = bg->sizeDelta();
  // A text 200 wide with margin 10 gives 220; a limitValue of 180 cuts that to 180, margins
  // included.
  float value = (vertical ? text->preferredHeight() : text->preferredWidth()) + 2.0f * margin;
  if (limit) value = std::min(value, limitValue);
  bg->SetSizeDelta(vertical ? engine::Vector2(size.x, value) : engine::Vector2(value, size.y));
}
