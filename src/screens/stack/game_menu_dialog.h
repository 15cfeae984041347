#pragma once

#include <memory>

#include "core/component_base.h"
#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "data/base_puzzle_data.h"
#include "engine/object.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

class GameMenuView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> hallButton;
  engine::Ref<engine::Button> mapButton;
  engine::Ref<engine::Button> helpButton;
  engine::Ref<engine::Button> settingButton;
  engine::Ref<engine::Image> logoImage;
  std::shared_ptr<engine::Sprite> mainCrossLogoSprite;
  std::shared_ptr<engine::Sprite> mainConnectLogoSprite;
  std::shared_ptr<engine::Sprite> mainSpellLogoSprite;
  std::shared_ptr<engine::Sprite> mainStackLogoSprite;
};

// The in-puzzle menu ("Game_Menu_Dialog") over a puzzle screen: to the hall, the mode's map, its
// how-to-play page or the settings. It hides the top bar while it is open.
//
// Lifetime: the help and settings exits send their request from the pop's completion, which the
// dialog stack drops when the menu is cleared away first.
class GameMenuDialog : public GameViewDialogBase<GameMenuView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Game_Menu_Dialog";
  static constexpr const char* PATH = "Dialogs/Game_Menu_Dialog";

  void OnSceneRouted(const GameEvent& request) override;
  void Init(PuzzleType type, int fromLevel);
  void InitTopBar();

  void OnCloseButtonClick();
  void OnHallButtonClick();
  void OnMapButtonClick();
  void OnHelpButtonClick();
  void OnSettingsButtonClick();

  PuzzleType puzzleType{};
  int level = 0;

 private:
  // Pops the menu, then sends `request` and gives up the menu's top-bar state.
  void CloseThen(std::function<void()> request);
};

// A header with a name and a button that templates may carry; no behaviour of its own.
class HeaderView : public ComponentBase {
 public:
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Button> button;
};
