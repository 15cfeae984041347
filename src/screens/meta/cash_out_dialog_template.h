#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The templates of the cash-out form "Dialogs/Cash_Out_Dialog", its confirmation
// "Dialogs/Cash_Popup_Dialog", the history "Dialogs/Transcation_Record_Dialog" and its row.
class CashOutDialogTemplates {
 public:
  static constexpr const char* FORM_PATH = "Dialogs/Cash_Out_Dialog";
  static constexpr const char* POPUP_PATH = "Dialogs/Cash_Popup_Dialog";
  static constexpr const char* HISTORY_PATH = "Dialogs/Transcation_Record_Dialog";

  static void Register();
  static engine::GameObject* BuildForm(engine::Transform* parent);
  static engine::GameObject* BuildPopup(engine::Transform* parent);
  static engine::GameObject* BuildHistory(engine::Transform* parent);
  static engine::GameObject* BuildRow(engine::Transform* parent);
};
