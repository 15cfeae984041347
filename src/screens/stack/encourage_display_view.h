#pragma once

#include <vector>

#include "core/mono_behaviour_base.h"
#include "engine/object.h"

namespace engine {
class GameObject;
}  // namespace engine

// An older praise display that templates may carry: one praise object per praise level, each with
// its clip. Nothing in the game drives it now; the puzzle screens play their praise through the
// effects (see BasePuzzleDialog::ShowEncourage).
class EncourageDisplayView : public MonoBehaviourBase {
 public:
  // The praise objects, each with its clip player, in the order of the praise names (at most eight).
  std::vector<engine::Ref<engine::GameObject>> encourageGos;

  // Hides every praise object.
  void Init();
  // Speaks the praise of `index` (clamped to the praise objects) when spoken praise is on, and
  // plays a copy of its object as the last child of the same parent; the copy goes 0.1 s after
  // its clip ends, or with this view.
  void ShowEncourage(int index);
};
