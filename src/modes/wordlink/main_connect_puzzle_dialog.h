#pragma once

#include <string>
#include <vector>

#include "modes/wordlink/base_connect_puzzle_dialog.h"

class MainConnectPuzzleView : public BaseConnectPuzzleView {};

// The Connect puzzle screen of the mode's levels: top bar, resume or a fresh level, and the
// hand-over to the level clear. Coin slots pay on every level.
class MainConnectPuzzleDialog : public BaseConnectPuzzleDialog {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Connect_Puzzle_Dialog";
  static constexpr int TOP_BAR_STATE = 1048582;

  MainConnectPuzzleView* PuzzleView() const { return ViewAs<MainConnectPuzzleView>(); }
  void Init(int level, engine::Color themeColor, int squareColorIndex) override;
  void OnSwitchToClearDialog(int level, const std::vector<std::string>& words, int hint1, int hint2, int hint3,
                             float costTime, int combo) override;

 protected:
  bool TryResumePuzzleData(int level, int smallLevel) override;
  void InitPuzzleData(int level, int smallLevel) override;
  void InitUI() override;
  void InitButtons() override { BaseConnectPuzzleDialog::InitButtons(); }
  bool CanOpenComboSystem() override;

 private:
  void InitTopBar();
};
