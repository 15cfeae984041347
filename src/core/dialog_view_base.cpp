/*
 * Finds a dialog's open and close clips by the endings of their names and stores each one's name
 * and length in the view.
 */
#include "core/dialog_view_base.h"

#include "core/string_format.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace {

bool EndsWith(const std::string& text, std::string_view suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void DialogViewBase::InitAnimation() {
  // Cleared before the player is looked up, so a repeated call that finds no player or no match
  // leaves no old name behind.
  openAnimName.clear();
  closeAnimName.clear();
  auto* player = GetComponent<engine::Animation>();
  if (!player) {
    engine::Log::Warning(StringFormatArgs("[DialogView]{0} 不存在Animation组件", gameObject()->name()));
    return;
  }
  for (int i = 0; i < player->GetClipCount(); ++i) {
    engine::AnimationState* state = player->StateAt(i);
    if (!state) continue;
    const std::string& name = state->name();
    engine::Log::Info(name);
    // "disappear" also ends in "appear": the close words are tested first.
    if (EndsWith(name, CLOSE_ANIMATION_KEY_WORD) || EndsWith(name, CLOSE_ANIMATION_KEY_WORD1)) {
      closeAnimName = name;
      closeAnimLength = state->length();
    } else if (EndsWith(name, OPEN_ANIMATION_KEY_WORD) || EndsWith(name, OPEN_ANIMATION_KEY_WORD1)) {
      openAnimName = name;
      openAnimLength = state->length();
    }
  }
}
