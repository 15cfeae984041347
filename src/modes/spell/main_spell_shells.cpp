/*
 * Answers the level-clear screen's continue button by entering the next level.
 */
#include "modes/spell/main_spell_shells.h"

void MainSpellSettlementDialog::OnContinueButtonClick() {
  PlaySound("click");
  PopThenEnterNextLevel();
}
