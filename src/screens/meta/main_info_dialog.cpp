/*
 * Fills the Info page and keeps it current while it is open. A routed request leads to Init, which
 * draws what is known locally, subscribes to the events that redraw single parts, and asks the
 * runtime for the photo, the balance and the cash-out list, whose answers are drawn in callbacks.
 * Those callbacks hold a reference to the dialog and test it before drawing, since the page may
 * have gone by then. The balance and the refreshing flag are kept on the dialog and passed on to
 * the cash routes when a button is tapped.
 */
#include "screens/meta/main_info_dialog.h"

#include <algorithm>
#include <string>

#include "core/ads_events.h"
#include "core/bi_events.h"
#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/ui_events.h"
#include "data/base_puzzle_data.h"
#include "data/localization_manager.h"
#include "data/project_config.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "runtime/hb_manager.h"
#include "screens/meta/cash_routes.h"
#include "screens/meta/user_info_dialog.h"
#include "ui/common_top_layer.h"
#include "ui/top_flags.h"

namespace {

// An empty reference is passed over, so a view without some part still works.
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

}  // namespace

void MainInfoDialog::OnSceneRouted(const GameEvent& request) {
  if (dynamic_cast<const SceneEvents::SwitchToMainInfoDialog*>(&request)) Init();
}

void MainInfoDialog::Init() {
  MainInfoView* v = View();
  // The steps below rely on this check: RefreshBalanceUI and InitButtons use the view without
  // testing it again.
  if (!v) return;
  SetActive(v->balanceRoot, ProjectConfig::IS_RICE_MODE);
  InitTopBar();
  InitViewModel();
  RefreshView();
  RefreshUserInfo();
  ListenUserInfoChanged();
  RefreshBalanceUI();
  RefreshTransactionRecords();
  InitButtons();
}

void MainInfoDialog::InitTopBar() {
  CommonTopLayer::SwitchState(DialogName(), TopFlags::SHOP_SHOW | TopFlags::SETTING_BTN_SHOW, false);
  GetEventComp()->Listen<TopButtonEvents::SettingButtonClick>([this](const TopButtonEvents::SettingButtonClick& e) {
    // The top bar's event carries the name of the dialog it was tapped for, so a tap meant for
    // another screen must not open settings from here.
    if (e.tag != DialogName()) return;
    GetEventComp()->Send(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::SETTING));
    GetEventComp()->Send(SceneEvents::OpenSettingDialog::Create());
  });
}

void MainInfoDialog::InitViewModel() {
  PuzzleRecord* record = GameRuntime::Instance()->GetUserData().GetPuzzleRecord(PuzzleType::MainStack);
  const int maxLevel = std::max(1, PuzzleManager::Instance()->GetMaxLevel(PuzzleType::MainStack));
  // No record counts as level 1. With 50 levels, a record of 57 shows as 50 and one of 0 as 1; the
  // max above keeps the upper bound at 1 or more, as std::clamp is undefined when the bounds
  // cross.
  viewModel.wordStackLevel = std::clamp(record ? record->MaxLevel() : 1, 1, maxLevel);
}

void MainInfoDialog::RefreshView() {
  if (MainInfoView* v = View(); v && v->stackLevelText) {
    // Level 1 has a key of its own for the singular wording.
    v->stackLevelText->SetText(LocalizationManager::Instance()->TranslateFormat(
        viewModel.wordStackLevel == 1 ? "TID_CODE_LEVELS_ONE" : "TID_CODE_LEVELS", {viewModel.wordStackLevel}));
  }
}

void MainInfoDialog::RefreshUserInfo() {
  RefreshNickname();
  RefreshProfilePhoto();
  RefreshUID();
  RefreshRedPoint();
  RefreshNoAds();
}

void MainInfoDialog::ListenUserInfoChanged() {
  auto events = GetEventComp();
  events->Listen<UIEvents::UpdateNickName>([this](const UIEvents::UpdateNickName&) { RefreshNickname(); });
  events->Listen<UIEvents::UpdateProfilePhoto>([this](const UIEvents::UpdateProfilePhoto&) { RefreshProfilePhoto(); });
  events->Listen<UIEvents::UpdateRedPoint>([this](const UIEvents::UpdateRedPoint&) { RefreshRedPoint(); });
  events->Listen<UIEvents::RefreshRemoveAdsUI>([this](const UIEvents::RefreshRemoveAdsUI&) { RefreshNoAds(); });
}

void MainInfoDialog::RefreshBalanceUI() {
  MainInfoView* v = View();
  // True from here until the answer lands; the gift-card handler passes it on along with the
  // balance, which holds the previous figure meanwhile.
  refreshing = true;
  SetActive(v->balanceGo, false);
  SetActive(v->waitingGo, true);
  engine::Ref<MainInfoDialog> self(this);
  GameRuntime::Instance()->GetBalance([self](int cent, int) {
    if (!self || !self->View()) return;
    MainInfoView* view = self->View();
    self->balance = cent;
    self->UpdateBalance(cent);
    SetActive(view->balanceGo, true);
    SetActive(view->waitingGo, false);
    // Reaching the limit exactly is enough to light the halo.
    SetActive(view->amazonEffects, cent >= HBManager::CashOutLimitCent());
    self->refreshing = false;
  });
}

void MainInfoDialog::RefreshTransactionRecords() {
  // Hidden until the server has answered, and it stays hidden if the request fails.
  if (MainInfoView* v = View(); v && v->transactionsButton) v->transactionsButton->gameObject()->SetActive(false);
  engine::Ref<MainInfoDialog> self(this);
  GameRuntime::Instance()->GetCashOutListFromServer([self](bool ok) {
    if (ok && self) self->UpdateTransactionRecords();
  });
}

void MainInfoDialog::UpdateTransactionRecords() {
  MainInfoView* v = View();
  if (!v || !v->transactionsButton) return;
  v->transactionsButton->gameObject()->SetActive(
      !GameRuntime::Instance()->GetUserData().GetAllTransactionRecords().empty());
}

void MainInfoDialog::InitButtons() {
  MainInfoView* v = View();
  auto on = [](const engine::Ref<engine::Button>& button, std::function<void()> handler) {
    if (button) button->onClick().AddListener(std::move(handler));
  };
  on(v->editButton, [this] { OnEditButtonClick(); });
  on(v->noAdsButton, [this] { OnNoAdsButtonClick(); });
  on(v->transactionsButton, [this] { OnTransactionsButtonClick(); });
  on(v->cashOutWithAmazonButton, [this] { OnCashOutWithAmazonButtonClick(); });
  on(v->cashOutWithPaypalButton, [this] { OnCashOutWithPaypalButtonClick(); });
  on(v->ruleButton, [this] { OnRuleButtonClick(); });
}

void MainInfoDialog::RefreshNickname() {
  if (MainInfoView* v = View(); v && v->nicknameText) v->nicknameText->SetText(UserInfoDialog::DisplayNickname());
}

void MainInfoDialog::RefreshProfilePhoto() {
  engine::Ref<MainInfoDialog> self(this);
  GameRuntime::Instance()->GetUserProfilePhoto([self](std::shared_ptr<engine::Sprite> sprite) {
    // With no photo to show, the picture already in place is kept.
    if (self && self->View() && self->View()->headIconImage && sprite) self->View()->headIconImage->SetSprite(sprite);
  });
}

void MainInfoDialog::RefreshUID() {
  if (MainInfoView* v = View(); v && v->userIdText) {
    v->userIdText->SetText("UID: " + std::to_string(GameRuntime::Instance()->GetAccount().UserId()));
  }
}

void MainInfoDialog::RefreshRedPoint() {
  UserData& data = GameRuntime::Instance()->GetUserData();
  // One of the two still at its default is enough to light the dot.
  if (MainInfoView* v = View()) SetActive(v->redPointGo, data.IsDefaultNickname() || data.IsDefaultAvater());
}

void MainInfoDialog::RefreshNoAds() {
  bool removedForever = false;
  // The reply is written into a local through a reference, so the handler has to run before Send
  // returns. If nothing replies, false stands and the offer stays open.
  GetEventComp()->Send(AdsEvents::HasAds::Create([&removedForever](bool, bool forever) { removedForever = forever; }));
  MainInfoView* v = View();
  if (!v) return;
  SetActive(v->noAdsOnGo, removedForever);
  SetActive(v->noAdsOffGo, !removedForever);
  // Once ads are gone for good the button remains as a label and takes no more taps.
  if (v->noAdsButton) v->noAdsButton->SetInteractable(!removedForever);
}

void MainInfoDialog::UpdateBalance(int cent) {
  if (MainInfoView* v = View(); v && v->balanceText) v->balanceText->SetText(CashRoutes::FormatCents(cent));
}

void MainInfoDialog::OnEditButtonClick() {
  PlaySound("click");
  GetEventComp()->Send(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::PF_CG_ALL));
  GetEventComp()->Send(SceneEvents::OpenUserInfoDialog::Create());
}

void MainInfoDialog::OnNoAdsButtonClick() {
  PlaySound("click");
  GetEventComp()->Send(SceneEvents::OpenShopDialog::Create());
}

void MainInfoDialog::OnTransactionsButtonClick() {
  GetEventComp()->Send(SceneEvents::OpenTransactionRecordDialog::Create());
}

void MainInfoDialog::OnRuleButtonClick() {
  PlaySound("click");
  CashRoutes::OpenRules();
}

void MainInfoDialog::OnCashOutWithAmazonButtonClick() { CashRoutes::GiftCard(refreshing, balance); }

void MainInfoDialog::OnCashOutWithPaypalButtonClick() { CashRoutes::PaypalFrom(this, balance); }

void MainInfoDialog::GoPaypal() { CashRoutes::GoPaypal(balance); }
