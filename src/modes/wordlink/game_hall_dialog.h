#pragma once

#include <functional>
#include <memory>

#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "data/base_puzzle_data.h"
#include "engine/object.h"
#include "engine/tween/tween.h"
#include "ui/guider.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class ScrollRect;
class Text;
}  // namespace engine

// The four-mode hall's references, set by its template.
class GameHallView : public DialogViewBase {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::Button> wordCrossButton;
  engine::Ref<engine::Button> wordConnectButton;
  engine::Ref<engine::Button> wordSpellButton;
  engine::Ref<engine::Button> wordStackButton;
  engine::Ref<engine::Text> wordCrossLevelText;
  engine::Ref<engine::Text> wordConnectLevelText;
  engine::Ref<engine::Text> wordSpellLevelText;
  engine::Ref<engine::Text> wordStackLevelText;
  engine::Ref<engine::GameObject> wordCrossLockGo;
  engine::Ref<engine::GameObject> wordConnectLockGo;
  engine::Ref<engine::GameObject> wordSpellLockGo;
  engine::Ref<engine::GameObject> wordStackLockGo;
  engine::Ref<engine::Text> wordCrossConditionText;
  engine::Ref<engine::Text> wordConnectConditionText;
  engine::Ref<engine::Text> wordSpellConditionText;
  engine::Ref<engine::Text> wordStackConditionText;
  engine::Ref<engine::GameObject> wordCrossLevelGo;
  engine::Ref<engine::GameObject> wordConnectLevelGo;
  engine::Ref<engine::GameObject> wordSpellLevelGo;
  engine::Ref<engine::GameObject> wordStackLevelGo;
  engine::Ref<engine::ScrollRect> scrollRect;
};

// The hall of a build that offers all four modes ("Game_Hall_Dialog"): one button per mode with its
// current level and its lock, the coin display and settings button on the top bar, and a guide that
// points at Cross every time the hall opens. A mode button fades the hall out and switches to that
// mode's puzzle screen; no energy is asked for. Whoever pushes it calls Init right after the push.
//
// Lifetime: the fade, the delayed start-up checks and the guide belong to the hall and end with it;
// the guide's actions and the button listeners hold a weak handle to it.
class GameHallDialog : public GameViewDialogBase<GameHallView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Game_Hall_Dialog";
  static constexpr const char* PATH = "Dialogs/Game_Hall_Dialog";
  static constexpr const char* GUIDE_ENTER_CROSS = "guide_enter_cross_level";
  static constexpr float GUIDE_HOLE_RADIUS = 160.0f;

  // Passed Stack levels that open each mode when the lock feature is on.
  static constexpr int CROSS_UNLOCK = 0;
  static constexpr int CONNECT_UNLOCK = 10;
  static constexpr int SPELL_UNLOCK = 15;
  static constexpr int STACK_UNLOCK = 20;

  void Init(bool fade);
  void InitTopBar();
  void InitModel();
  void InitUI();
  void InitButtons();
  void InitHallLock();
  void InitGuider();

  void OnWordCrossButtonClick();
  void OnWordConnectButtonClick();
  void OnWordSpellButtonClick();
  void OnWordStackButtonClick();

  void SetAlpha(float alpha);
  // Stops a running fade where it is (not completed), then fades the hall to endValue.
  void FadeTo(float endValue, float duration, std::function<void()> onComplete = nullptr);

  int wordCrossLevel = 0;
  int wordConnectLevel = 0;
  int wordSpellLevel = 0;
  int wordStackLevel = 0;
  std::unique_ptr<Guider> guider;

 protected:
  void OnDialogDestroy() override;

 private:
  void EnterMode(PuzzleType type, int level);

  engine::Tween fadeTween;
};
