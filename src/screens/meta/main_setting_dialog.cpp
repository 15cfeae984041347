/*
 * Runs the settings pop-up: it turns taps into changed settings, web pages, other dialogs, mail
 * and account linking. Init wires the buttons, subscribes to setting events and then draws the
 * link and voice parts. The music, sound and notification taps write to GameSettings and leave the
 * drawing to the event handlers, while the voice taps redraw at once. Linking swaps the guest
 * session for a social one, or back, under a waiting overlay; its callback may outlast the pop-up,
 * so it works through the global managers and touches the dialog only if that still exists.
 */
#include "screens/meta/main_setting_dialog.h"

#include <string>
#include <vector>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/iap_events.h"
#include "core/property_events.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/user_data_events.h"
#include "data/account_events.h"
#include "data/base_puzzle_data.h"
#include "data/game_settings.h"
#include "data/localization_manager.h"
#include "data/player_scene_events.h"
#include "data/project_config.h"
#include "data/tables/table_manager.h"
#include "engine/invariant.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "platform/native_payloads.h"
#include "platform/platform.h"
#include "runtime/ad_manager.h"
#include "runtime/audio_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/grant_ledger.h"
#include "ui/common_top_layer.h"
#include "ui/main_waiting_dialog.h"

namespace {

std::string Tr(const std::string& key) { return LocalizationManager::Instance()->Translate(key); }

// A button the template lacks is passed over, so one absent slot does not stop the rest from being
// wired.
void Listen(engine::Button* button, std::function<void()> handler) {
  if (button) button->onClick().AddListener(std::move(handler));
}

engine::GameObject* Go(engine::Button* button) { return button ? button->gameObject() : nullptr; }

void SetActive(engine::GameObject* go, bool active) {
  if (go) go->SetActive(active);
}

}  // namespace

void MainSettingDialog::SetView(ViewBase* view) {
  // A view of another type is ignored and the one already held stays.
  if (auto* typed = dynamic_cast<MainSettingView*>(view)) view_ = typed;
}

void MainSettingDialog::OnSceneRouted(const GameEvent& request) {
  if (dynamic_cast<const SceneEvents::OpenSettingDialog*>(&request)) Init();
}

std::string MainSettingDialog::VersionLine() {
  // The user's group number becomes the last part: version 1.4 in group 3 reads "Version 1.4.3".
  // The support mail uses the same line.
  return "Version " + ProjectConfig::APP_VERSION + "." +
         std::to_string(GameRuntime::Instance()->GetUserData().GroupId());
}

void MainSettingDialog::Init() {
  MainSettingView* v = View();
  QM_ENSURE(v);
  InitTopBar();
  AdManager* ads = AdManager::Instance();
  // BannerHeight becomes the lower offset: a banner of 150 lifts the pop-up's bottom edge by 150,
  // and the left offset stays 0.
  if (ads && ads->IsBannerShowing()) {
    // Above the banner, so the bottom buttons stay reachable.
    if (auto* rt = rectTransfrom()) rt->SetOffsetMin({0, static_cast<float>(ads->BannerHeight)});
  }
  InitButtons();
  if (v->versionText) v->versionText->SetText(VersionLine());

  auto events = GetEventComp();
  // Each switch is drawn from the value the event carries, so a change made elsewhere shows here
  // too. The view is tested again because the event can come long after Init.
  events->Listen<PropertyEvents::SoundEnabled>([this](const PropertyEvents::SoundEnabled& e) {
    if (View()) SetSwitchState(View()->soundOnGo.Get(), View()->soundOffGo.Get(), e.enabled);
  });
  events->Listen<PropertyEvents::MusicEnabled>([this](const PropertyEvents::MusicEnabled& e) {
    if (View()) SetSwitchState(View()->musicOnGo.Get(), View()->musicOffGo.Get(), e.enabled);
  });
  events->Listen<PropertyEvents::NotificationEnabled>([this](const PropertyEvents::NotificationEnabled& e) {
    if (View()) SetSwitchState(View()->notificationOnGo.Get(), View()->notificationOffGo.Get(), e.enabled);
  });
  // An account change can alter both the label on the Facebook button and which of the link
  // buttons is offered, so both are redone.
  events->Listen<UIEvents::UpdateSocailButtonState>([this](const UIEvents::UpdateSocailButtonState&) {
    UpdateFBLoginState();
    CheckHideLoginButton();
  });

  // The optional buttons start hidden with their flags cleared, and the Facebook one is then
  // turned on if the project enables it. Button and flag go together, because CheckHideLoginButton
  // reads the flag to decide what a guest is shown.
  SetActive(Go(v->appleConnectButton.Get()), false);
  isAppleUsed = false;
  SetActive(Go(v->fbConnectButton.Get()), false);
  isFBUsed = false;
  SetActive(Go(v->restoreButton.Get()), false);
  if (ProjectConfig::FB_ENABLE) {
    SetActive(Go(v->fbConnectButton.Get()), true);
    isFBUsed = true;
  }
  UpdateFBLoginState();
  CheckHideLoginButton();
  SetActive(Go(v->restoreButton.Get()), false);
  UpdateVoiceTypeState();
}

// Held, not pushed: however the pop-up goes (its buttons, the back key, a cleared stack), the bar's
// state under its name goes with it.
void MainSettingDialog::InitTopBar() { TopBarHold::Push(this, TopFlags::NONE); }

void MainSettingDialog::InitButtons() {
  MainSettingView* v = View();
  Listen(v->closeButton.Get(), [this] { OnCloseButtonClick(); });
  Listen(v->musicButton.Get(), [this] { OnMusicButtonClick(); });
  Listen(v->soundButton.Get(), [this] { OnSoundButtonClick(); });
  Listen(v->notificationButton.Get(), [this] { OnNotificationButtonClick(); });
  Listen(v->appleConnectButton.Get(), [this] { OnAppleButtonClick(); });
  Listen(v->fbConnectButton.Get(), [this] { OnLianbookButtonClick(); });
  Listen(v->contactUsButton.Get(), [this] { OnContactUsButtonClick(); });
  Listen(v->privacyPolicyButton.Get(), [this] { OnPrivacyPolicyButtonClick(); });
  Listen(v->termsOfServiceButton.Get(), [this] { OnTermsOfServiceButtonClick(); });
  Listen(v->rateUsButton.Get(), [this] { OnRateUsButtonClick(); });
  Listen(v->howToPlayButton.Get(), [this] { OnHowTopPlayButtonClick(); });
  Listen(v->shareButton.Get(), [this] { OnShareButtonClick(); });
  Listen(v->restoreButton.Get(), [this] { OnRestoreButtonClick(); });
  Listen(v->maleVoice.Get(), [this] { OnMaleButtonClick(); });
  Listen(v->femaleVoice.Get(), [this] { OnFemaleButtonClick(); });
  Listen(v->voiceButton.Get(), [this] { OnVoiceButtonClick(); });
  Listen(v->faqButton.Get(), [this] { OnFAQButtonClick(); });
}

// Exactly one of the pair is left showing, provided both objects exist.
void MainSettingDialog::SetSwitchState(engine::GameObject* onGo, engine::GameObject* offGo, bool isOn) {
  SetActive(onGo, isOn);
  SetActive(offGo, !isOn);
}

void MainSettingDialog::CheckHideLoginButton() {
  MainSettingView* v = View();
  if (!v || !v->appleConnectButton) return;
  // One link at a time: an Apple login hides the Facebook button and the reverse, and a guest gets
  // back the buttons whose flags are set. Other login types change nothing.
  switch (GameRuntime::Instance()->GetAccount().mLoginType()) {
    case Account::apple:
      if (isFBUsed) SetActive(Go(v->fbConnectButton.Get()), false);
      break;
    case Account::facebook: SetActive(Go(v->appleConnectButton.Get()), false); break;
    case Account::kvGuest:
      if (isAppleUsed) SetActive(Go(v->appleConnectButton.Get()), true);
      if (isFBUsed) SetActive(Go(v->fbConnectButton.Get()), true);
      break;
  }
}

// The waiting overlay is hidden by the link callbacks that showed it, never here: a redraw on its
// own must not take down an overlay another request owns.
void MainSettingDialog::UpdateFBLoginState() {
  MainSettingView* v = View();
  if (!v || !v->fbConnectButton) return;
  // The account is the source of truth; the flag is a copy that decides whether the next tap
  // offers to link or to unlink.
  isFBLoggedIn = GameRuntime::Instance()->GetAccount().mLoginType() == Account::facebook;
  // The logout object takes the "on" place, so a linked player is offered the way out.
  SetSwitchState(v->fbLogoutGo.Get(), v->fbLoginGo.Get(), isFBLoggedIn);
  SetTouchEnabled(true);
}

void MainSettingDialog::UpdateAppleLoginState() {
  MainSettingView* v = View();
  if (!v || !v->appleConnectButton) return;
  isAppleLoggedIn = GameRuntime::Instance()->GetAccount().mLoginType() == Account::apple;
  SetSwitchState(v->appleLogoutGo.Get(), v->appleLoginGo.Get(), isAppleLoggedIn);
  SetTouchEnabled(true);
}

void MainSettingDialog::OnMusicButtonClick() {
  GameSettings& settings = *GameSettings::Instance();
  // The switch is not redrawn here; the MusicEnabled handler set up in Init does that.
  settings.SetMusicEnabled(!settings.MusicEnabled());
  PlaySound("click");
}

void MainSettingDialog::OnSoundButtonClick() {
  GameSettings& settings = *GameSettings::Instance();
  settings.SetSoundEnabled(!settings.SoundEnabled());
  PlaySound("click");
}

void MainSettingDialog::OnNotificationButtonClick() {
  GameSettings& settings = *GameSettings::Instance();
  settings.SetNotificationEnabled(!settings.NotificationEnabled());
  PlaySound("click");
}

void MainSettingDialog::SetVoiceButtonShown(engine::Button* button, bool chosen) {
  if (!button) return;
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) {
    // The unchosen voice fades to alpha 0 instead of being deactivated: the object stays in place
    // and its button can still be tapped.
    image->SetColor(engine::Color{1, 1, 1, chosen ? 1.0f : 0.0f});
  }
}

// Draws the whole voice section from the stored settings. Init subscribes to no voice event, so
// whoever changes the voice setting has to bring the display up to date.
void MainSettingDialog::UpdateVoiceTypeState() {
  MainSettingView* v = View();
  QM_ENSURE(v);
  const GameSettings& settings = *GameSettings::Instance();
  SetSwitchState(v->voiceOnGo.Get(), v->voiceOffGo.Get(), settings.VoiceEnabled());
  SetActive(v->voiceSelect.Get(), settings.VoiceEnabled());
  SetVoiceButtonShown(v->maleVoice.Get(), settings.IsMaleVoice());
  SetVoiceButtonShown(v->femaleVoice.Get(), !settings.IsMaleVoice());
}

void MainSettingDialog::OnVoiceButtonClick() {
  PlaySound("click");
  GameSettings& settings = *GameSettings::Instance();
  settings.SetVoiceEnabled(!settings.VoiceEnabled());
  UpdateVoiceTypeState();
}

void MainSettingDialog::OnMaleButtonClick() {
  PlaySound("click");
  GameSettings& settings = *GameSettings::Instance();
  // Tested before the setting is stored, so the greeting plays on a change of voice and not on a
  // second tap. After the store the test could not tell the two apart.
  if (!settings.IsMaleVoice()) AudioManager::Instance()->PlayVoice("m_welcome");
  settings.SetIsMaleVoice(true);
  if (MainSettingView* v = View()) {
    SetVoiceButtonShown(v->femaleVoice.Get(), false);
    SetVoiceButtonShown(v->maleVoice.Get(), true);
  }
}

void MainSettingDialog::OnFemaleButtonClick() {
  PlaySound("click");
  GameSettings& settings = *GameSettings::Instance();
  // Mirror of the male case: the greeting needs the male voice to be the one still stored.
  if (settings.IsMaleVoice()) AudioManager::Instance()->PlayVoice("F_welcome");
  settings.SetIsMaleVoice(false);
  if (MainSettingView* v = View()) {
    SetVoiceButtonShown(v->femaleVoice.Get(), true);
    SetVoiceButtonShown(v->maleVoice.Get(), false);
  }
}

void MainSettingDialog::OnFAQButtonClick() { GameRuntime::Instance()->OpenWebPage(FAQ_URL); }
void MainSettingDialog::OnPrivacyPolicyButtonClick() {
  GameRuntime::Instance()->OpenWebPage(ProjectConfig::PRIVACY_URL());
}
void MainSettingDialog::OnTermsOfServiceButtonClick() {
  GameRuntime::Instance()->OpenWebPage(ProjectConfig::TERM_SERVICE_URL());
}
void MainSettingDialog::OnShareButtonClick() { GameRuntime::Instance()->ShareDefault(); }

void MainSettingDialog::OnRateUsButtonClick() {
  PlaySound("click");
  GetEventComp()->Send(SceneEvents::OpenRateUsDialog::Create());
}

void MainSettingDialog::OnHowTopPlayButtonClick() {
  PlaySound("click");
  GetEventComp()->Send(SceneEvents::OpenHowToPlayDialog::Create(PuzzleType::MainStack));
}

void MainSettingDialog::OnRestoreButtonClick() {
  PlaySound("click");
  GetEventComp()->Send(IapEvents::IapRestore::Create());
}

std::string MainSettingDialog::ContactMailBody() {
  Platform* platform = Platform::Instance();
  // The translated text takes these by position: user id is third, platform seventh. Adding or
  // dropping an entry shifts those after it, so the list and the translations must change
  // together. Without a platform object its fields are blank and the mail is still built.
  std::vector<FormatArg> values = {
      VersionLine(),
      std::to_string(ProjectConfig::VERSION_CODE),
      std::to_string(GameRuntime::Instance()->GetAccount().UserId()),
      platform ? platform->GetUDID() : std::string(),
      std::string(),
      std::string(),
      Platform::GetPlatform(),
      platform ? platform->GetPlatformVersion() : std::string(),
      platform ? platform->GetDeviceName() : std::string(),
      GameUtils::GetTimeZone(),
      std::to_string(engine::Screen::width()),
      std::to_string(engine::Screen::height()),
      platform ? platform->GetSystemLanguage() : std::string(),
  };
  return Tr("TID_CODE_EMAIL_BODY") + "\n" +
         LocalizationManager::Instance()->TranslateFormat("TID_CODE_EMAIL_BODY1", values);
}

void MainSettingDialog::OnContactUsButtonClick() {
  PlaySound("click");
  EmailObject mail;
  mail.title = Tr("TID_CODE_EMAIL_TITLE");
  mail.body = ContactMailBody();
  mail.to = ProjectConfig::CONTACT_US_ADDRESS();
  if (Platform* platform = Platform::Instance()) platform->SendEmail(mail);
}

void MainSettingDialog::OnLianbookButtonClick() {
  PlaySound("click");
  // The question dialog keeps this callback, and the settings pop-up may be gone when it is
  // answered.
  engine::Ref<MainSettingDialog> self(this);
  // Unlinking asks for a yes first, with no action on a no; linking goes through the connect
  // dialog. The login or logout starts from the callback, not from this tap.
  if (isFBLoggedIn) {
    GetEventComp()->Send(SceneEvents::OpenCommonMessageDialog::Create(
        Tr("TID_CODE_FB_DISCONNECT_TIP_TITLE"), Tr("TID_CODE_FB_DISCONNECT_TIP_CONTENT"), 7, Tr("TID_UI_YES"),
        [self] {
          if (self) self->DoLianbookLogout();
        },
        Tr("TID_UI_NO"), nullptr, nullptr));
  } else {
    GetEventComp()->Send(SceneEvents::OpenConnectSocailDialog::Create(Account::facebook, [self] {
      if (self) self->DoLianbookLogin();
    }));
  }
}

void MainSettingDialog::OnAppleButtonClick() {
  Platform* platform = Platform::Instance();
  // Where Apple sign-in is not offered by the device, the tap ends here without a sound.
  if (!platform || !platform->IsSignInWithAppleAvailable()) return;
  engine::Ref<MainSettingDialog> self(this);
  if (isAppleLoggedIn) {
    GetEventComp()->Send(SceneEvents::OpenCommonMessageDialog::Create(
        Tr("TID_CODE_APPLE_DISCONNECT_TIP_TITLE"), Tr("TID_CODE_APPLE_DISCONNECT_TIP_CONTENT"), 7, Tr("TID_UI_YES"),
        [self] {
          if (self) self->DoAppleLogout();
        },
        Tr("TID_UI_NO"), nullptr, nullptr));
  } else {
    GetEventComp()->Send(SceneEvents::OpenConnectSocailDialog::Create(Account::apple, [self] {
      if (self) self->DoAppleLogin();
    }));
  }
}

// The login may end after the settings popup has closed: the reward is the player's all the same,
// saved in one write with its once-flag (cleared by the caller); only the flight needs the button.
void MainSettingDialog::PayFirstLinkReward(int coins, engine::Button* from) {
  // With no button to start from, the coins fly from the zero position; the amount is the same.
  const engine::Vector3 origin = from ? from->transform()->position() : engine::Vector3{};
  GameRuntime::Instance()->RewardAndPlayCoinAnim(origin, coins, 10, "connect", nullptr, true);
  EventManager::Instance()->Send(BIEvents::LogCoinGet::Create(coins, BIEvents::LogCoinGet::Reason::SOCIAL_LOGIN));
  // Sent after the coins are added, so the write to local storage includes them.
  EventManager::Instance()->Send(
      UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
  GrantLedger::Note("link reward");
}

void MainSettingDialog::DoLianbookLogin() {
  GameRuntime* runtime = GameRuntime::Instance();
  // Checked against the account and not the cached flag, as the login may have changed while the
  // connect dialog was open.
  if (runtime->GetAccount().mLoginType() != Account::kvGuest) return;
  MainWaitingDialog::ShowWaiting(true, {}, false);
  engine::Ref<MainSettingDialog> self(this);
  EventManager::Instance()->Send(AccountEvents::LogOutEvent::Create(Account::kvGuest));
  EventManager::Instance()->Send(AccountEvents::RequestLoginEvent::Create(Account::facebook, [self](bool ok) {
    // The overlay comes down first and on both outcomes, so a failed login does not leave the
    // screen covered.
    MainWaitingDialog::HideWaiting(false);
    GameRuntime* rt = GameRuntime::Instance();
    UserData& data = rt->GetUserData();
    EventManager* bus = EventManager::Instance();
    if (ok) {
      bus->Send(BIEvents::LogSocialLogin::Create(BIEvents::LogSocialLogin::Reason::FB));
      // Has to be set before UpdateFBLoginState at the end, which reads it back; otherwise the
      // button would be drawn as still unlinked.
      rt->GetAccount().SetmLoginType(Account::facebook);
      bus->Send(UIEvents::ShowPromptText::Create(Tr("TID_CODE_FACEBOOK_LOGIN_SUCCESS")));
      if (self) self->isFBLoggedIn = true;
      if (data.IsFirstFBLogin()) {
        auto row = TableManager::Instance().GetGameConfigByID(1);
        // Cleared before paying, so the save made by PayFirstLinkReward carries both the coins and
        // the used-up flag. If the config row is missing the reward is 0, and the flag is used up
        // all the same.
        data.SetIsFirstFBLogin(false);
        PayFirstLinkReward(row ? row->FirstFbRwd() : 0, self ? self->FbButton() : nullptr);
      }
      data.SetUseFbAvatar(true);
      const std::string name = rt->GetAccount().NickName();
      // An account without a name gives "Player". Even so, both default marks are cleared below,
      // and those are what the Info page's red point looks at.
      data.SetNickname(name.empty() ? "Player" : name);
      data.SetIsDefaultAvater(false);
      data.SetIsDefaultNickname(false);
    } else {
      bus->Send(UIEvents::ShowPromptText::Create(Tr("TID_CODE_FACEBOOK_LOGIN_FAILED")));
    }
    if (self) {
      self->UpdateFBLoginState();
      self->CheckHideLoginButton();
    }
  }));
}

void MainSettingDialog::DoLianbookLogout() {
  if (GameRuntime::Instance()->GetAccount().mLoginType() != Account::facebook) return;
  MainWaitingDialog::ShowWaiting(true, {}, false);
  engine::Ref<MainSettingDialog> self(this);
  EventManager::Instance()->Send(AccountEvents::LogOutEvent::Create(Account::facebook));
  // Unlinking is itself a login, as a guest: the Facebook session is closed, then a guest one is
  // requested, and the callback's result is that of the guest login.
  EventManager::Instance()->Send(AccountEvents::RequestLoginEvent::Create(Account::kvGuest, [self](bool ok) {
    MainWaitingDialog::HideWaiting(false);
    EventManager* bus = EventManager::Instance();
    if (ok) {
      bus->Send(BIEvents::LogSocialLogOut::Create(BIEvents::LogSocialLogOut::Reason::FB));
      bus->Send(UIEvents::ShowPromptText::Create(Tr("TID_CODE_FACEBOOK_LOGOUT_SUCCESS")));
      if (self) self->isFBLoggedIn = false;
      // Set before the redraw below, for which a guest login type brings back the link button.
      GameRuntime::Instance()->GetAccount().SetmLoginType(Account::kvGuest);
    } else {
      bus->Send(UIEvents::ShowPromptText::Create(Tr("TID_CODE_FACEBOOK_LOGOUT_FAILED")));
    }
    if (self) {
      self->UpdateFBLoginState();
      self->CheckHideLoginButton();
    }
  }));
}

void MainSettingDialog::DoAppleLogin() {
  // An account that is no longer a guest is turned away before the overlay goes up.
  if (GameRuntime::Instance()->GetAccount().mLoginType() != Account::kvGuest) return;
  MainWaitingDialog::ShowWaiting(true, {}, false);
  engine::Ref<MainSettingDialog> self(this);
  EventManager::Instance()->Send(AccountEvents::LogOutEvent::Create(Account::kvGuest));
  EventManager::Instance()->Send(AccountEvents::RequestLoginEvent::Create(Account::apple, [self](bool ok) {
    MainWaitingDialog::HideWaiting(false);
    if (self) {
      self->UpdateAppleLoginState();
      self->CheckHideLoginButton();
    }
    EventManager* bus = EventManager::Instance();
    // A failure ends here; what follows is for a completed login.
    if (!ok) {
      bus->Send(UIEvents::ShowPromptText::Create(Tr("TID_CODE_APPLE_LOGIN_FAILED")));
      return;
    }
    bus->Send(BIEvents::LogSocialLogin::Create(BIEvents::LogSocialLogin::Reason::APPLE));
    bus->Send(UIEvents::ShowPromptText::Create(Tr("TID_CODE_APPLE_LOGIN_SUCCESS")));
    if (self) self->isAppleLoggedIn = true;
    // Unlike the Facebook link, this one brings coins and leaves nickname and avatar as they are.
    UserData& data = GameRuntime::Instance()->GetUserData();
    if (data.IsFirstAppleLogin()) {
      auto row = TableManager::Instance().GetGameConfigByID(1);
      data.SetIsFirstAppleLogin(false);
      PayFirstLinkReward(row ? row->FirstAppleRwd() : 0, self ? self->AppleButton() : nullptr);
    }
  }));
}

void MainSettingDialog::DoAppleLogout() {
  if (GameRuntime::Instance()->GetAccount().mLoginType() != Account::apple) return;
  MainWaitingDialog::ShowWaiting(true, {}, false);
  engine::Ref<MainSettingDialog> self(this);
  EventManager::Instance()->Send(AccountEvents::LogOutEvent::Create(Account::apple));
  // The guest login replaces the Apple session just closed, as in DoLianbookLogout.
  EventManager::Instance()->Send(AccountEvents::RequestLoginEvent::Create(Account::kvGuest, [self](bool ok) {
    MainWaitingDialog::HideWaiting(false);
    EventManager* bus = EventManager::Instance();
    if (ok) {
      bus->Send(BIEvents::LogSocialLogOut::Create(BIEvents::LogSocialLogOut::Reason::APPLE));
      bus->Send(UIEvents::ShowPromptText::Create(Tr("TID_CODE_APPLE_LOGOUT_SUCCESS")));
      if (self) self->isAppleLoggedIn = false;
    } else {
      bus->Send(UIEvents::ShowPromptText::Create(Tr("TID_CODE_APPLE_LOGOUT_FAILED")));
    }
    if (self) {
      self->UpdateAppleLoginState();
      self->CheckHideLoginButton();
    }
  }));
}

void MainSettingDialog::OnCloseButtonClick() {
  PlaySound("click");
  // The top bar needs no call here, since the hold taken in InitTopBar ends with the dialog.
  CloseDialog();
}
