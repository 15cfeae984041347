#pragma once

#include <functional>

#include "core/component_base.h"
#include "core/logic_base.h"
#include "engine/task.h"

// The debug build's automatic player: while on, asks the top dialog for one automatic step
// (GameDialogBase::DoAIStep) every executeInterval seconds of game time. The dialogs decide what a
// step is; a dialog that is opening, closing or not taking touches is left alone.
class AILogic : public LogicBase {
 public:
  bool isAutoPlayEnabled = false;
  float executeInterval = 0.2f;

  engine::Task DoAutoPlay();
  // One pass of the step task: the step the top dialog was asked for, if any.
  bool StepOnce();

 protected:
  void registerEvents() override;
};

// Switches auto-play on once the runtime reports loading complete (the command-line option of a
// headless run). Attaches AILogic to the runtime when the start-up has not; a Release build has no
// auto-play, so there it only logs and removes itself.
class AutoPlayStarter : public ComponentBase {
 public:
  static AutoPlayStarter* Create();
  void Update() override;
};

// The steps the dialogs take in DoAIStep, by kind of dialog; a dialog not listed takes none. The
// rate-us and cash-reward pop-ups close themselves (with their animation, as their close button).
namespace AIStep {
// Debug coins added before the hint is pressed: hint 1 of the Stack and Spell puzzle screens, hint 3
// of the Cross and Connect ones.
constexpr int HINT1_DEBUG_COINS = 100;
constexpr int HINT3_DEBUG_COINS = 300;
constexpr const char* DEBUG_COIN_REASON = "debug";
// A puzzle screen: in its play state with the hint usable, adds the coins and presses the hint.
// Returns whether the step was taken.
bool PuzzleHint(bool inPlayState, bool hintUsable, int coins, const std::function<void()>& pressHint);
// A level-clear screen: presses continue unless the next level is the cleared one (the last level).
bool LevelClear(int nextLevel, int clearedLevel, const std::function<void()>& pressContinue);
}  // namespace AIStep
