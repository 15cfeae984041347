/*
 * Runs the profile page: Init pushes the top-bar state, draws the player's data, subscribes to
 * changes and wires the two edit buttons. Edits happen in other dialogs, opened through scene
 * events; their results come back as update events that redraw just the matching part. The
 * dialog's name ties it to the top bar, as the tag of the pushed state and the filter on button
 * clicks.
 */
#include "screens/meta/user_info_dialog.h"

#include <algorithm>
#include <cctype>

#include "core/bi_events.h"
#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/ui_events.h"
#include "engine/ascii.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "ui/common_top_layer.h"
#include "ui/top_flags.h"

std::string UserInfoDialog::DisplayNickname() {
  std::string name = GameRuntime::Instance()->GetUserData().Nickname();
  // The trimmed copy is used for the test alone: a name of three spaces shows as "Player", while "
  // Ann " keeps its spaces.
  return engine::AsciiTrim(name).empty() ? "Player" : name;
}

void UserInfoDialog::OnSceneRouted(const GameEvent& request) {
  if (dynamic_cast<const SceneEvents::OpenUserInfoDialog*>(&request)) Init();
}

void UserInfoDialog::Init() {
  InitTopBar();
  // Drawn once before listening, because the events only announce later changes.
  RefreshUserInfo();
  ListenUserInfoChanged();
  InitButtons();
}

void UserInfoDialog::InitTopBar() {
  // Pushed under the dialog's name; ExitDialog must pop the same name.
  CommonTopLayer::PushState(DialogName(), TopFlags::BACK_BTN_SHOW | TopFlags::SETTING_BTN_SHOW, false);
  auto events = GetEventComp();
  events->Listen<TopButtonEvents::BackButtonClick>([this](const TopButtonEvents::BackButtonClick& e) {
    // Top-bar clicks carry the tag of the state they belong to, so a click meant for another
    // dialog is ignored here.
    if (e.tag == DialogName()) ExitDialog();
  });
  events->Listen<TopButtonEvents::SettingButtonClick>([this](const TopButtonEvents::SettingButtonClick& e) {
    if (e.tag != DialogName()) return;
    GetEventComp()->Send(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::SETTING));
    GetEventComp()->Send(SceneEvents::OpenSettingDialog::Create());
  });
}

void UserInfoDialog::RefreshUserInfo() {
  RefreshNickname();
  RefreshProfilePhoto();
  RefreshUID();
  RefreshRedPoint();
}

void UserInfoDialog::ListenUserInfoChanged() {
  auto events = GetEventComp();
  // Each event redraws its own part. The user id has no event and is set only by RefreshUserInfo.
  events->Listen<UIEvents::UpdateNickName>([this](const UIEvents::UpdateNickName&) { RefreshNickname(); });
  events->Listen<UIEvents::UpdateProfilePhoto>([this](const UIEvents::UpdateProfilePhoto&) { RefreshProfilePhoto(); });
  events->Listen<UIEvents::UpdateRedPoint>([this](const UIEvents::UpdateRedPoint&) { RefreshRedPoint(); });
}

void UserInfoDialog::InitButtons() {
  UserInfoView* v = View();
  if (!v) return;
  if (v->iconButton) v->iconButton->onClick().AddListener([this] { OnIconButtonClick(); });
  if (v->userNameButton) v->userNameButton->onClick().AddListener([this] { OnNameButtonClick(); });
}

void UserInfoDialog::ExitDialog() {
  // The name is read first: the close may end with the dialog gone.
  const std::string name = DialogName();
  CloseDialog();
  // Uses the local copy, and nothing after the close may touch a member.
  CommonTopLayer::PopState(name, false);
}

void UserInfoDialog::OnIconButtonClick() {
  PlaySound("click");
  GetEventComp()->Send(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::PF_CG_AVA));
  GetEventComp()->Send(SceneEvents::OpenProfilePhotoDialog::Create());
}

void UserInfoDialog::OnNameButtonClick() {
  PlaySound("click");
  GetEventComp()->Send(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::PF_CG_NAME));
  GetEventComp()->Send(SceneEvents::OpenNickNameDialog::Create());
}

void UserInfoDialog::RefreshNickname() {
  if (UserInfoView* v = View(); v && v->nicknameText) v->nicknameText->SetText(DisplayNickname());
}

void UserInfoDialog::RefreshProfilePhoto() {
  // The photo arrives through a callback, so the lambda holds a Ref instead of a bare `this` and
  // tests it, the view and the image before use. A null sprite keeps the picture already shown.
  engine::Ref<UserInfoDialog> self(this);
  GameRuntime::Instance()->GetUserProfilePhoto([self](std::shared_ptr<engine::Sprite> sprite) {
    if (self && self->View() && self->View()->headIconImage && sprite) self->View()->headIconImage->SetSprite(sprite);
  });
}

void UserInfoDialog::RefreshUID() {
  if (UserInfoView* v = View(); v && v->userIdText) {
    v->userIdText->SetText(std::to_string(GameRuntime::Instance()->GetAccount().UserId()));
  }
}

void UserInfoDialog::RefreshRedPoint() {
  UserInfoView* v = View();
  if (!v) return;
  UserData& data = GameRuntime::Instance()->GetUserData();
  // The two points are independent: a player with a chosen nickname but the default avatar sees
  // only the one on the picture.
  if (v->iconRedPointGo) v->iconRedPointGo->SetActive(data.IsDefaultAvater());
  if (v->nickRedPointGo) v->nickRedPointGo->SetActive(data.IsDefaultNickname());
}
