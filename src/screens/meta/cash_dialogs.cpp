/*
 * Runs three dialogs: the player's cash balance, the cash just earned, and the choice between gift
 * card and PayPal. Each takes its view through SetView, starts in Init when its own open request
 * is routed to it, and leaves through ExitDialog, which pops the top bar state that Init pushed.
 * The balance and reward dialogs ask GameRuntime for their figures, show a waiting mark until the
 * answer comes, and ask again on an UpdateBalanceUI event. Their cash-out taps hand the last
 * balance received to CashRoutes, while the chooser runs a callback supplied by its opener.
 */
#include "screens/meta/cash_dialogs.h"

#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "engine/invariant.h"
#include "engine/particles/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "runtime/hb_manager.h"
#include "screens/meta/cash_routes.h"
#include "ui/common_top_layer.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

// Handlers add up rather than replace each other, so buttons are wired in Init and not in
// RefreshUI, which runs again on every balance event.
void On(const engine::Ref<engine::Button>& button, std::function<void()> handler) {
  if (button) button->onClick().AddListener(std::move(handler));
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

}  // namespace

// ---- CashEffectView ----

void CashEffectView::Start() { StartCoroutine(Loop()); }

// The wait comes before the play, so the first replay falls one INTERVAL after Start. The
// reference is tested on each round, and the loop has no exit of its own.
engine::Task CashEffectView::Loop() {
  while (true) {
    co_await engine::WaitForSeconds(INTERVAL);
    if (effect) effect->Play();
  }
}

// ---- CashBalanceDialog ----

void CashBalanceDialog::SetView(ViewBase* view) {
  // A view of another type is ignored and leaves view_ as it was, so Init still has to check it.
  if (auto* typed = dynamic_cast<CashBalanceView*>(view)) view_ = typed;
}

void CashBalanceDialog::OnSceneRouted(const GameEvent& request) {
  if (dynamic_cast<const SceneEvents::OpenCashBalanceDialog*>(&request)) Init();
}

void CashBalanceDialog::InitTopBar() { CommonTopLayer::PushState(DialogName(), 0, false); }

void CashBalanceDialog::Init() {
  CashBalanceView* v = View();
  QM_ENSURE(v);
  InitTopBar();
  RefreshUI();
  On(v->closeButton, [this] { OnCloseButtonClick(); });
  On(v->cashOutWithPaypalButton, [this] { OnCashOutWithPaypalButtonClick(); });
  On(v->cashOutWithAmazonButton, [this] { OnCashOutWithAmazonButtonClick(); });
  On(v->ruleButton, [this] { OnRuleButtonClick(); });
  // -1 means there is no level count to show. With 1 the singular text is used, with 3 the plural
  // one, and the number is passed to both.
  const int more = GameRuntime::Instance()->GetMoreLevelForCashReward();
  const bool shown = more != -1;
  // In the template the text is a sibling of the moreLevel band, not its child, so hiding the band
  // alone would leave the text on screen.
  if (v->moreLevelText) v->moreLevelText->gameObject()->SetActive(shown);
  SetActive(v->moreLevel, shown);
  if (shown) {
    SetText(v->moreLevelText, LocalizationManager::Instance()->TranslateFormat(
                                  more == 1 ? "TID_CODE_ROUND_TO_CASH_OUT_ONE" : "TID_CODE_ROUND_TO_CASH_OUT", {more}));
  }
  GetEventComp()->Listen<UIEvents::UpdateBalanceUI>([this](const UIEvents::UpdateBalanceUI&) { RefreshUI(); });
  SetText(v->desText, CashRoutes::Description());
}

void CashBalanceDialog::RefreshUI() {
  CashBalanceView* v = View();
  // Set before the request: if the answer came at once, setting the flag afterwards would leave it
  // stuck on.
  refreshing = true;
  SetActive(v->balanceRoot, false);
  SetActive(v->waitingGo, true);
  engine::Ref<CashBalanceDialog> self(this);
  GameRuntime::Instance()->GetBalance([self](int cent, int) {
    // The answer may come after the dialog or its view has gone; nothing is touched then.
    if (!self || !self->View()) return;
    CashBalanceView* view = self->View();
    self->balance = cent;
    self->UpdateBalance(cent);
    SetActive(view->balanceRoot, true);
    SetActive(view->waitingGo, false);
    self->refreshing = false;
    // Decided anew with every answer, so the glow goes out when the balance drops below the limit.
    // A balance equal to the limit lights it.
    SetActive(view->amazonEffect, cent >= HBManager::CashOutLimitCent());
  });
}

void CashBalanceDialog::UpdateBalance(int cent) {
  if (View()) SetText(View()->balanceText, CashRoutes::FormatCents(cent));
}

void CashBalanceDialog::ExitDialog() {
  // Keeps a second call during closing from popping the top bar state again, as InitTopBar pushed
  // it once.
  if (IsClosing) return;
  CommonTopLayer::PopState(DialogName(), false);
  UIManager::Instance()->PopDialog(this);
}

void CashBalanceDialog::OnCloseButtonClick() {
  PlaySound("click");
  ExitDialog();
}

void CashBalanceDialog::OnCashOutWithAmazonButtonClick() { CashRoutes::GiftCard(refreshing, balance); }

void CashBalanceDialog::OnCashOutWithPaypalButtonClick() { CashRoutes::PaypalFrom(this, balance); }

void CashBalanceDialog::GoPaypal() { CashRoutes::GoPaypal(balance); }

void CashBalanceDialog::OnRuleButtonClick() {
  PlaySound("click");
  CashRoutes::OpenRules();
}

// ---- CashRewardDialog ----

void CashRewardDialog::SetView(ViewBase* view) {
  if (auto* typed = dynamic_cast<CashRewardView*>(view)) view_ = typed;
}

void CashRewardDialog::OnSceneRouted(const GameEvent& request) {
  if (auto* open = dynamic_cast<const SceneEvents::OpenCashRewardDialog*>(&request)) Init(open->onClose);
}

void CashRewardDialog::InitTopBar() { CommonTopLayer::PushState(DialogName(), 0, false); }

void CashRewardDialog::Init(std::function<void(bool)> onCloseCallback) {
  InitTopBar();
  onClose = std::move(onCloseCallback);
  CashRewardView* v = View();
  QM_ENSURE(v);
  RefreshUI();
  On(v->closeButton, [this] { OnCloseButtonClick(); });
  On(v->cashOutWithPaypalButton, [this] { OnCashOutWithPaypalButtonClick(); });
  On(v->cashOutWithAmazonButton, [this] { OnCashOutWithAmazonButtonClick(); });
  On(v->ruleButton, [this] { OnRuleButtonClick(); });
  GetEventComp()->Listen<UIEvents::UpdateBalanceUI>([this](const UIEvents::UpdateBalanceUI&) { RefreshUI(); });
  SetText(v->desText, CashRoutes::Description());
}

void CashRewardDialog::RefreshUI() {
  CashRewardView* v = View();
  // The earned amount and the balance come in one answer, so both are hidden together and one
  // waiting mark stands in for them.
  refreshing = true;
  SetActive(v->balanceRoot, false);
  SetActive(v->rewardGo, false);
  SetActive(v->waitingGo, true);
  engine::Ref<CashRewardDialog> self(this);
  GameRuntime::Instance()->GetBalance([self](int balance, int earned) {
    if (!self || !self->View()) return;
    CashRewardView* view = self->View();
    self->balanceCent = balance;
    self->rewardCent = earned;
    self->UpdateCash(earned);
    self->UpdateBalance(balance);
    SetActive(view->balanceRoot, true);
    SetActive(view->rewardGo, true);
    SetActive(view->waitingGo, false);
    self->refreshing = false;
    SetActive(view->cashEffect, balance >= HBManager::CashOutLimitCent());
  });
}

void CashRewardDialog::UpdateCash(int cent) {
  if (View()) SetText(View()->cashText, CashRoutes::FormatCents(cent));
}

void CashRewardDialog::UpdateBalance(int cent) {
  if (View()) {
    SetText(View()->balanceText,
            LocalizationManager::Instance()->TranslateFormat("TID_CODE_BALANCE", {CashRoutes::FormatCents(cent)}));
  }
}

// Closing is idempotent: the close button, the back key and the auto-play step may all come in
// one close, and the caller hears once.
void CashRewardDialog::ExitDialog(std::function<void()> onExit) {
  // Nothing sets exiting_ back, so the first call's onExit is the one passed on; that of a later
  // call is dropped.
  if (exiting_) return;
  exiting_ = true;
  CommonTopLayer::PopState(DialogName(), false);
  UIManager::Instance()->PopDialog(this, [onExit] { GameUtils::SafeCall(onExit); });
}

void CashRewardDialog::OnCloseButtonClick() {
  // The callback is copied into the closure, so running it after the pop needs nothing from this
  // dialog.
  auto callback = onClose;
  ExitDialog([callback] { GameUtils::SafeCall(callback, true); });
}

void CashRewardDialog::OnCashOutWithAmazonButtonClick() { CashRoutes::GiftCard(refreshing, balanceCent); }

void CashRewardDialog::OnCashOutWithPaypalButtonClick() { CashRoutes::PaypalFrom(this, balanceCent); }

void CashRewardDialog::GoPaypal() { CashRoutes::GoPaypal(balanceCent); }

void CashRewardDialog::OnRuleButtonClick() {
  PlaySound("click");
  CashRoutes::OpenRules();
}

// ---- PaypalCashTipsDialog ----

void PaypalCashTipsDialog::SetView(ViewBase* view) {
  if (auto* typed = dynamic_cast<PaypalCashTipsView*>(view)) view_ = typed;
}

void PaypalCashTipsDialog::OnSceneRouted(const GameEvent& request) {
  if (auto* open = dynamic_cast<const SceneEvents::OpenPaypalCashTipsDialog*>(&request)) {
    Init(open->amazonClick, open->paypalClick);
  }
}

void PaypalCashTipsDialog::InitTopBar() { CommonTopLayer::PushState(DialogName(), 0, false); }

void PaypalCashTipsDialog::Init(std::function<void()> amazonClick, std::function<void()> paypalClick) {
  InitTopBar();
  PaypalCashTipsView* v = View();
  QM_ENSURE(v);
  On(v->cashWithAmazonBtn, [this, amazonClick] { ExitDialog(amazonClick); });
  On(v->cashWithPaypalBtn, [this, paypalClick] {
    // Availability is asked at the tap, not at opening. When PayPal can't be used the chooser
    // stays open with a prompt, so the gift card can still be picked.
    if (GameRuntime::CanUsePaypal()) {
      ExitDialog(paypalClick);
      return;
    }
    GetEventComp()->Send(
        UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate("TID_CODE_CASHOUT_UNAVAILABLE")));
  });
  On(v->closeButton, [this] { OnCloseButtonClick(); });
}

void PaypalCashTipsDialog::ExitDialog(std::function<void()> onExit) {
  if (exiting_) return;
  exiting_ = true;
  CommonTopLayer::PopState(DialogName(), false);
  UIManager::Instance()->PopDialog(this, [onExit] { GameUtils::SafeCall(onExit); });
}

void PaypalCashTipsDialog::OnCloseButtonClick() {
  PlaySound("click");
  // Closing picks no route: neither of the opener's callbacks is passed on.
  ExitDialog(nullptr);
}
