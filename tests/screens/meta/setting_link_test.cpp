/*
 * Links and unlinks Facebook from the settings dialog, then checks the account, the player data,
 * the prompts and the dialog's look. The dialog sends a RequestLoginEvent; the probe object takes
 * the place of the login service, records the requested type and calls back with the current value
 * of answer. Guest is the starting login type, and the fixture sets it before the dialog opens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "data/account_events.h"
#include "data/user_data.h"
#include "engine/game_object.h"
#include "meta_screen_fixture.h"
#include "screens/meta/main_setting_dialog.h"
#include "ui/main_waiting_dialog.h"

namespace {

// The settings' Facebook link and unlink against a login service that answers as told; a first
// link pays 100 coins.
class SettingLinkTest : public qmtest::MetaScreenTest {
 protected:
  SettingLinkTest() : MetaScreenTest({{FIRST_FB_RWD, 100}}) {
    probe = engine::GameObject::Create("Probe");
    GameEventComponent::Create(probe.Get())
        ->Listen<AccountEvents::RequestLoginEvent>([this](const AccountEvents::RequestLoginEvent& e) {
          // The reply is given inside the event call, so a test can check the result right after
          // DoLianbookLogin or DoLianbookLogout without stepping frames.
          requests.push_back(e.type);
          if (e.callback) e.callback(answer);
        });
    account().SetmLoginType(Account::kvGuest);
    account().SetNickName("Ann Lee");
    settings = Push<MainSettingDialog>(MainSettingDialog::TEMPLATE_NAME);
    if (settings) settings->OnSceneRouted(*SceneEvents::OpenSettingDialog::Create());
    Settle();
  }
  Account& account() { return runtime->GetAccount(); }
  // The flag and the two objects have to agree: linked shows only the logout object, unlinked only
  // the login object. The text in when names the step in a failure.
  void ExpectLooks(bool linked, const char* when) {
    EXPECT_EQ(settings->isFBLoggedIn, linked) << when;
    EXPECT_EQ(settings->View()->fbLogoutGo->activeSelf(), linked) << when;
    EXPECT_EQ(settings->View()->fbLoginGo->activeSelf(), !linked) << when;
    EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0) << when << ": the waiting overlay always goes";
  }

  engine::Ref<engine::GameObject> probe;
  MainSettingDialog* settings = nullptr;
  std::vector<Account::LoginType> requests;
  bool answer = true;
};

TEST_F(SettingLinkTest, LinkPaysOnceTakesTheSocialNameAndUnlinkGoesBackToTheGuest) {
  ASSERT_NE(settings, nullptr);
  const int coins = data->Coin();
  settings->DoLianbookLogin();
  EXPECT_EQ(requests, std::vector<Account::LoginType>{Account::facebook});
  EXPECT_EQ(account().mLoginType(), Account::facebook);
  // The first link pays FIRST_FB_RWD, set to 100 by the fixture; the later link below leaves the
  // balance at this same total.
  EXPECT_EQ(data->Coin(), coins + 100);
  EXPECT_EQ(data->Nickname(), "Ann Lee");
  EXPECT_FALSE(data->IsDefaultNickname());
  EXPECT_FALSE(data->IsDefaultAvater());
  EXPECT_TRUE(data->UseFbAvatar());
  EXPECT_EQ(prompts.back(), Tr("TID_CODE_FACEBOOK_LOGIN_SUCCESS"));
  ExpectLooks(true, "linked");

  // Linked already: a second link is refused without a request.
  settings->DoLianbookLogin();
  EXPECT_EQ(requests.size(), 1u);

  settings->DoLianbookLogout();
  EXPECT_EQ(requests.back(), Account::kvGuest);
  EXPECT_EQ(account().mLoginType(), Account::kvGuest);
  EXPECT_EQ(prompts.back(), Tr("TID_CODE_FACEBOOK_LOGOUT_SUCCESS"));
  ExpectLooks(false, "unlinked");

  // A later link takes the name over again and pays nothing.
  account().SetNickName("");
  settings->DoLianbookLogin();
  EXPECT_EQ(account().mLoginType(), Account::facebook);
  EXPECT_EQ(data->Coin(), coins + 100);
  EXPECT_EQ(data->Nickname(), "Player");
}

TEST_F(SettingLinkTest, AFailedLinkOrUnlinkSaysSoAndKeepsTheLoginType) {
  ASSERT_NE(settings, nullptr);
  const int coins = data->Coin();
  // From here the probe refuses the link and the unlink alike.
  answer = false;
  settings->DoLianbookLogin();
  EXPECT_EQ(account().mLoginType(), Account::kvGuest);
  EXPECT_EQ(prompts.back(), Tr("TID_CODE_FACEBOOK_LOGIN_FAILED"));
  EXPECT_EQ(data->Coin(), coins);
  ExpectLooks(false, "link failed");

  // The type is set directly, without a request, so UpdateFBLoginState has to bring the dialog in
  // line before the unlink is tried from a linked state.
  account().SetmLoginType(Account::facebook);
  settings->UpdateFBLoginState();
  settings->DoLianbookLogout();
  EXPECT_EQ(account().mLoginType(), Account::facebook);
  EXPECT_EQ(prompts.back(), Tr("TID_CODE_FACEBOOK_LOGOUT_FAILED"));
  ExpectLooks(true, "unlink failed");
}

}  // namespace
