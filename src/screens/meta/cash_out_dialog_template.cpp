/*
 * Builds the widget trees of the cash-out dialogs in code and registers three of them under
 * resource paths. Each registered builder keeps one order: a stretched root, a view component on
 * it, a framed panel whose close button goes straight into the view, the controls, and last the
 * dialog component. The view's references are the link between the tree and the dialog, so a
 * control that the dialog has to drive must be stored there. The history row has a builder too,
 * but BuildHistory calls it directly and it has no path of its own.
 */
#include "screens/meta/cash_out_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/meta/cash_out_dialog.h"

using engine::GameObject;
using engine::TextAnchor;
using engine::Transform;
using kit::Rect;

namespace {

// Writes the frame's close button through the pointer, which must not be null, and returns the
// panel's transform. The builders hang their controls on that transform, not on the root, so
// positions such as {0, 560} are relative to the panel.
Transform* Panel(GameObject* root, engine::Vector2 size, const std::string& title, engine::Ref<engine::Button>* close) {
  kit::Popup popup = kit::PopupFrame(root, size, title);
  *close = popup.close;
  return popup.panel->transform();
}

}  // namespace

void CashOutDialogTemplates::Register() {
  engine::Resources::RegisterTemplate(FORM_PATH, &BuildForm);
  engine::Resources::RegisterTemplate(POPUP_PATH, &BuildPopup);
  engine::Resources::RegisterTemplate(HISTORY_PATH, &BuildHistory);
}

GameObject* CashOutDialogTemplates::BuildForm(Transform* parent) {
  GameObject* root = kit::Stretch(CashOutDialog::TEMPLATE_NAME, parent);
  auto* view = root->AddComponent<CashOutView>();
  Transform* p = Panel(root, {940, 1500}, "Cash out", &view->closeButton);
  view->ruleButton = kit::IconButton("RuleButton", p, {-410, 670}, 96, "icon_help", "button_round_orange");

  // Balance.
  kit::Label(Rect("BalanceLabel", p, {0, 560}, {700, 60}), "caption", "Your balance");
  GameObject* balance = Rect("Balance", p, {0, 470}, {700, 110});
  view->balanceGo = balance;
  view->balanceText = kit::CashFigure(balance, 96, "title", 72, "gold");
  // The waiting text takes the same place as the balance figure. The view keeps both objects so
  // that the dialog can swap them; neither is switched off here.
  GameObject* waiting = Rect("Waiting", p, {0, 470}, {700, 100});
  kit::Label(waiting, "body", "Updating your balance...", "inkSoft");
  view->waitingGo = waiting;

  // Route tabs.
  const char* routes[2] = {"PayPal", "Gift card"};
  // The index is the route number used by CashOutDialog::CashMode: 0 for PayPal, 1 for Amazon. The
  // tabs, modeOnGos, modeOffGos and modeButtonGos must keep this one order, or selecting a route
  // would light the wrong tab.
  for (int i = 0; i < 2; ++i) {
    // Centres at -215 and 215 with a width of 410 put the inner edges at -10 and 10, which leaves
    // a gap of 20 between the tabs.
    const float x = i == 0 ? -215.0f : 215.0f;
    GameObject* tab = Rect(std::string(i == 0 ? "PaypalMode" : "AmazonMode") + "Button", p, {x, 320}, {410, 110});
    // Zero alpha: the tab object carries the button but draws nothing itself. What the player sees
    // is its On or Off child, which lie exactly on top of each other.
    kit::Fill(tab, "white", 0.0f, true);
    engine::Button* button = kit::Button(tab);
    GameObject* on = Rect("On", tab->transform(), {0, 0}, {410, 110});
    kit::Sprite(on, "button_purple");
    kit::Label(Rect("Text", on->transform(), {0, 6}, {360, 80}), "button", routes[i]);
    GameObject* off = Rect("Off", tab->transform(), {0, 0}, {410, 110});
    kit::Sprite(off, "button_grey");
    kit::Label(Rect("Text", off->transform(), {0, 6}, {360, 80}), "button", routes[i]);
    view->modeOnGos[i] = on;
    view->modeOffGos[i] = off;
    (i == 0 ? view->paypalModeButton : view->amazonModeButton) = button;
  }

  // Amounts.
  kit::Label(Rect("AmountLabel", p, {0, 200}, {760, 60}), "caption", "Choose an amount");
  // Lets the loop fill three separately named fields by index. The pointers lead into the view, so
  // they are good only while it lives.
  engine::Ref<engine::Button>* amountButtons[3] = {&view->amount1Button, &view->amount2Button, &view->amount3Button};
  for (int i = 0; i < 3; ++i) {
    // Object names count from 1 while the arrays count from 0. The centres come out at -280, 0 and
    // 280; with a width of 250 that leaves 30 between neighbours.
    GameObject* slot = Rect("Amount" + std::to_string(i + 1) + "Button", p, {-280.0f + 280.0f * i, 90}, {250, 130});
    kit::Fill(slot, "white", 0.0f, true);
    *amountButtons[i] = kit::Button(slot);
    GameObject* on = Rect("On", slot->transform(), {0, 0}, {250, 130});
    kit::Sprite(on, "button_green");
    // The label stays empty here because the figures belong to the dialog: entry i of its
    // cashOutAmounts goes with slot i. The Off twin needs the same text, since only one of the two
    // is meant to show.
    view->onAmonutTexts[i] = kit::Label(Rect("Text", on->transform(), {0, 6}, {210, 90}), "button", "");
    GameObject* off = Rect("Off", slot->transform(), {0, 0}, {250, 130});
    kit::Sprite(off, "button_grey");
    view->offAmountTexts[i] = kit::Label(Rect("Text", off->transform(), {0, 6}, {210, 90}), "button", "");
    view->onGos[i] = on;
    view->offGos[i] = off;
  }

  // E-mail.
  kit::Label(Rect("EmailLabel", p, {0, -50}, {760, 60}), "caption", "E-mail address");
  GameObject* field = Rect("EmailInputField", p, {0, -150}, {780, 120});
  kit::Sprite(field, "cell", kit::Theme::Get().color("white"), true);
  auto* input = field->AddComponent<engine::InputField>();
  engine::Text* text =
      kit::Label(Rect("Text", field->transform(), {0, 0}, {720, 100}), "body", "", TextAnchor::MiddleLeft, false);
  engine::Text* placeholder = kit::Label(Rect("Placeholder", field->transform(), {0, 0}, {720, 100}), "body",
                                         "name@example.com", "slate", TextAnchor::MiddleLeft, false);
  // The typed text and the placeholder are two labels over the same area, so the hint stands
  // exactly where the address will appear.
  input->SetTextComponent(text);
  input->SetPlaceholder(placeholder);
  view->emailInputField = input;

  // Submit areas, one per route; only the chosen route's shows.
  view->cashoutWithPaypalButton =
      kit::SpriteButton("CashoutWithPaypalButton", p, {0, -360}, {600, 140}, "button_blue", "Cash out");
  view->cashoutWithAmazonButton =
      kit::SpriteButton("CashoutWithAmazonButton", p, {0, -360}, {600, 140}, "button_orange", "Cash out");
  // Same order as the tabs. Both buttons sit at {0, -360}, so one must be hidden whenever the
  // other is shown.
  view->modeButtonGos[0] = view->cashoutWithPaypalButton->gameObject();
  view->modeButtonGos[1] = view->cashoutWithAmazonButton->gameObject();
  kit::Label(Rect("Note", p, {0, -520}, {780, 110}), "caption",
             "Gift cards are sent to this address within 7 business days.");

  // Added after the view is complete, so the references are already set when the dialog component
  // comes into being.
  root->AddComponent<CashOutDialog>();
  return root;
}

GameObject* CashOutDialogTemplates::BuildPopup(Transform* parent) {
  GameObject* root = kit::Stretch(CashPopupDialog::TEMPLATE_NAME, parent);
  auto* view = root->AddComponent<CashPopupView>();
  Transform* p = Panel(root, {880, 760}, "Request sent", &view->closeButton);
  kit::Sprite(Rect("Icon", p, {0, 130}, {160, 160}), "icon_cash")->SetPreserveAspect(true);
  kit::Label(Rect("Text", p, {0, -40}, {760, 140}), "body",
             "Your cash-out is being processed. We will e-mail you when it is on its way.");
  view->gotButton = kit::SpriteButton("GotButton", p, {0, -230}, {440, 130}, "button_green", "Got it");
  root->AddComponent<CashPopupDialog>();
  return root;
}

GameObject* CashOutDialogTemplates::BuildRow(Transform* parent) {
  // The height of 170 puts the lower edge at -85; the split lines at -82, 4 high, span -84 to -80
  // and so stay just inside it.
  GameObject* row = Rect("TransactionRecordItem", parent, {0, 0}, {800, 170});
  kit::Sprite(row, "cell_filled");
  auto* item = row->AddComponent<TransactionRecordItem>();
  Transform* t = row->transform();
  item->timestampText = kit::Label(Rect("Time", t, {-120, 45}, {520, 50}), "caption", "", TextAnchor::MiddleLeft);
  item->cashText = kit::Label(Rect("Cash", t, {270, 45}, {220, 56}), "body", "", "leafDark", TextAnchor::MiddleRight);
  item->emailText = kit::Label(Rect("Email", t, {-60, -30}, {640, 50}), "caption", "", TextAnchor::MiddleLeft);
  item->stateText =
      kit::Label(Rect("State", t, {300, -30}, {160, 50}), "caption", "", "skyDark", TextAnchor::MiddleRight);
  GameObject* paypalLine = Rect("SplitLine4Paypal", t, {0, -82}, {760, 4});
  kit::Fill(paypalLine, "sky", 0.6f);
  item->splitLine4Paypal = paypalLine;
  // Shares its place with the PayPal line. Both are translucent, so leaving the two on together
  // would mix their colours.
  GameObject* giftLine = Rect("SplitLine4Amazon", t, {0, -82}, {760, 4});
  kit::Fill(giftLine, "sun", 0.6f);
  item->splitLine4Amazon = giftLine;
  // Keeps the pattern itself from showing up in the list as an empty record.
  row->SetActive(false);
  return row;
}

GameObject* CashOutDialogTemplates::BuildHistory(Transform* parent) {
  GameObject* root = kit::Stretch(TransactionRecordDialog::TEMPLATE_NAME, parent);
  auto* view = root->AddComponent<TransactionRecordView>();
  Transform* p = Panel(root, {940, 1400}, "History", &view->closeButton);
  engine::RectTransform* list = kit::ScrollView("Records", p, {0, -40}, {840, 1180});
  kit::Column(list->gameObject(), 16);
  view->content = list;
  // The pattern is built inside the scrolling content, so copies placed beside it fall under the
  // same column layout. BuildRow has just added the component, so the lookup finds it.
  view->recordTemp = BuildRow(list)->GetComponent<TransactionRecordItem>();
  root->AddComponent<TransactionRecordDialog>();
  return root;
}
