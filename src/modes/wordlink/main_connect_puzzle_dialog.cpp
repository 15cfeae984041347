/*
 * Runs one Connect level of the mode from start to hand-over. The level is resumed from the mode's
 * snapshot or read from the level lists, and its number is written on the view. When it ends, the
 * pass event goes out before the switch to the clear screen.
 */
#include "modes/wordlink/main_connect_puzzle_dialog.h"

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "modes/wordlink/word_link_levels.h"

void MainConnectPuzzleDialog::Init(int lv, engine::Color theme, int squareColor) {
  InitModeTopBar(PuzzleType::MainConnect, TOP_BAR_STATE);
  BaseConnectPuzzleDialog::Init(lv, theme, squareColor);
  LeaveIfUnplayable();
}

bool MainConnectPuzzleDialog::TryResumePuzzleData(int lv, int small) {
  return ResumeModeSnapshot<ConnectPuzzleData>(PuzzleType::MainConnect, lv, small);
}

void MainConnectPuzzleDialog::InitPuzzleData(int lv, int small) {
  puzzleData = WordLinkLevels::GetPuzzleData(PuzzleType::MainConnect, lv, small);
}

void MainConnectPuzzleDialog::InitUI() {
  BaseConnectPuzzleDialog::InitUI();
  // The view or its level text may be absent; the level then runs without a shown number.
  if (BaseConnectPuzzleView* v = BaseConnectPuzzleDialog::PuzzleView(); v && v->levelText) {
    v->levelText->SetText(std::to_string(level));
  }
}

bool MainConnectPuzzleDialog::CanOpenComboSystem() { return ModeComboOpen(PuzzleType::MainConnect); }

void MainConnectPuzzleDialog::OnSwitchToClearDialog(int lv, const std::vector<std::string>&, int hint1, int hint2,
                                                  int hint3, float costTime, int combo) {
  // The cast drops the fraction: a costTime of 12.9 is logged as 12.
  EventManager::GlobalSend(BIEvents::LogConnectPassLevel::Create(lv, static_cast<int>(costTime), hint1, hint2, hint3));
  SwitchToModeClear(PuzzleType::MainConnect, lv, combo);
}
