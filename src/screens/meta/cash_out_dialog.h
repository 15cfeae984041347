#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "data/transaction_record.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class RectTransform;
class Text;
}  // namespace engine

class CashOutView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Text> balanceText;
  engine::Ref<engine::InputField> emailInputField;
  engine::Ref<engine::Button> cashoutWithPaypalButton, cashoutWithAmazonButton;
  std::array<engine::Ref<engine::GameObject>, 3> onGos, offGos;
  std::array<engine::Ref<engine::Text>, 3> onAmonutTexts, offAmountTexts;
  engine::Ref<engine::Button> amount1Button, amount2Button, amount3Button;
  engine::Ref<engine::GameObject> balanceGo, waitingGo;
  engine::Ref<engine::Button> ruleButton;
  std::array<engine::Ref<engine::GameObject>, 2> modeOnGos, modeOffGos, modeButtonGos;
  engine::Ref<engine::Button> paypalModeButton, amazonModeButton;
};

// The cash-out form: one of three amounts, a route and an e-mail address, posted to our server.
class CashOutDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Cash_Out_Dialog";
  // The longest address a mailbox can have; the field holds no more.
  static constexpr int MAX_EMAIL_LENGTH = 254;

  struct CashMode {
    static constexpr int Paypal = 0;
    static constexpr int Amazon = 1;
  };

  void SetView(ViewBase* view) override;
  CashOutView* View() const { return view_.Get(); }
  void OnSceneRouted(const GameEvent& request) override;
  bool IsIgnoreBlackBG() const override { return true; }
  void OnBackKey() override { OnCloseButtonClick(); }

  void Init(int type);
  void RefreshUI();
  void UpdateAmounts();
  void SelectAmount(int index);
  void SelectMode(int mode);
  // The address rule: optional white space, a local part of [A-Za-z0-9_-]+ then any ".word" groups,
  // "@", one or more "word." groups and a last label of 2 to 5 word characters, optional white
  // space. Word characters are ASCII letters, digits and '_'. Checked in one pass, without
  // backtracking, and refused above MAX_EMAIL_LENGTH.
  static bool IsValidEmail(const std::string& emailStr);
  void OnInputEmail(const std::string& emailStr);
  void UpdateBalance(int cent);
  void CashOut(int cashoutType, int cashCent, const std::string& email, const std::string& email4gift, int index);

  void OnCloseButtonClick();
  void OnRuleButtonClick();
  void OnPaypalModelButtonClick() { SelectMode(CashMode::Paypal); }
  void OnAmazonModeButtonClick() { SelectMode(CashMode::Amazon); }
  void OnCashOutAmount1ButtonClick();
  void OnCashOutAmount2ButtonClick();
  void OnCashOutAmount3ButtonClick();
  void OnCashOutWithPaypalButtonClick();
  void OnCashOutWithAmazonButtonClick();

  bool refreshing = false;
  int balance = 0;
  int mode = CashMode::Paypal;
  std::array<int, 3> cashOutAmounts{20, 40, 60};
  int selectCashOutAmountIndex = 0;
  std::string email;
  bool emailValid = false;

 private:
  void Prompt(const std::string& key);
  int SubmittableCents();
  int SelectedCents() const { return cashOutAmounts[selectCashOutAmountIndex] * 100; }
  engine::Ref<CashOutView> view_;
};

class CashPopupView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton, gotButton;
};

// The confirmation after a cash-out request went through.
class CashPopupDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Cash_Popup_Dialog";

  void SetView(ViewBase* view) override;
  CashPopupView* View() const { return view_.Get(); }
  void OnSceneRouted(const GameEvent& request) override;

  void Init(std::function<void()> onClose);
  void OnCloseButtonClick();
  void OnGotButtonClick() { OnCloseButtonClick(); }

  std::function<void()> OnClose;

 private:
  bool closed_ = false;
  engine::Ref<CashPopupView> view_;
};

// One row of the history.
class TransactionRecordItem : public ComponentBase {
 public:
  engine::Ref<engine::Text> timestampText, emailText, cashText, stateText;
  engine::Ref<engine::GameObject> splitLine4Paypal, splitLine4Amazon;

  void Init(const TransactionRecord& record);

  std::unique_ptr<engine::Component> Clone() const override { return CloneAs(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
};

class TransactionRecordView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::RectTransform> content;
  // The hidden row in the list: each record is a copy of it beside it.
  engine::Ref<TransactionRecordItem> recordTemp;
};

// The cash-out history, oldest first.
class TransactionRecordDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Transcation_Record_Dialog";

  void SetView(ViewBase* view) override;
  TransactionRecordView* View() const { return view_.Get(); }
  void OnSceneRouted(const GameEvent& request) override;

  void Init();
  void InitTopBar();
  void AddRecord(const TransactionRecord& record);
  void ExitDialog();
  void OnCloseButtonClick();

 private:
  engine::Ref<TransactionRecordView> view_;
};
