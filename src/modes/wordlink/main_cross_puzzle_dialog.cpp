/*
 * Settles whether a Cross level shows coins before the shared start-up runs; without a record none
 * show.
 */
#include "modes/wordlink/main_cross_puzzle_dialog.h"

void MainCrossPuzzleDialog::Init(int lv, engine::Color theme, int squareColor) {
  const PuzzleRecord* record = WordLinkLevels::GetRecord(PuzzleType::MainCross);
  canShowCoin = record && record->MaxClearLevel() < lv;
  MainWordLinkPuzzleDialog::Init(lv, theme, squareColor);
}
