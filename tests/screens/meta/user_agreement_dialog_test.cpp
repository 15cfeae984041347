/*
 * Drives the user agreement dialog with the URL launcher swapped for a recorder, so a tapped
 * policy link lands in a vector instead of starting a browser. One test rejects, then accepts,
 * counting how often the confirm callback runs; the other taps both links and compares the
 * recorded addresses with the project config.
 */
#include "screens/meta/user_agreement_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/project_config.h"
#include "engine/open_url.h"
#include "engine/ui/button.h"
#include "meta_screen_fixture.h"
#include "runtime/game_runtime.h"

namespace {

class UserAgreementDialogTest : public qmtest::MetaScreenTest {
 protected:
  UserAgreementDialogTest() {
    engine::SetUrlLauncher([this](const std::vector<std::string>& argv) {
      opened.push_back(argv.back());
      return true;
    });
  }
  // The launcher lambda captures this fixture, so it is replaced before the opened vector it
  // writes to is destroyed.
  ~UserAgreementDialogTest() override { engine::SetUrlLauncher({}); }

  std::vector<std::string> opened;
};

TEST_F(UserAgreementDialogTest, RejectOnlyPromptsAndAcceptStillConfirmsOnceAfterClosing) {
  auto* d = Push<UserAgreementDialog>(UserAgreementDialog::TEMPLATE_NAME);
  ASSERT_NE(d, nullptr);
  int confirmed = 0;
  d->OnSceneRouted(*SceneEvents::OpenUserAgreementDialog::Create([&confirmed] { ++confirmed; }));
  Settle();

  ASSERT_TRUE(Tap(d->View()->rejectButton.Get()));
  Settle();
  EXPECT_EQ(prompts, std::vector<std::string>{Tr("TID_CODE_USER_AGREEMENT_REJECTTEXT")});
  EXPECT_EQ(UIManager::Instance()->GetTop(), d);
  EXPECT_FALSE(data->UserAgree());

  ASSERT_TRUE(Tap(d->View()->acceptButton.Get()));
  EXPECT_TRUE(data->UserAgree());
  EXPECT_EQ(confirmed, 0) << "runs once the prompt has closed";
  // A second press while the dialog is still closing: confirmed must end at 1, not 2. The
  // agreement itself was already stored by the first tap.
  d->View()->acceptButton->Press();
  Settle();
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
}

TEST_F(UserAgreementDialogTest, PolicyLinksOpenInTheBrowser) {
  auto* d = Push<UserAgreementDialog>(UserAgreementDialog::TEMPLATE_NAME);
  ASSERT_NE(d, nullptr);
  d->Init(nullptr);
  Settle();
  Tap(d->View()->privacyPolicyButton.Get());
  Tap(d->View()->termOfServiceButton.Get());
  EXPECT_EQ(opened, (std::vector<std::string>{ProjectConfig::PRIVACY_URL(), ProjectConfig::TERM_SERVICE_URL()}));
  EXPECT_EQ(UIManager::Instance()->GetTop(), d);
}

}  // namespace
