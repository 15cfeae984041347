#pragma once

#include <functional>

#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "engine/object.h"
#include "engine/tween/tween.h"

namespace engine {
class Animation;
class Button;
class CanvasGroup;
class GameObject;
class Text;
}  // namespace engine

// The hall's references, set by its template.
class MainView : public DialogViewBase {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::Button> levelButton;
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Button> cashButton;
  engine::Ref<engine::Animation> cashIdleAnim;
  engine::Ref<engine::Animation> logoIdleAnim;
  engine::Ref<engine::GameObject> energyGo;
  engine::Ref<engine::GameObject> energyOnGo;
};

// The hall ("Main_Dialog"), the first page of the tab bar: shows the player's current Stack level on
// the level button and enters it through the energy gate.
//
// Lifetime: the fade, the two delayed start-up checks and the energy gate's handlers belong to the
// page; the handlers hold a weak handle and do nothing once the page is gone.
class MainDialog : public GameViewDialogBase<MainView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Dialog";
  static constexpr const char* PATH = "Dialogs/Main_Dialog";
  static constexpr const char* ENERGY_SOURCE = "main";

  // Scene routing's hall request: Init with its fade flag.
  void OnSceneRouted(const GameEvent& request) override;

  void Init(bool fade);
  void InitTopBar();
  void InitModel();
  void InitUI();
  void InitButtons();

  void SetAlpha(float alpha);
  // Stops a running fade without completing it, then fades the page to endValue.
  void FadeTo(float endValue, float duration, std::function<void()> onComplete = nullptr);

  void OnWordStackButtonClick();
  void OnCashButtonClick();
  void TryEnterGame();
  void EnterGame();

  int wordStackLevel = 0;
  bool isEnergyMode = false;

 protected:
  void OnDialogDestroy() override;

 private:
  engine::Tween fadeTween;
};
