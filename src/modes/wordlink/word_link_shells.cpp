/*
 * Both continue buttons play the click before leaving for the next level.
 */
#include "modes/wordlink/word_link_shells.h"

void MainCrossSettlementDialog::OnContinueButtonClick() {
  PlaySound("click");
  PopThenEnterNextLevel();
}

void MainConnectSettlementDialog::OnContinueButtonClick() {
  PlaySound("click");
  PopThenEnterNextLevel();
}
