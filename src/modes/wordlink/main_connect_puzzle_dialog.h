#pragma once

#include "modes/wordlink/base_connect_puzzle_dialog.h"
#include "modes/wordlink/main_word_link_puzzle_dialog.h"

class MainConnectPuzzleView : public BaseConnectPuzzleView {};

// The Connect puzzle screen of the mode's levels; its coin slots pay on every level.
class MainConnectPuzzleDialog
    : public MainWordLinkPuzzleDialog<BaseConnectPuzzleDialog, ConnectPuzzleData, PuzzleType::MainConnect,
                                      BIEvents::LogConnectPassLevel> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Connect_Puzzle_Dialog";

  MainConnectPuzzleView* PuzzleView() const { return ViewAs<MainConnectPuzzleView>(); }
};
