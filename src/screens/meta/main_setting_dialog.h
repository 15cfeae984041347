#pragma once

#include <string>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class MainSettingView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> musicButton, soundButton, notificationButton;
  engine::Ref<engine::GameObject> musicOnGo, musicOffGo, soundOnGo, soundOffGo, notificationOnGo, notificationOffGo;
  engine::Ref<engine::Button> appleConnectButton;
  engine::Ref<engine::GameObject> appleLoginGo, appleLogoutGo;
  engine::Ref<engine::Button> fbConnectButton;
  engine::Ref<engine::GameObject> fbLoginGo, fbLogoutGo;
  engine::Ref<engine::Button> contactUsButton, privacyPolicyButton, howToPlayButton, rateUsButton, shareButton,
      restoreButton, termsOfServiceButton;
  engine::Ref<engine::Text> versionText;
  engine::Ref<engine::Button> maleVoice, femaleVoice;
  engine::Ref<engine::GameObject> voiceSelect;
  engine::Ref<engine::Button> voiceButton;
  engine::Ref<engine::GameObject> voiceOnGo, voiceOffGo;
  engine::Ref<engine::Button> faqButton;
};

// The settings pop-up: switches over the settings store, the voice choice, links, the contact mail,
// sharing, rating and the social account links.
class MainSettingDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Setting_Dialog";
  // The FAQ page (the publisher's help centre).
  static constexpr const char* FAQ_URL = "https://quillmoor.example/faq";

  void SetView(ViewBase* view) override;
  MainSettingView* View() const { return view_.Get(); }

  void OnSceneRouted(const GameEvent& request) override;
  void OnBackKey() override { OnCloseButtonClick(); }

  void Init();
  void InitTopBar();
  void InitButtons();
  static void SetSwitchState(engine::GameObject* onGo, engine::GameObject* offGo, bool isOn);
  void UpdateVoiceTypeState();
  void UpdateFBLoginState();
  void UpdateAppleLoginState();
  void CheckHideLoginButton();

  void OnCloseButtonClick();
  void OnMusicButtonClick();
  void OnSoundButtonClick();
  void OnNotificationButtonClick();
  void OnVoiceButtonClick();
  void OnMaleButtonClick();
  void OnFemaleButtonClick();
  void OnFAQButtonClick();
  void OnPrivacyPolicyButtonClick();
  void OnTermsOfServiceButtonClick();
  void OnContactUsButtonClick();
  void OnRateUsButtonClick();
  void OnHowTopPlayButtonClick();
  void OnShareButtonClick();
  void OnRestoreButtonClick();
  void OnAppleButtonClick();
  void OnLianbookButtonClick();

  void DoLianbookLogin();
  void DoLianbookLogout();
  void DoAppleLogin();
  void DoAppleLogout();

  // The version line: "Version {app version}.{A/B group}".
  static std::string VersionLine();
  // The contact mail's body (exposed for tests: thirteen values in a fixed order).
  static std::string ContactMailBody();

  bool isAppleUsed = false;
  bool isFBUsed = false;
  bool isFBLoggedIn = false;
  bool isAppleLoggedIn = false;

 private:
  void SetVoiceButtonShown(engine::Button* button, bool chosen);
  // Coins for a first social link, paid and saved at once, flown from the button (the origin when
  // the popup is gone).
  static void PayFirstLinkReward(int coins, engine::Button* from);
  engine::Button* FbButton() const { return view_ ? view_->fbConnectButton.Get() : nullptr; }
  engine::Button* AppleButton() const { return view_ ? view_->appleConnectButton.Get() : nullptr; }

  engine::Ref<MainSettingView> view_;
};
