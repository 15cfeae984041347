/*
 * Checks the dialog that comes before linking an account: its title and Facebook line follow the
 * login type, Continue runs the link callback inside the tap itself, and Close leaves without
 * running it. The dialog can be filled by the routed scene event or by Init, and links counts how
 * often the callback ran.
 */
#include "screens/meta/connect_socail_dialog.h"

#include <gtest/gtest.h>

#include "data/account.h"
#include "data/player_scene_events.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "meta_screen_fixture.h"

namespace {

using ConnectSocailDialogTest = qmtest::MetaScreenTest;

TEST_F(ConnectSocailDialogTest, TitleAndFacebookLineFollowTheLoginKind) {
  struct Case {
    Account::LoginType type;
    const char* title;
    bool fbItem;
  };
  for (const Case& c : {Case{Account::facebook, "TID_CODE_FB_CONNECT_TIP_TITLE", true},
                        Case{Account::apple, "TID_CODE_APPLE_CONNECT_TIP_TITLE", false}}) {
    auto* d = Push<ConnectSocailDialog>(ConnectSocailDialog::TEMPLATE_NAME);
    ASSERT_NE(d, nullptr);
    d->OnSceneRouted(*SceneEvents::OpenConnectSocailDialog::Create(c.type, [] {}));
    // No settling is needed before these reads: routing fills the view at once.
    ConnectSocailView* v = d->socailView();
    EXPECT_EQ(v->title->text(), Tr(c.title));
    EXPECT_EQ(v->fbItem->activeInHierarchy(), c.fbItem);
    EXPECT_EQ(driver.ReadText(v->connectButton->gameObject()->Path()), Tr("TID_UI_CONTINUE"));
    d->CloseDialog();
    Settle();
  }
}

TEST_F(ConnectSocailDialogTest, ContinueStartsTheLinkAtOnceAndOnlyOnce) {
  auto* d = Push<ConnectSocailDialog>(ConnectSocailDialog::TEMPLATE_NAME);
  ASSERT_NE(d, nullptr);
  int links = 0;
  d->Init(Account::apple, [&links] { ++links; });
  Settle();
  ASSERT_TRUE(Tap(d->socailView()->connectButton.Get()));
  EXPECT_EQ(links, 1) << "not after the close clip";
  EXPECT_TRUE(d->IsClosing);
  // IsClosing is already set, so this second press while the close clip plays must not raise links
  // to 2.
  d->socailView()->connectButton->Press();
  Settle();
  EXPECT_EQ(links, 1);
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);

  // Close only closes.
  auto* again = Push<ConnectSocailDialog>(ConnectSocailDialog::TEMPLATE_NAME);
  // The same counter is used again, so it must still read 1 after Close.
  again->Init(Account::facebook, [&links] { ++links; });
  Settle();
  Tap(again->socailView()->closeButton.Get());
  Settle();
  EXPECT_EQ(links, 1);
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
  EXPECT_EQ(Count("click"), 0);
}

}  // namespace
