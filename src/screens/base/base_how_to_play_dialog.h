#pragma once

#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "screens/base/stack_screen_services.h"

class BaseHowToPlayView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
};

// A mode's how-to-play page, over its view holder TView (a BaseHowToPlayView), pushed over the
// screen that asked. It hides the top bar while it is open; the back key does nothing here.
template <class TView>
class BaseHowToPlayDialog : public GameViewDialogBase<TView> {
 public:
  void OnSceneRouted(const GameEvent& request) override {
    if (dynamic_cast<const SceneEvents::OpenHowToPlayDialog*>(&request)) Init();
  }

  void Init() {
    InitTopBar();
    InitButtons();
  }
  void InitTopBar() { StackScreenServices::PushTopBar(this->DialogName(), 0); }
  void InitButtons() {
    TView* v = this->View();
    if (!v || !v->closeButton) return;
    v->closeButton->onClick().RemoveAllListeners();
    v->closeButton->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
  }
  void OnCloseButtonClick() {
    this->PlaySound("click");
    ExitDialog();
  }
  void ExitDialog() {
    StackScreenServices::PopTopBar(this->DialogName());
    if (UIManager* ui = UIManager::InstanceIfExists()) ui->PopDialog(this);
  }
};

class MainStackHowToPlayView : public BaseHowToPlayView {};

// The Stack mode's how-to-play page ("Main_Stack_How_To_Play_Dialog").
class MainStackHowToPlayDialog : public BaseHowToPlayDialog<MainStackHowToPlayView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Stack_How_To_Play_Dialog";
  static constexpr const char* PATH = "Dialogs/Main_Stack_How_To_Play_Dialog";
};

class HowToPlayView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
};

// The older how-to-play dialog: nothing pushes it; its template wires its close button itself.
class HowToPlayDialog : public GameViewDialogBase<HowToPlayView> {
 public:
  void Init() { InitTopBar(); }
  void InitTopBar() { StackScreenServices::PushTopBar(DialogName(), 0); }
  void OnCloseButtonClick() {
    PlaySound("click");
    ExitDialog();
  }
  void OnBackKey() override { ExitDialog(); }
  void ExitDialog() {
    if (UIManager* ui = UIManager::InstanceIfExists()) ui->PopDialog(this);
    StackScreenServices::PopTopBar(DialogName());
  }
};
