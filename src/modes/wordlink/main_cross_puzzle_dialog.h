#pragma once

#include "modes/wordlink/base_cross_puzzle_dialog.h"
#include "modes/wordlink/main_word_link_puzzle_dialog.h"

class MainCrossPuzzleView : public BaseCrossPuzzleView {};

// The Cross puzzle screen of the mode's levels; coins show only above the highest cleared level.
class MainCrossPuzzleDialog : public MainWordLinkPuzzleDialog<BaseCrossPuzzleDialog, CrossPuzzleData,
                                                              PuzzleType::MainCross, BIEvents::LogCrossPassLevel> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Cross_Puzzle_Dialog";

  MainCrossPuzzleView* PuzzleView() const { return ViewAs<MainCrossPuzzleView>(); }
  void Init(int level, engine::Color themeColor, int squareColorIndex) override;
};
