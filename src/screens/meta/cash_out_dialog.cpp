/*
 * Takes a cash-out request from the player, confirms it, and lists past requests. CashOutDialog
 * gathers an amount, a route and an e-mail address, and its submit buttons pass through
 * SubmittableCents before CashOut sends the request to GameRuntime. A successful answer makes the
 * balance displays refresh and opens CashPopupDialog, whose continuation leads to the main info
 * dialog. The refreshing flag holds back amount changes and submits while the balance is being
 * fetched. TransactionRecordDialog reads the stored records and clones one row for each.
 */
#include "screens/meta/cash_out_dialog.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/scene_events.h"
#include "core/template_kit.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "engine/ascii.h"
#include "engine/invariant.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "screens/meta/cash_routes.h"
#include "ui/common_top_layer.h"
#include "ui/main_waiting_dialog.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

void On(const engine::Ref<engine::Button>& button, std::function<void()> handler) {
  if (button) button->onClick().AddListener(std::move(handler));
}

// Plain ASCII ranges, so the result doesn't depend on the locale and bytes of accented or other
// non-ASCII letters are refused.
bool IsWord(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Dot-separated labels, none empty, each character accepted by `allowed(labelIndex, c)`.
template <class Allowed>
bool Labels(std::string_view text, Allowed allowed, std::vector<std::string_view>* out) {
  // For "a.bc" the first pass takes "a" and moves start to 2, and the second finds no further dot
  // and takes "bc". For "a." start becomes 2, the text's length, where substr gives an empty
  // label, so a trailing dot fails. A leading dot, a double dot and an empty text fail by the same
  // test.
  std::size_t start = 0;
  int index = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view label =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty()) return false;
    for (char c : label) {
      if (!allowed(index, c)) return false;
    }
    // The labels are views into the caller's text and must not outlive it. On a failure the vector
    // may already hold the labels that passed, so it counts only when the result is true.
    if (out) out->push_back(label);
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
    ++index;
  }
}

}  // namespace

// ---- CashOutDialog ----

void CashOutDialog::SetView(ViewBase* view) {
  if (auto* typed = dynamic_cast<CashOutView*>(view)) view_ = typed;
}

void CashOutDialog::OnSceneRouted(const GameEvent& request) {
  if (auto* open = dynamic_cast<const SceneEvents::OpenCashOutDialog*>(&request)) Init(open->type);
}

bool CashOutDialog::IsValidEmail(const std::string& emailStr) {
  // The length is measured before trimming, so surrounding spaces count towards the limit.
  if (emailStr.size() > MAX_EMAIL_LENGTH) return false;
  const std::string_view text = engine::AsciiTrim(emailStr);
  const std::size_t at = text.find('@');
  // Exactly one '@' is allowed; a second one found after the first refuses the text.
  if (at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return false;
  // The first label of the local part may hold hyphens; the later ones are word characters only.
  const bool local = Labels(
      text.substr(0, at), [](int i, char c) { return IsWord(c) || (i == 0 && c == '-'); }, nullptr);
  std::vector<std::string_view> domain;
  if (!local || !Labels(
                    text.substr(at + 1), [](int, char c) { return IsWord(c); }, &domain))
    return false;
  // At least two labels are needed, the last of 2 to 5 characters: "site.info" passes, while
  // "site" alone, "site.c" and "site.museum" fail.
  return domain.size() >= 2 && domain.back().size() >= 2 && domain.back().size() <= 5;
}

// Opens with the first amount and the route given by type chosen. The view is checked before the
// steps that follow, as they use it without a test of their own.
void CashOutDialog::Init(int type) {
  TopBarHold::Push(this, TopFlags::NONE);
  CashOutView* v = View();
  QM_ENSURE(v);
  RefreshUI();
  UpdateAmounts();
  SelectAmount(0);
  SelectMode(type);
  On(v->closeButton, [this] { OnCloseButtonClick(); });
  if (v->emailInputField) {
    // The same limit as in IsValidEmail, so the field doesn't take typed text that would fail on
    // length alone.
    v->emailInputField->SetCharacterLimit(MAX_EMAIL_LENGTH);
    v->emailInputField->onEndEdit().AddListener([this](const std::string& text) { OnInputEmail(text); });
  }
  On(v->amount1Button, [this] { OnCashOutAmount1ButtonClick(); });
  On(v->amount2Button, [this] { OnCashOutAmount2ButtonClick(); });
  On(v->amount3Button, [this] { OnCashOutAmount3ButtonClick(); });
  // The test is on the type the dialog was opened with, not on the current mode. Opened for
  // PayPal, the player can switch away and back; opened for the gift card, a tap here does
  // nothing.
  On(v->paypalModeButton, [this, type] {
    if (type == CashMode::Paypal) OnPaypalModelButtonClick();
  });
  On(v->amazonModeButton, [this] { OnAmazonModeButtonClick(); });
  On(v->cashoutWithPaypalButton, [this] { OnCashOutWithPaypalButtonClick(); });
  On(v->cashoutWithAmazonButton, [this] { OnCashOutWithAmazonButtonClick(); });
  On(v->ruleButton, [this] { OnRuleButtonClick(); });

  const std::string& last = GameRuntime::Instance()->GetUserData().LastCashOutEmail();
  if (!last.empty() && IsValidEmail(last) && v->emailInputField) {
    v->emailInputField->SetTextWithoutNotify(last);
    OnInputEmail(last);
  }
  // CashOut sends this event after a success, so the dialog fetches its own new balance through
  // the same path as the others.
  GetEventComp()->Listen<UIEvents::UpdateBalanceUI>([this](const UIEvents::UpdateBalanceUI&) { RefreshUI(); });
}

void CashOutDialog::RefreshUI() {
  CashOutView* v = View();
  // The flag goes up before the request so that an answer given at once can still clear it. Until
  // then balance holds the previous figure, which is why SubmittableCents refuses to compare
  // against it.
  refreshing = true;
  SetActive(v->balanceGo, false);
  SetActive(v->waitingGo, true);
  engine::Ref<CashOutDialog> self(this);
  GameRuntime::Instance()->GetBalance([self](int cent, int) {
    // The dialog may have closed while the request was under way, so both it and its view are
    // tested before use.
    if (!self || !self->View()) return;
    self->balance = cent;
    self->UpdateBalance(cent);
    SetActive(self->View()->balanceGo, true);
    SetActive(self->View()->waitingGo, false);
    self->refreshing = false;
  });
}

void CashOutDialog::UpdateBalance(int cent) {
  if (View() && View()->balanceText) View()->balanceText->SetText(CashRoutes::FormatCents(cent));
}

void CashOutDialog::UpdateAmounts() {
  CashOutView* v = View();
  // Each amount is written twice, because a button has separate objects for its chosen and
  // unchosen looks. An amount of 20 reads "$ 20" on both. The view needs a text slot of each kind
  // for every amount.
  for (std::size_t i = 0; i < cashOutAmounts.size(); ++i) {
    const std::string label = "$ " + std::to_string(cashOutAmounts[i]);
    if (v->onAmonutTexts[i]) v->onAmonutTexts[i]->SetText(label);
    if (v->offAmountTexts[i]) v->offAmountTexts[i]->SetText(label);
  }
}

void CashOutDialog::SelectAmount(int index) {
  // An index out of range changes nothing, so selectCashOutAmountIndex stays usable as an index
  // into cashOutAmounts.
  if (index < 0 || index >= static_cast<int>(cashOutAmounts.size())) return;
  selectCashOutAmountIndex = index;
  CashOutView* v = View();
  // Each button shows one of its two looks: with index 1, the second is on and the first and third
  // are off.
  for (int i = 0; i < 3; ++i) {
    SetActive(v->onGos[i], i == index);
    SetActive(v->offGos[i], i != index);
  }
}

void CashOutDialog::SelectMode(int newMode) {
  CashOutView* v = View();
  // The position in the view's lists is compared with the mode value, so their order must follow
  // the CashMode values. The length of modeOnGos sets the range, and the other two lists must be
  // at least as long.
  for (int i = 0; i < static_cast<int>(v->modeOnGos.size()); ++i) {
    SetActive(v->modeOnGos[i], i == newMode);
    SetActive(v->modeButtonGos[i], i == newMode);
    SetActive(v->modeOffGos[i], i != newMode);
  }
  mode = newMode;
}

void CashOutDialog::Prompt(const std::string& key) {
  GetEventComp()->Send(UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate(key)));
}

void CashOutDialog::OnInputEmail(const std::string& emailStr) {
  if (refreshing) {
    if (View() && View()->emailInputField) View()->emailInputField->SetTextWithoutNotify("");
    return;
  }
  if (IsValidEmail(emailStr)) {
    email = emailStr;
    emailValid = true;
    // Just an address that passed the check is stored as the last one used.
    GameRuntime::Instance()->GetUserData().SetLastCashOutEmail(emailStr);
    return;
  }
  // The earlier address stays in email, but the cleared flag keeps SubmittableCents from letting
  // it go out.
  emailValid = false;
  Prompt("TID_CODE_INVALID_EMAIL");
}

void CashOutDialog::OnCashOutAmount1ButtonClick() {
  if (!refreshing) SelectAmount(0);
}
void CashOutDialog::OnCashOutAmount2ButtonClick() {
  if (!refreshing) SelectAmount(1);
}
void CashOutDialog::OnCashOutAmount3ButtonClick() {
  if (!refreshing) SelectAmount(2);
}

// The checks both submit buttons make, in order; the amount in cents when the request may go, else 0.
int CashOutDialog::SubmittableCents() {
  // Refused without a prompt, as the waiting mark is already showing that the balance is on its
  // way.
  if (refreshing) return 0;
  if (!emailValid) {
    Prompt("TID_CODE_INVALID_EMAIL");
    return 0;
  }
  const int cashCent = SelectedCents();
  // A balance equal to the amount is enough: with 2000 cents, a request for 2000 goes through and
  // one for 2001 doesn't. The prompt names the amount as it stands on the button, not in cents.
  if (balance < cashCent) {
    GetEventComp()->Send(UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->TranslateFormat(
        "TID_CODE_NOT_ENOUGH_CASH", {cashOutAmounts[selectCashOutAmountIndex]})));
    return 0;
  }
  return cashCent;
}

void CashOutDialog::OnCashOutWithPaypalButtonClick() {
  const int cashCent = SubmittableCents();
  if (cashCent <= 0) return;
  // Asked after the shared checks, so a bad address or a short balance is reported before PayPal
  // being unavailable.
  if (!GameRuntime::CanUsePaypal()) return Prompt("TID_CODE_CASHOUT_UNAVAILABLE");
  CashOut(CashMode::Paypal, cashCent, email, "", GameRuntime::Instance()->GetUserData().CashOutIndex());
}

void CashOutDialog::OnCashOutWithAmazonButtonClick() {
  const int cashCent = SubmittableCents();
  if (cashCent <= 0) return;
  // The address goes in the gift slot and the PayPal slot stays empty; the PayPal button fills
  // them the other way round.
  CashOut(CashMode::Amazon, cashCent, "", email, GameRuntime::Instance()->GetUserData().CashOutIndex());
}

void CashOutDialog::CashOut(int cashoutType, int cashCent, const std::string& ppEmail, const std::string& email4gift,
                            int index) {
  MainWaitingDialog::ShowWaiting(true, {}, false);
  engine::Ref<CashOutDialog> self(this);
  GameRuntime::Instance()->CashOut(cashoutType, cashCent, ppEmail, email4gift, index, [self](bool ok) {
    // The waiting screen comes down first, on success and failure alike, or a failed request would
    // leave it up. After a failure the dialog stays open with its entries, so the player can try
    // again.
    MainWaitingDialog::HideWaiting(false);
    if (!ok) return;
    // Stops further taps on this dialog, so the same request isn't sent again while the
    // confirmation comes up.
    if (self) self->SetTouchEnabled(false);
    // The events go through the global manager and not the dialog's own component, because this
    // part also runs when the dialog has gone.
    EventManager* bus = EventManager::Instance();
    bus->Send(UIEvents::UpdateBalanceUI::Create());
    bus->Send(
        UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate("TID_CODE_CASH_OUT_PROCESSING")));
    bus->Send(SceneEvents::OpenCashPopupDialog::Create(
        [] { EventManager::Instance()->Send(SceneEvents::SwitchToMainInfoDialog::Create(ShiftDir::None)); }));
  });
}

void CashOutDialog::OnRuleButtonClick() {
  PlaySound("click");
  CashRoutes::OpenRules();
}

void CashOutDialog::OnCloseButtonClick() { CloseDialog(); }

// ---- CashPopupDialog ----

void CashPopupDialog::SetView(ViewBase* view) {
  if (auto* typed = dynamic_cast<CashPopupView*>(view)) view_ = typed;
}

void CashPopupDialog::OnSceneRouted(const GameEvent& request) {
  if (auto* open = dynamic_cast<const SceneEvents::OpenCashPopupDialog*>(&request)) Init(open->onClose);
}

void CashPopupDialog::Init(std::function<void()> onClose) {
  TopBarHold::Push(this, TopFlags::NONE);
  OnClose = std::move(onClose);
  CashPopupView* v = View();
  QM_ENSURE(v);
  On(v->closeButton, [this] { OnCloseButtonClick(); });
  On(v->gotButton, [this] { OnGotButtonClick(); });
}

// Runs the continuation once, whichever button is tapped and however often.
void CashPopupDialog::OnCloseButtonClick() {
  if (closed_) return;
  closed_ = true;
  // Copied before closing, so the continuation doesn't depend on the dialog's members once
  // CloseDialog has run.
  auto onClose = OnClose;
  CloseDialog();
  GameUtils::SafeCall(onClose);
}

// ---- TransactionRecordItem ----

void TransactionRecordItem::RemapReferences(const engine::CloneMap& map) {
  // Covers each reference that Init writes through, so a cloned row fills its own texts and lines
  // rather than those of the row it was copied from. A new reference field has to be added here
  // too.
  map.Remap(timestampText, emailText, cashText, stateText, splitLine4Paypal, splitLine4Amazon);
}

void TransactionRecordItem::Init(const TransactionRecord& record) {
  LocalizationManager* text = LocalizationManager::Instance();
  // The stored time is taken as UTC and turned into the device's local time for display.
  if (timestampText) timestampText->SetText(DateTime::FromUtc(record.timestamp).ToLocalTime().ToGeneralString());
  // Type 1 is a gift card and type 0 is PayPal; each has its own address field and dividing line.
  // For another value the address text and both lines stay as the template left them.
  if (record.cashoutType == 1) {
    if (emailText) emailText->SetText(text->TranslateFormat("TID_CODE_EMAIL_FOR_GIFT", {record.email4gift}));
    SetActive(splitLine4Paypal, false);
    SetActive(splitLine4Amazon, true);
  } else if (record.cashoutType == 0) {
    if (emailText) emailText->SetText(text->TranslateFormat("TID_CODE_PAY_PAL_EMAIL", {record.email}));
    SetActive(splitLine4Paypal, true);
    SetActive(splitLine4Amazon, false);
  }
  // A state that is neither Success nor Failed is shown as still processing.
  const char* state = record.state == TransactionRecord::Success  ? "TID_CODE_CO_SUCCESS"
                      : record.state == TransactionRecord::Failed ? "TID_CODE_CO_FAILED"
                                                                  : "TID_CODE_CO_PROCESSING";
  if (stateText) stateText->SetText(text->Translate(state));
  if (cashText) cashText->SetText("+$" + CashRoutes::FormatCents(record.cashCent));
}

// ---- TransactionRecordDialog ----

void TransactionRecordDialog::SetView(ViewBase* view) {
  if (auto* typed = dynamic_cast<TransactionRecordView*>(view)) view_ = typed;
}

void TransactionRecordDialog::OnSceneRouted(const GameEvent& request) {
  if (dynamic_cast<const SceneEvents::OpenTransactionRecordDialog*>(&request)) Init();
}

void TransactionRecordDialog::InitTopBar() { CommonTopLayer::PushState(DialogName(), 0, false); }

void TransactionRecordDialog::Init() {
  InitTopBar();
  // Pointers are sorted instead of copies of the records, so the container they point into must
  // stay unchanged until the rows have been filled.
  std::vector<const TransactionRecord*> records;
  for (const auto& [id, record] : GameRuntime::Instance()->GetUserData().GetAllTransactionRecords()) {
    records.push_back(&record);
  }
  // Oldest first: timestamps 30, 10, 20 come out as 10, 20, 30. Records with equal times keep the
  // order in which the container gave them.
  std::stable_sort(records.begin(), records.end(),
                   [](const TransactionRecord* a, const TransactionRecord* b) { return a->timestamp < b->timestamp; });
  for (const TransactionRecord* record : records) AddRecord(*record);
  // Comes after the rows are added, so that the fitted height takes them in.
  if (View() && View()->recordTemp) kit::FitHeight(View()->recordTemp->transform()->parent()->asRectTransform());
  if (View()) On(View()->closeButton, [this] { OnCloseButtonClick(); });
}

void TransactionRecordDialog::AddRecord(const TransactionRecord& record) {
  TransactionRecordView* v = View();
  if (!v || !v->recordTemp) return;
  engine::GameObject* original = v->recordTemp->gameObject();
  // The clone goes under the same parent as the template row, which stays in place as the model
  // for the next record. It is then activated explicitly, so the template itself may be inactive.
  engine::GameObject* row = engine::Resources::Instantiate(*original, original->transform()->parent());
  if (!row) return;
  row->SetActive(true);
  if (auto* item = row->GetComponent<TransactionRecordItem>()) item->Init(record);
}

void TransactionRecordDialog::OnCloseButtonClick() {
  PlaySound("click");
  ExitDialog();
}

void TransactionRecordDialog::ExitDialog() {
  // Once closing has begun, a further call must not pop the top bar state that InitTopBar pushed a
  // single time.
  if (IsClosing) return;
  CommonTopLayer::PopState(DialogName(), false);
  UIManager::Instance()->PopDialog(this);
}
