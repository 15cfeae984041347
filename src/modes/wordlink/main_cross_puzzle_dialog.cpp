#include "modes/wordlink/main_cross_puzzle_dialog.h"

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "modes/wordlink/word_link_levels.h"

void MainCrossPuzzleDialog::Init(int lv, engine::Color theme, int squareColor) {
  InitModeTopBar(PuzzleType::MainCross, TOP_BAR_STATE);
  const PuzzleRecord* record = WordLinkLevels::GetRecord(PuzzleType::MainCross);
  canShowCoin = record && record->MaxClearLevel() < lv;
  BaseCrossPuzzleDialog::Init(lv, theme, squareColor);
  LeaveIfUnplayable();
}

bool MainCrossPuzzleDialog::TryResumePuzzleData(int lv, int small) {
  return ResumeModeSnapshot<CrossPuzzleData>(PuzzleType::MainCross, lv, small);
}

void MainCrossPuzzleDialog::InitPuzzleData(int lv, int small) {
  puzzleData = WordLinkLevels::GetPuzzleData(PuzzleType::MainCross, lv, small);
}

void MainCrossPuzzleDialog::InitUI() {
  BaseCrossPuzzleDialog::InitUI();
  if (BaseCrossPuzzleView* v = BaseCrossPuzzleDialog::PuzzleView(); v && v->levelText) {
    v->levelText->SetText(std::to_string(level));
  }
}

bool MainCrossPuzzleDialog::CanOpenComboSystem() { return ModeComboOpen(PuzzleType::MainCross); }

void MainCrossPuzzleDialog::OnSwitchToClearDialog(int lv, const std::vector<std::string>&, int hint1, int hint2,
                                                  int hint3, float costTime, int combo) {
  EventManager::GlobalSend(BIEvents::LogCrossPassLevel::Create(lv, static_cast<int>(costTime), hint1, hint2, hint3));
  SwitchToModeClear(PuzzleType::MainCross, lv, combo);
}
