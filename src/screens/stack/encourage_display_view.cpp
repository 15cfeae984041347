/*
 * Speaks a praise and plays its clip on a temporary copy of the matching praise object. Init hides
 * the originals, which then serve only as patterns, so praises that overlap each run their own
 * copy and clip.
 */
#include "screens/stack/encourage_display_view.h"

#include <algorithm>

#include "data/game_settings.h"
#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "runtime/audio_manager.h"
#include "screens/base/base_puzzle_dialog.h"

namespace {

// The copy stays this long after its clip, so its last frame is seen.
constexpr double kLinger = 0.1;

}  // namespace

void EncourageDisplayView::Init() {
  for (auto& go : encourageGos) {
    if (go) go->SetActive(false);
  }
}

void EncourageDisplayView::ShowEncourage(int index) {
  // Must precede the clamp, whose upper bound would be -1 for an empty list. With eight objects,
  // index 9 becomes 7 and -1 becomes 0.
  if (encourageGos.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(encourageGos.size()) - 1);
  GameSettings* settings = GameSettings::Instance();
  if (settings && settings->VoiceEnabled()) {
    if (AudioManager* audio = AudioManager::Instance()) {
      // Praise level index + 1 is the name at index.
      audio->PlayVoice(BasePuzzleDialog::EncourageVoiceName(index + 1, settings->IsMaleVoice()), 1.0f);
    }
  }
  engine::GameObject* original = encourageGos[static_cast<std::size_t>(index)].Get();
  if (!original) return;
  engine::GameObject* copy = engine::Resources::Instantiate(*original, original->transform()->parent());
  if (!copy) return;
  copy->SetActive(true);
  copy->transform()->SetAsLastSibling();
  // Stays 0 without a clip, so such a copy goes after 0.1 s; a 1.5 s clip gives 1.6 s.
  double length = 0;
  if (auto* clip = copy->GetComponent<engine::Animation>()) {
    clip->Rewind();
    clip->Play();
    if (clip->clip()) length = clip->clip()->length();
  }
  engine::Ref<engine::GameObject> shown(copy);
  Delay(length + kLinger, [shown] {
    // The copy may already be gone, for instance with its parent, so the Ref is tested first.
    if (shown) engine::DestroyImmediate(shown.Get());
  });
}
