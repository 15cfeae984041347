/*
 * Drives the in-puzzle menu: the routed event supplies puzzle type and level, and Init pushes the
 * top-bar state, wires the buttons and picks the logo. Hall and map pop the menu and send their
 * request straight away. Help and settings go through CloseThen, which sends the request once the
 * pop completes.
 */
#include "screens/stack/game_menu_dialog.h"

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "engine/invariant.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "screens/base/stack_screen_services.h"

void GameMenuDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* menu = dynamic_cast<const SceneEvents::OpenGameMenuDialog*>(&request))
    Init(menu->puzzleType, menu->level);
}

void GameMenuDialog::Init(PuzzleType type, int fromLevel) {
  puzzleType = type;
  level = fromLevel;
  InitTopBar();
  GameMenuView* v = View();
  // The wiring below reads the view's fields without further checks, so a view is required from
  // here on.
  QM_ENSURE(v);
  auto wire = [this](const engine::Ref<engine::Button>& button, void (GameMenuDialog::*handler)()) {
    if (!button) return;
    // Old listeners are cleared first, so a second Init on the same menu does not make one press
    // run its handler twice.
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener(this, [this, handler] { (this->*handler)(); });
  };
  wire(v->closeButton, &GameMenuDialog::OnCloseButtonClick);
  wire(v->hallButton, &GameMenuDialog::OnHallButtonClick);
  wire(v->mapButton, &GameMenuDialog::OnMapButtonClick);
  wire(v->helpButton, &GameMenuDialog::OnHelpButtonClick);
  wire(v->settingButton, &GameMenuDialog::OnSettingsButtonClick);
  if (v->logoImage) {
    // A type without a case here keeps the sprite the template put in.
    switch (puzzleType) {
      case PuzzleType::MainStack: v->logoImage->SetSprite(v->mainStackLogoSprite); break;
      case PuzzleType::MainCross: v->logoImage->SetSprite(v->mainCrossLogoSprite); break;
      case PuzzleType::MainConnect: v->logoImage->SetSprite(v->mainConnectLogoSprite); break;
      case PuzzleType::MainSpell: v->logoImage->SetSprite(v->mainSpellLogoSprite); break;
    }
  }
}

// State 0 has no show bit set, which is what hides the bar.
void GameMenuDialog::InitTopBar() { StackScreenServices::PushTopBar(DialogName(), 0); }

void GameMenuDialog::OnCloseButtonClick() {
  // Close opens no other page, so the bar state is given up at once instead of waiting for the pop
  // to complete.
  StackScreenServices::PopTopBar(DialogName());
  PlaySound("click");
  if (UIManager* ui = UIManager::InstanceIfExists()) ui->PopDialog(this);
}

void GameMenuDialog::OnHallButtonClick() {
  PlaySound("click");
  if (UIManager* ui = UIManager::InstanceIfExists()) ui->PopDialog(this);
  EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, true));
  StackScreenServices::HideComboLayer();
}

void GameMenuDialog::OnMapButtonClick() {
  PlaySound("click");
  if (UIManager* ui = UIManager::InstanceIfExists()) ui->PopDialog(this);
  EventManager::GlobalSend(SceneEvents::SwitchToMapDialog::Create(puzzleType, level));
  StackScreenServices::HideComboLayer();
}

void GameMenuDialog::OnHelpButtonClick() {
  PlaySound("click");
  // Copied out because the request runs after the pop, when the menu's own fields may no longer
  // exist.
  const PuzzleType type = puzzleType;
  CloseThen([type] { EventManager::GlobalSend(SceneEvents::OpenHowToPlayDialog::Create(type)); });
  StackScreenServices::HideComboLayer();
}

void GameMenuDialog::OnSettingsButtonClick() {
  PlaySound("click");
  CloseThen([] { EventManager::GlobalSend<SceneEvents::OpenSettingDialog>(); });
  StackScreenServices::HideComboLayer();
}

void GameMenuDialog::CloseThen(std::function<void()> request) {
  UIManager* ui = UIManager::InstanceIfExists();
  if (!ui) return;
  // The new page pushes its own hidden state before the menu's goes, so the bar never shows between.
  ui->PopDialog(this, [tag = DialogName(), request = std::move(request)] {
    // Works only on the captured tag and request, never on the menu, which has been popped by now.
    request();
    StackScreenServices::PopTopBar(tag);
  });
}
