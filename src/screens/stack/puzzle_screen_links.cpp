#include "screens/stack/puzzle_screen_links.h"

// The combo layer, the effects service and the tutorial overlay are not part of the game yet: until
// they are, a praise is the voice alone and the combo and tutorial calls change nothing.
namespace PuzzleScreenLinks {

bool PlayEncourageEffect(int, engine::RectTransform*) { return false; }
void SetComboNum(int) {}
void ShowCombo(bool, bool) {}
void HideCombo(bool, bool) {}
void PushInCombo(bool, bool) {}
void ClearGuider(Guider&) {}

}  // namespace PuzzleScreenLinks
