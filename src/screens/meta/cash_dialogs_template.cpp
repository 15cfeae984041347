/*
 * Builds the object trees of the three cash pop-ups in code and registers each builder under its
 * template path. A builder stretches a root over the parent, adds the view component, makes the
 * framed panel, and stores each part the dialog needs in a view field as it places it. The dialog
 * component goes on last, when those fields are filled. The dialogs reach their controls through
 * the view, so a part left out of it can't be switched, filled or tapped by them.
 */
#include "screens/meta/cash_dialogs_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/meta/cash_dialogs.h"

using engine::GameObject;
using engine::Transform;
using kit::Rect;

namespace {

// The frame of the three pop-ups, their close button wired into the view.
Transform* PopupPanel(GameObject* root, float height, const std::string& title, engine::Ref<engine::Button>* close) {
  // The width is fixed at 900 and the height is the caller's. The returned transform is the
  // panel's, so whatever the builders place on it moves along with the panel.
  kit::Popup popup = kit::PopupFrame(root, {900, height}, title);
  *close = popup.close;
  return popup.panel->transform();
}

// The balance figure with the cash icon, and the waiting mark that stands in for it.
void BalanceFigure(Transform* p, float y, engine::Ref<GameObject>* root, engine::Ref<engine::Text>* text,
                   engine::Ref<GameObject>* waiting) {
  // The figure and the waiting mark share the same position, because the dialog's RefreshUI shows
  // one while it hides the other. The outputs are written through pointers to the view's own
  // fields.
  GameObject* figure = Rect("Balance", p, {0, y}, {700, 130});
  *text = kit::CashFigure(figure, 110, "title", 88, "gold");
  *root = figure;
  GameObject* wait = Rect("Waiting", p, {0, y}, {700, 110});
  kit::Label(wait, "body", "Updating your balance...", "inkSoft");
  *waiting = wait;
}

}  // namespace

void CashDialogTemplates::Register() {
  engine::Resources::RegisterTemplate(BALANCE_PATH, &BuildBalance);
  engine::Resources::RegisterTemplate(REWARD_PATH, &BuildReward);
  engine::Resources::RegisterTemplate(TIPS_PATH, &BuildTips);
}

GameObject* CashDialogTemplates::BuildBalance(Transform* parent) {
  GameObject* root = kit::Stretch(CashBalanceDialog::TEMPLATE_NAME, parent);
  auto* view = root->AddComponent<CashBalanceView>();
  Transform* p = PopupPanel(root, 1040, "Cash balance", &view->closeButton);
  BalanceFigure(p, 250, &view->balanceRoot, &view->balanceText, &view->waitingGo);
  // The band and its text are separate children of the panel, so the dialog has to switch both.
  // The text box is 40 narrower and 10 lower in height than the band, which keeps the words inside
  // it.
  GameObject* more = Rect("MoreLevel", p, {0, 110}, {760, 80});
  kit::Fill(more, "sunLight", 0.35f);
  view->moreLevel = more;
  view->moreLevelText = kit::Label(Rect("MoreLevelText", p, {0, 110}, {720, 70}), "body", "");
  view->desText = kit::Label(Rect("Description", p, {0, 10}, {760, 70}), "caption", "");
  // Made before the gift card button, so that the button comes later among the panel's children
  // and covers its middle. At 430 by 160 against 390 by 130, a rim of glow is left around the
  // button.
  GameObject* glow = Rect("AmazonEffect", p, {-210, -144}, {430, 160});
  kit::Sprite(glow, "button", kit::Theme::Get().color("gold", 0.7f));
  // Starts hidden; the dialog turns it on once an answer shows a balance that reaches the cash-out
  // limit.
  glow->SetActive(false);
  view->amazonEffect = glow;
  view->cashOutWithAmazonButton =
      kit::SpriteButton("GiftCardButton", p, {-210, -140}, {390, 130}, "button_orange", "Gift card");
  view->cashOutWithPaypalButton =
      kit::SpriteButton("PaypalButton", p, {210, -140}, {390, 130}, "button_blue", "PayPal");
  view->ruleButton = kit::SpriteButton("RuleButton", p, {0, -320}, {360, 100}, "button_grey", "Rules");
  root->AddComponent<CashBalanceDialog>();
  return root;
}

GameObject* CashDialogTemplates::BuildReward(Transform* parent) {
  GameObject* root = kit::Stretch(CashRewardDialog::TEMPLATE_NAME, parent);
  auto* view = root->AddComponent<CashRewardView>();
  // The reward comes up by itself over the level clear: its buttons keep above every place the
  // continue button takes (a section's end moves it up), and its rules sit in the corner facing the
  // close button, as the other pop-ups keep theirs.
  Transform* p = PopupPanel(root, REWARD_HEIGHT, "Cash reward", &view->closeButton);
  // The parts below are placed relative to the panel and rise with it: the cash-out buttons at
  // -205 end up at 235 - 205 = 30 above the centre.
  p->gameObject()->transformAs<engine::RectTransform>()->SetAnchoredPosition({0, REWARD_LIFT});
  GameObject* reward = Rect("Reward", p, {0, 135}, {760, 170});
  view->rewardGo = reward;
  // "+$" and the amount read as one figure; a figure wider than the row shrinks both alike.
  kit::FigureRow(reward, 0);
  kit::Label(Rect("Plus", reward->transform(), {0, 0}, {120, 140}), "title", "+$", "leafDark",
             engine::TextAnchor::MiddleRight);
  view->cashText = kit::Label(Rect("Cash", reward->transform(), {0, 0}, {480, 160}), "title", "0.00", "leaf",
                              engine::TextAnchor::MiddleLeft);
  // The font size and the upper bound for resizing are kept equal; change them together.
  view->cashText->SetFontSize(110);
  view->cashText->SetResizeTextMaxSize(110);
  GameObject* effect = Rect("CashEffect", p, {0, 135}, {820, 200});
  kit::Sprite(effect, "button", kit::Theme::Get().color("goldLight", 0.5f));
  effect->SetActive(false);
  // The effect is made after the reward row, so it is moved to the front of the child list to lie
  // behind the figure.
  effect->transform()->SetSiblingIndex(0);
  effect->AddComponent<CashEffectView>();
  view->cashEffect = effect;
  GameObject* balance = Rect("Balance", p, {0, -10}, {760, 80});
  view->balanceRoot = balance;
  view->balanceText = kit::Label(balance, "body", "");
  // Placed between the reward at 135 and the balance at -10, overlapping both rows. That works
  // because the dialog hides both while this mark shows.
  GameObject* waiting = Rect("Waiting", p, {0, 55}, {760, 100});
  kit::Label(waiting, "body", "Updating your balance...", "inkSoft");
  view->waitingGo = waiting;
  view->desText = kit::Label(Rect("Description", p, {0, -85}, {760, 70}), "caption", "");
  view->cashOutWithAmazonButton =
      kit::SpriteButton("GiftCardButton", p, {-210, -205}, {390, 130}, "button_orange", "Gift card");
  view->cashOutWithPaypalButton =
      kit::SpriteButton("PaypalButton", p, {210, -205}, {390, 130}, "button_blue", "PayPal");
  // The height is derived from the panel: 670 / 2 - 30 = 305, so the button stays 30 below the top
  // edge if REWARD_HEIGHT changes.
  view->ruleButton = kit::IconButton("RuleButton", p, {-420, REWARD_HEIGHT / 2 - 30}, 100, "icon_help",
                                     "button_round_blue");
  root->AddComponent<CashRewardDialog>();
  return root;
}

// Both route buttons are built whether or not PayPal can be used; the dialog finds that out when
// its button is tapped.
GameObject* CashDialogTemplates::BuildTips(Transform* parent) {
  GameObject* root = kit::Stretch(PaypalCashTipsDialog::TEMPLATE_NAME, parent);
  auto* view = root->AddComponent<PaypalCashTipsView>();
  Transform* p = PopupPanel(root, 760, "Cash out", &view->closeButton);
  kit::Label(Rect("Text", p, {0, 140}, {760, 140}), "body", "How would you like to receive your cash?");
  view->cashWithAmazonBtn =
      kit::SpriteButton("GiftCardButton", p, {0, -20}, {560, 130}, "button_orange", "Gift card by e-mail");
  view->cashWithPaypalBtn = kit::SpriteButton("PaypalButton", p, {0, -190}, {560, 130}, "button_blue", "PayPal");
  root->AddComponent<PaypalCashTipsDialog>();
  return root;
}
