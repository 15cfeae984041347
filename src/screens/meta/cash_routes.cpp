/*
 * Decides whether a cash-out request may go on and sends the event that opens the next screen or
 * the prompt. The gates compare whole cents with the limit from HBManager, while the texts show
 * that limit in whole dollars. The PayPal route checks the balance twice, before the chooser and
 * again in GoPaypal.
 */
#include "screens/meta/cash_routes.h"

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/string_format.h"
#include "core/ui_events.h"
#include "data/localization_manager.h"
#include "runtime/hb_manager.h"

int CashRoutes::LimitDollars() { return HBManager::CashOutLimitCent() / 100; }

std::string CashRoutes::FormatCents(int cent) {
  const auto& culture = LocalizationManager::Instance()->CurrentCulture();
  // Divides as float because integer division would lose the cents: 2050 must give 20.5, not 20.
  const float dollars = static_cast<float>(cent) / 100.0f;
  CompositeFormatResult result =
      culture ? CompositeFormat("{0:N2}", {dollars}, *culture) : CompositeFormat("{0:N2}", {dollars});
  return result.text;
}

std::string CashRoutes::Description() {
  return LocalizationManager::Instance()->TranslateFormat("TID_UI_CASH_DESCRIPTION", {LimitDollars()});
}

void CashRoutes::ShowBelowThresholdPrompt() {
  EventManager::Instance()->Send(UIEvents::ShowPromptText::Create(Description()));
}

void CashRoutes::GiftCard(bool refreshing, int balance) {
  if (refreshing) return;
  // Strictly below, so a balance equal to the limit passes.
  if (balance < HBManager::CashOutLimitCent()) {
    ShowBelowThresholdPrompt();
    return;
  }
  EventManager::Instance()->Send(SceneEvents::OpenCashOutDialog::Create(1));
}

void CashRoutes::Paypal(bool refreshing, int balance, std::function<void()> giftCardChoice,
                        std::function<void()> paypalChoice) {
  if (refreshing) return;
  if (balance < HBManager::CashOutLimitCent()) {
    ShowBelowThresholdPrompt();
    return;
  }
  EventManager::Instance()->Send(
      SceneEvents::OpenPaypalCashTipsDialog::Create(std::move(giftCardChoice), std::move(paypalChoice)));
}

void CashRoutes::GoPaypal(int balance) {
  if (balance < HBManager::CashOutLimitCent()) {
    ShowBelowThresholdPrompt();
    return;
  }
  // Type 0 asks for the PayPal form, as type 1 does for the gift card in GiftCard.
  EventManager::Instance()->Send(SceneEvents::OpenCashOutDialog::Create(0));
}

void CashRoutes::OpenRules() {
  LocalizationManager* text = LocalizationManager::Instance();
  EventManager::Instance()->Send(SceneEvents::OpenCommonRuleDialog::Create(
      text->Translate("TID_CODE_RULES"), text->TranslateFormat("TID_CODE_GP_CASH_RULE_TEXT", {LimitDollars()})));
}
