#pragma once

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
