#pragma once

#include <functional>
#include <string>

#include "screens/stack/stack_puzzle_dialog.h"

class MainStackPuzzleView : public BaseStackPuzzleView {};

// The Stack puzzle screen the player plays ("Main_Stack_Puzzle_Dialog"): the top bar and its
// buttons, resuming a level from its snapshot, the level and sentence texts, and the clear
// sequence that records the pass and hands over to the level-clear screen.
//
// The clear records first and animates after: the pass, the extra-word coins and the save happen
// the moment the last answer is spelled, so a kill during the closing animations loses nothing and
// pays nothing twice. Every wait of the sequence has a time limit.
class MainStackPuzzleDialog : public BaseStackPuzzleDialog {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Stack_Puzzle_Dialog";
  static constexpr int TOP_BAR_STATE = 1048589;
  static constexpr double CLEAR_SOUND_DELAY = 0.5;
  static constexpr double CLEAR_COINS_DELAY = 1.0;
  // The longest the clear waits for the extra-word coins to land before it goes on anyway.
  static constexpr double CLEAR_COINS_TIMEOUT = 3.0;

  MainStackPuzzleView* PuzzleView() const { return ViewAs<MainStackPuzzleView>(); }

  void Init(int level, engine::Color themeColor, int squareColorIndex) override;
  void InitTopBar();
  void OnPuzzleClear() override;
  // Flies the coins already paid for the level's extra words; onCompleted runs once, when they have
  // landed, at once when there are none, or after CLEAR_COINS_TIMEOUT whatever happens.
  void CheckFlyExtraFoundCoin(std::function<void()> onCompleted);

  // What the clear sequence noted.
  float costTime = 0;
  int hint1Count = 0;
  int hint2Count = 0;
  int hint3Count = 0;
  bool firstPass = false;

 protected:
  bool TryResumePuzzleData(int level, int smallLevel) override;
  void InitPuzzleData(int level, int smallLevel) override;
  void InitUI() override;

 private:
  void OnBack();
  void OnHelp();
  void OnMap();
  void FinishClear();

  int extraCoinsFrom = 0;
  int extraCoinsTo = 0;
  bool clearFinished = false;
};
