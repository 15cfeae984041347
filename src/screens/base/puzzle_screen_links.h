#pragma once

namespace engine {
class RectTransform;
}
class Guider;

// What the puzzle screens ask of the shell's combo layer, the effects service and the tutorial
// overlay, in one place, so the screens name none of them directly.
namespace PuzzleScreenLinks {

// Plays praise effect `slot` (0 good .. 7 incredible) under `parent` at the screen centre; it goes
// back to its pool when its clip ends. False when no such effect can be had.
bool PlayEncourageEffect(int slot, engine::RectTransform* parent);

void SetComboNum(int num);
void ShowCombo(bool immediately, bool force);
void HideCombo(bool immediately, bool force);
void PushInCombo(bool immediately, bool force);

void ClearGuider(Guider& guider);

}  // namespace PuzzleScreenLinks
