/*
 * Runs the hall page from the routed request to the start of a puzzle. Init reads the energy mode
 * and the player's level, fills the view and wires the buttons. A tap on the level button goes
 * through TryEnterGame, which charges energy where needed, and on to EnterGame, which closes the
 * page and asks for the puzzle. isEnergyMode and wordStackLevel are set once per Init and used by
 * all later steps, so Init must come first.
 */
#include "screens/stack/main_dialog.h"

#include <algorithm>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/ui_manager.h"
#include "data/base_puzzle_data.h"
#include "data/localization_manager.h"
#include "data/project_config.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/invariant.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "runtime/pay_manager.h"
#include "screens/base/stack_screen_services.h"

// Any other kind of request is ignored.
void MainDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* hall = dynamic_cast<const SceneEvents::SwitchToGameHallDialog*>(&request)) Init(hall->fade);
}

void MainDialog::Init(bool fade) {
  MainView* v = View();
  // Must be read before InitTopBar, which uses it to decide on the energy display. Likewise
  // InitModel has to precede InitUI, which prints the level it works out.
  isEnergyMode = GameRuntime::Instance()->IsEnergyMode();
  if (v && v->energyGo) v->energyGo->SetActive(isEnergyMode);
  InitTopBar();
  InitModel();
  InitUI();
  InitButtons();

  if (fade) {
    SetAlpha(0.0f);
    FadeTo(1.0f, 0.3f);
  } else {
    StackScreenServices::ShowUsedSkinIfStale();
  }

  // The idle clips do not play by themselves, so these two delayed calls start them, the cash
  // button's at 0.5 s and the logo's at 1 s. The view is fetched again when each call runs.
  MonoBehaviourExt::Delay(this, 0.5, [this] {
    GameRuntime::Instance()->CheckDailyBonus();
    PayManager::Instance()->CheckReplenishment();
    if (MainView* view = View(); view && view->cashIdleAnim) view->cashIdleAnim->Play();
  });
  MonoBehaviourExt::Delay(this, 1.0, [this] {
    if (MainView* view = View(); view && view->logoIdleAnim) view->logoIdleAnim->Play();
  });
}

void MainDialog::InitTopBar() {
  int state = TopFlags::SETTING_BTN_SHOW | TopFlags::SHOP_SHOW;
  if (isEnergyMode) state |= TopFlags::ENERGY_SHOW;
  StackScreenServices::SwitchTopBar(DialogName(), state);
  GetEventComp()->Listen<TopButtonEvents::SettingButtonClick>([this](const TopButtonEvents::SettingButtonClick& e) {
    // The click event carries the tag of the page it is meant for; clicks tagged for other pages
    // are left alone.
    if (e.tag != DialogName()) return;
    EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::SETTING));
    EventManager::GlobalSend<SceneEvents::OpenSettingDialog>();
  });
}

void MainDialog::InitModel() {
  const PuzzleRecord* record = GameRuntime::Instance()->GetUserData().GetPuzzleRecord(PuzzleType::MainStack);
  // The lower bound of 1 keeps the clamp's limits in order even if the manager reports 0 levels. A
  // record at 57 with 50 levels gives 50, and no record gives 1.
  const int maxLevel = std::max(1, PuzzleManager::Instance()->GetMaxLevel(PuzzleType::MainStack));
  wordStackLevel = std::clamp(record ? record->MaxLevel() : 1, 1, maxLevel);
}

void MainDialog::InitUI() {
  MainView* v = View();
  QM_ENSURE(v);
  if (v->levelText) v->levelText->SetText(LocalizationManager::Instance()->Translate("TID_CODE_LEVEL", wordStackLevel));
  const PuzzleRecord* record = GameRuntime::Instance()->GetUserData().GetPuzzleRecord(PuzzleType::MainStack);
  // The paid mark shows when the current level is also the last one played, the same test that
  // lets TryEnterGame skip the charge.
  if (v->energyOnGo) v->energyOnGo->SetActive(record && wordStackLevel == record->LastPlayLevel());
  if (v->cashButton) v->cashButton->gameObject()->SetActive(ProjectConfig::IS_RICE_MODE);
}

void MainDialog::InitButtons() {
  MainView* v = View();
  QM_ENSURE(v);
  if (v->levelButton) {
    // Clearing first keeps a repeated Init from leaving two handlers on the button, which would
    // enter the level twice.
    v->levelButton->onClick().RemoveAllListeners();
    v->levelButton->onClick().AddListener(this, [this] { OnWordStackButtonClick(); });
  }
  if (v->cashButton) {
    v->cashButton->onClick().RemoveAllListeners();
    v->cashButton->onClick().AddListener(this, [this] { OnCashButtonClick(); });
  }
}

void MainDialog::SetAlpha(float alpha) {
  if (MainView* v = View(); v && v->canvasGroup) v->canvasGroup->SetAlpha(alpha);
}

void MainDialog::FadeTo(float endValue, float duration, std::function<void()> onComplete) {
  MainView* v = View();
  GameUtils::RestartFade(fadeTween, v ? v->canvasGroup.Get() : nullptr, endValue, duration, std::move(onComplete));
}

void MainDialog::OnWordStackButtonClick() {
  PlaySound("click");
  // Logged before the energy check, so a tap counts even when the level is not entered.
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::STACK_LEVELS));
  TryEnterGame();
}

void MainDialog::OnCashButtonClick() {
  PlaySound("click");
  EventManager::GlobalSend<SceneEvents::OpenCashBalanceDialog>();
}

// Energy is charged only in energy mode, with a record present, and for a level other than the
// last played. At level 12 with 11 last played the gate runs; with 12 last played, or with no
// record, the level opens directly.
void MainDialog::TryEnterGame() {
  GameRuntime* runtime = GameRuntime::Instance();
  const PuzzleRecord* record = runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack);
  if (isEnergyMode && record && wordStackLevel != record->LastPlayLevel()) {
    engine::Ref<MainDialog> self(this);
    MainView* v = View();
    // The energy flies to the paid mark's world position, or to the zero point if there is no
    // mark.
    const engine::Vector3 flyTo = v && v->energyOnGo ? v->energyOnGo->transform()->position() : engine::Vector3{};
    // The first handler marks the cost as paid if the energy flew and enters the level, the second
    // turns touch off, and the third runs the whole check again with a freshly read record.
    const bool started = runtime->CheckAndConsumeEnergy(
        ENERGY_SOURCE, true, flyTo,
        [self](bool fly) {
          MainDialog* d = self.Get();
          if (!d) return;
          if (fly && d->View() && d->View()->energyOnGo) d->View()->energyOnGo->SetActive(true);
          d->EnterGame();
        },
        [self] {
          if (MainDialog* d = self.Get()) d->SetTouchEnabled(false);
        },
        [self] {
          if (MainDialog* d = self.Get()) d->TryEnterGame();
        });
    // Touch may already be off when the energy landed at once and the page is on its way out.
    if (started && self) SetTouchEnabled(false);
    return;
  }
  SetTouchEnabled(false);
  EnterGame();
}

// Touch is off on the direct path before this runs, so a second tap cannot enter twice. The skin
// comes first because its colour and square index travel with the puzzle request; without a skin a
// default colour and index 0 are sent.
void MainDialog::EnterGame() {
  const auto bg = StackScreenServices::ShowUsedSkin();
  StackScreenServices::HideTabBar();
  FadeTo(0.0f, 0.25f);
  if (UIManager* ui = UIManager::InstanceIfExists()) ui->PopDialog(this, [] {});
  // Reads wordStackLevel after the pop request, so the page object has to outlive the PopDialog
  // call.
  EventManager::GlobalSend(SceneEvents::SwitchToPuzzleDialog::Create(
      PuzzleType::MainStack, wordStackLevel, bg ? bg->themeColor : engine::Color{}, bg ? bg->squareColorIndex : 0));
}

// Stops the fade without completing it, so no completion handler runs on a page being destroyed.
void MainDialog::OnDialogDestroy() { fadeTween.Kill(false); }
