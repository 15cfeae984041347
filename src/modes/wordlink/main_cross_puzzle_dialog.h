#pragma once

#include <string>
#include <vector>

#include "modes/wordlink/base_cross_puzzle_dialog.h"

class MainCrossPuzzleView : public BaseCrossPuzzleView {};

// The Cross puzzle screen of the mode's levels: top bar, coins only above the highest cleared level,
// resume or a fresh level, and the hand-over to the level clear.
class MainCrossPuzzleDialog : public BaseCrossPuzzleDialog {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Cross_Puzzle_Dialog";
  // Coin display, help and settings buttons.
  static constexpr int TOP_BAR_STATE = 1048582;

  MainCrossPuzzleView* PuzzleView() const { return ViewAs<MainCrossPuzzleView>(); }
  void Init(int level, engine::Color themeColor, int squareColorIndex) override;
  void OnSwitchToClearDialog(int level, const std::vector<std::string>& words, int hint1, int hint2, int hint3,
                             float costTime, int combo) override;

 protected:
  bool TryResumePuzzleData(int level, int smallLevel) override;
  void InitPuzzleData(int level, int smallLevel) override;
  void InitUI() override;
  bool CanOpenComboSystem() override;

 private:
  void InitTopBar();
};
