/*
 * Lets the player type a nickname: the end of an edit checks the text, and confirm stores it,
 * tells the listeners and closes. The two steps are linked by nickNameChecked, so confirm does
 * nothing but click until a name has passed. SetView has to come before the opening event, because
 * Init requires the view.
 */
#include "screens/meta/nick_name_dialog.h"

#include <algorithm>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/tables/table_manager.h"
#include "engine/ascii.h"
#include "engine/invariant.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "runtime/game_runtime.h"
#include "ui/common_top_layer.h"

void NickNameDialog::SetView(ViewBase* view) {
  // A view of another type is ignored and the current one stays.
  if (auto* typed = dynamic_cast<NickNameView*>(view)) view_ = typed;
}

void NickNameDialog::OnSceneRouted(const GameEvent& request) {
  if (dynamic_cast<const SceneEvents::OpenNickNameDialog*>(&request)) Init();
}

// The last argument has to match the one PlayExitAnim gives to PopState.
void NickNameDialog::InitTopBar() { CommonTopLayer::PushState(DialogName(), 0, false); }

void NickNameDialog::Init() {
  NickNameView* v = View();
  QM_ENSURE(v);
  InitTopBar();
  if (v->closeButton) v->closeButton->onClick().AddListener([this] { OnBackButtonClick(); });
  if (v->confirmButton) v->confirmButton->onClick().AddListener([this] { OnConfirmButtonClick(); });
  if (v->inputField) {
    v->inputField->onEndEdit().AddListener([this](const std::string& text) { CheckNickName(text); });
    // The field counts code points, so a name is never cut inside a character.
    auto row = TableManager::Instance().GetGameConfigByID(1);
    // Without the config row, or with a limit of zero or less, the field keeps the limit it has.
    if (row && row->NicknameMaxChar() > 0) v->inputField->SetCharacterLimit(row->NicknameMaxChar());
  }
}

void NickNameDialog::CheckNickName(const std::string& nickName) {
  // Trimming serves the test only: three spaces count as empty, while a name with a space at its
  // end passes.
  if (engine::AsciiTrim(nickName).empty()) {
    EventManager::Instance()->Send(
        UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate("TID_CODE_NICKNAME_NOT_NULL")));
    // Takes back an earlier pass, so that a good name later blanked out cannot be confirmed.
    nickNameChecked = false;
    return;
  }
  nickNameChecked = true;
}

void NickNameDialog::OnConfirmButtonClick() {
  PlaySound("click");
  if (!nickNameChecked || !View() || !View()->inputField) return;
  UserData& data = GameRuntime::Instance()->GetUserData();
  data.SetNickname(View()->inputField->text());
  data.SetIsDefaultNickname(false);
  // Both events follow the stored values, so a listener that reads the user data finds the new
  // name.
  EventManager::Instance()->Send(UIEvents::UpdateRedPoint::Create());
  EventManager::Instance()->Send(UIEvents::UpdateNickName::Create());
  PlayExitAnim();
}

void NickNameDialog::OnBackButtonClick() {
  PlaySound("click");
  PlayExitAnim();
}

void NickNameDialog::PlayExitAnim() {
  CommonTopLayer::PopState(DialogName(), false);
  UIManager::Instance()->PopDialog(this);
}
