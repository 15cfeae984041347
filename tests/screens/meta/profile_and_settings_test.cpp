#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/scene_events.h"
#include "data/account_events.h"
#include "data/tables/table_game_config.h"
#include "runtime/user_data_logic.h"
#include "data/game_settings.h"
#include "engine/open_url.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "meta_fixture.h"
#include "screens/meta/main_setting_dialog.h"
#include "screens/meta/nick_name_dialog.h"
#include "screens/meta/user_info_dialog.h"
#include "ui/common_top_layer.h"
#include "ui/top_flags.h"
#include "ui/ui_dialogs.h"

namespace {

class ProfileAndSettingsTest : public qmtest::ProfileAndCashTest {
 protected:
  // The tap gives the field the focus that typing needs. Return is only queued, so the Step after
  // it is what delivers the key to the field.
  void TypeAndReturn(engine::InputField* field, const std::string& text) {
    Tap(field);
    driver.TypeText(text);
    engine::Input::QueueKeyDown(engine::KeyCode::Return);
    Step();
  }
};

TEST_F(ProfileAndSettingsTest, ASwitchFlipsTheStoredSettingAndRedrawsFromIt) {
  GameSettings::Instance()->Init();
  auto* settings = Open<MainSettingDialog>(MainSettingDialog::TEMPLATE_NAME, *SceneEvents::OpenSettingDialog::Create());
  ASSERT_NE(settings, nullptr);
  MainSettingView* v = settings->View();
  // Read instead of assumed, so the test holds whichever way the stored setting starts.
  const bool before = GameSettings::Instance()->SoundEnabled();
  EXPECT_EQ(v->soundOnGo->activeSelf(), before);
  Tap(v->soundButton.Get());
  EXPECT_EQ(GameSettings::Instance()->SoundEnabled(), !before);
  EXPECT_EQ(v->soundOnGo->activeSelf(), !before);
  EXPECT_EQ(v->soundOffGo->activeSelf(), before);

  // The voice choice: the switch shows the choice row, the chosen face is opaque, the other clear.
  GameSettings::Instance()->SetVoiceEnabled(false);
  settings->UpdateVoiceTypeState();
  EXPECT_FALSE(v->voiceSelect->activeSelf());
  Tap(v->voiceButton.Get());
  ASSERT_TRUE(v->voiceSelect->activeSelf());
  Tap(v->femaleVoice.Get());
  EXPECT_FALSE(GameSettings::Instance()->IsMaleVoice());
  EXPECT_EQ(v->maleVoice->gameObject()->GetComponent<engine::Image>()->color().a, 0.0f);
  EXPECT_EQ(v->femaleVoice->gameObject()->GetComponent<engine::Image>()->color().a, 1.0f);

  EXPECT_EQ(MainSettingDialog::VersionLine(), "Version 1.0.12.0");
}

// The bar's state the pop-up put on goes with it however it leaves: its close button, or a clear of
// every dialog from under it.
TEST_F(ProfileAndSettingsTest, TheSettingsPopupGivesTheTopBarBackHoweverItLeaves) {
  UIDialogs::Register();
  CommonTopLayer::Load();
  CommonTopLayer* top = CommonTopLayer::Instance();
  ASSERT_NE(top, nullptr);
  // The state underneath, which the pop-up must uncover again when it leaves.
  CommonTopLayer::SwitchState("Main_Dialog", TopFlags::SETTING_BTN_SHOW, true);
  // The second pass starts from the state the first one gave back, so a tag left behind by the
  // first would show there as well.
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "closed by its button" : "cleared with every dialog");
    auto* settings =
        Open<MainSettingDialog>(MainSettingDialog::TEMPLATE_NAME, *SceneEvents::OpenSettingDialog::Create());
    ASSERT_NE(settings, nullptr);
    // While open, the pop-up holds the bar under its own dialog name with nothing shown.
    EXPECT_EQ(top->GetCurrentTag(), settings->DialogName());
    EXPECT_EQ(top->GetCurrentState(), TopFlags::NONE);
    if (byButton) {
      settings->OnCloseButtonClick();
    } else {
      UIManager::Instance()->ClearAllDialogs(false);
    }
    Settle();
    EXPECT_EQ(top->GetCurrentTag(), "Main_Dialog");
    EXPECT_EQ(top->GetCurrentState(), TopFlags::SETTING_BTN_SHOW);
  }
}

// The login answers after the settings popup has closed: the first link's reward is paid all the
// same, its once-flag cleared with it, and both are saved.
TEST_F(ProfileAndSettingsTest, TheFirstLinkRewardIsPaidThoughThePopupClosedDuringTheLogin) {
  LoadTuning({{TableGameConfigDef::ID_FIRST_FB_RWD, 300}});
  runtime->AddLogic<UserDataLogic>();
  // From zero coins, the 300 found at the end can only be the reward.
  SetCoins(0);
  std::function<void(bool)> answer;
  // Keeps the callback without calling it, so the login stays pending until the test answers.
  probe->GetComponent<GameEventComponent>()->Listen<AccountEvents::RequestLoginEvent>(
      [&](const AccountEvents::RequestLoginEvent& e) { answer = e.callback; });
  auto* settings = Open<MainSettingDialog>(MainSettingDialog::TEMPLATE_NAME, *SceneEvents::OpenSettingDialog::Create());
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(data->IsFirstFBLogin());
  settings->DoLianbookLogin();
  ASSERT_TRUE(answer);
  // The pop-up is popped and its closing played out before the answer comes, so the payment cannot
  // rely on the dialog still being there.
  UIManager::Instance()->PopDialog(settings);
  Settle();
  answer(true);
  Settle();
  EXPECT_EQ(data->Coin(), 300);
  EXPECT_FALSE(data->IsFirstFBLogin());
  // A fresh UserData read from the file shows what was really saved; the checks above see only the
  // copy in memory.
  UserData onDisk;
  onDisk.LoadFromFile(GameRuntime::GetUserDataFilePath());
  EXPECT_EQ(onDisk.Coin(), 300);
  EXPECT_FALSE(onDisk.IsFirstFBLogin());
}

TEST_F(ProfileAndSettingsTest, TheNicknameEditorStoresACheckedNameCutAtWholeCharacters) {
  auto* profile = Open<UserInfoDialog>(UserInfoDialog::TEMPLATE_NAME, *SceneEvents::OpenUserInfoDialog::Create());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->View()->nicknameText->text(), "Player");
  EXPECT_TRUE(profile->View()->nickRedPointGo->activeSelf());

  auto* editor = Open<NickNameDialog>(NickNameDialog::TEMPLATE_NAME, *SceneEvents::OpenNickNameDialog::Create());
  ASSERT_NE(editor, nullptr);
  engine::InputField* field = editor->View()->inputField.Get();

  // Three spaces pass through the field as typed text, but count as no name: Return brings the
  // prompt, and confirming leaves the default flag set.
  TypeAndReturn(field, "   ");
  EXPECT_EQ(prompts.back(), "Please enter a nickname.");
  Tap(editor->View()->confirmButton.Get());
  EXPECT_TRUE(GameRuntime::Instance()->GetUserData().IsDefaultNickname());  // a blank name is not taken

  // Without this the spaces typed before would stay in front and use up three of the eight
  // characters.
  field->SetText("");
  TypeAndReturn(field, "Zo\xc3\xab \xe6\x98\x9f\xe6\x98\x9f\xf0\x9f\x8c\x9f!!");     // 9 characters, 16 bytes
  // The limit counts characters, not bytes. Three ASCII characters, a two-byte letter, two
  // three-byte ones, a four-byte one and the first exclamation mark make eight characters in 16
  // bytes; a cut at 8 bytes would have ended after the first three-byte character.
  EXPECT_EQ(field->text(), "Zo\xc3\xab \xe6\x98\x9f\xe6\x98\x9f\xf0\x9f\x8c\x9f!");  // the first 8, whole
  Tap(editor->View()->confirmButton.Get());
  Step(30);
  UserData& data = GameRuntime::Instance()->GetUserData();
  EXPECT_FALSE(data.IsDefaultNickname());
  EXPECT_EQ(data.Nickname(), "Zo\xc3\xab \xe6\x98\x9f\xe6\x98\x9f\xf0\x9f\x8c\x9f!");
  // The page under the editor redrew from the change, and shows the name once decoded.
  EXPECT_EQ(profile->View()->nicknameText->text(), data.Nickname());
  EXPECT_FALSE(profile->View()->nickRedPointGo->activeSelf());
}

TEST_F(ProfileAndSettingsTest, AnEscapedNicknameIsShownAsStored) {
  // The C++ literal stands for two backslashes followed by u0041. One decoding leaves a single
  // backslash and u0041; a second would turn that into the letter A, which the last check rules
  // out.
  GameRuntime::Instance()->GetUserData().SetNickname("\\\\u0041");
  const std::string stored = GameRuntime::Instance()->GetUserData().Nickname();
  EXPECT_EQ(UserInfoDialog::DisplayNickname(), stored);  // decoded once by the data, never again
  EXPECT_NE(UserInfoDialog::DisplayNickname(), "A");
}

// The FAQ and policy links open in the browser; with none on the machine the player is told so,
// and the settings stay open.
TEST_F(ProfileAndSettingsTest, ALinkWithNoBrowserToOpenItTellsThePlayer) {
  bool browser = true;
  std::vector<std::string> opened;
  // Takes the place of the system's launcher: the address is the last argument, and returning
  // false reports that nothing could open it.
  engine::SetUrlLauncher([&](const std::vector<std::string>& argv) {
    if (browser) opened.push_back(argv.back());
    return browser;
  });
  auto* settings = Open<MainSettingDialog>(MainSettingDialog::TEMPLATE_NAME, *SceneEvents::OpenSettingDialog::Create());
  ASSERT_NE(settings, nullptr);
  MainSettingView* v = settings->View();
  // Prompts are counted from here, so earlier ones do not matter.
  const std::size_t before = prompts.size();
  Tap(v->faqButton.Get());
  Step(2);
  EXPECT_EQ(opened, std::vector<std::string>{MainSettingDialog::FAQ_URL});
  EXPECT_EQ(prompts.size(), before);

  browser = false;
  // Three failed links must give three prompts, one for each tap.
  for (engine::Button* link : {v->faqButton.Get(), v->privacyPolicyButton.Get(), v->termsOfServiceButton.Get()}) {
    Tap(link);
    Step(2);
  }
  ASSERT_EQ(prompts.size(), before + 3);
  EXPECT_EQ(prompts.back(), Tr("TID_CODE_PAGE_NOT_OPENED"));
  // If the lookup handed back the key itself, the line above would still pass; this one makes sure
  // the player gets a real sentence.
  EXPECT_NE(prompts.back(), "TID_CODE_PAGE_NOT_OPENED");
  EXPECT_EQ(UIManager::Instance()->GetTop(), settings);
  // The launcher holds references to this test's local variables, so it must be removed before
  // they go out of scope.
  engine::SetUrlLauncher({});
}

}  // namespace
