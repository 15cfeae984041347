/*
 * Exercises the preview in which a player takes or declines a background, from the tap to the
 * stored skin, the log event, the refresh event and the success prompt. The base fixture starts
 * with skin 1 in use, and the tests open the preview for skin 2. The second fixture puts a fake
 * background service behind the same dialog; its busy time is measured on the test clock, so
 * stepping frames is what ends a running change.
 */
#include "screens/meta/main_skin_display_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bi_events.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "meta_screen_fixture.h"

namespace {

class MainSkinDisplayDialogTest : public qmtest::MetaScreenTest {
 protected:
  MainSkinDisplayDialogTest() {
    EXPECT_TRUE(TableManager::Instance()
                    .LoadOneTable("background",
                                  "1\tMap_BG_YELLOWFLOWER_1\tTID_UI_BG_YELLOWFLOWER\t1\t255.204.64\t0\t0\t\n"
                                  "2\tMap_BG_MEADOW_1\tTID_UI_BG_MEADOW\t1\t120.190.90\t1\t0\t\n")
                    .ok);
    data->GetSkinRecord().UseSkin(1);
    listeners.push_back(EventManager::Instance()->Listen<BIEvents::LogSkinChange>(
        [this](const BIEvents::LogSkinChange& e) { changes.push_back(e.pic_id); }));
    listeners.push_back(EventManager::Instance()->Listen<UIEvents::RefreshUsedSkin>(
        [this](const UIEvents::RefreshUsedSkin&) { ++refreshes; }));
  }
  // The skin id reaches the dialog through the routed request, not through Push. Settle then steps
  // past the open clip so that taps are taken.
  MainSkinDisplayDialog* Open(int id) {
    auto* d = Push<MainSkinDisplayDialog>(MainSkinDisplayDialog::TEMPLATE_NAME);
    if (d) d->OnSceneRouted(*SceneEvents::OpenMainSkinDisplayDialog::Create(id));
    Settle();
    return d;
  }
  std::vector<int> changes;
  int refreshes = 0;
};

TEST_F(MainSkinDisplayDialogTest, UsingASkinRecordsItAndSaysSoOnceThenCloses) {
  MainSkinDisplayDialog* d = Open(2);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->View()->nameText->text(), Tr("TID_UI_BG_MEADOW"));
  ASSERT_TRUE(Tap(d->View()->confirmButton.Get()));
  // These two presses go straight to the buttons while the dialog is already closing from the tap.
  // They must add no second log entry, refresh or prompt, and the cancel must not undo the choice.
  d->View()->confirmButton->Press();
  d->View()->cancelButton->Press();
  Settle();
  EXPECT_EQ(data->GetSkinRecord().GetUsedSkin(), 2);
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(prompts, std::vector<std::string>{Tr("TID_CODE_USE_SKIN_SUCCESS")});
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
}

TEST_F(MainSkinDisplayDialogTest, CancelCloseAndBackKeyLeaveTheSkinInUse) {
  // The three ways out share one fixture, so the checks after the loop cover all of them together:
  // a single stray change or prompt in any pass fails the test.
  for (int way = 0; way < 3; ++way) {
    MainSkinDisplayDialog* d = Open(2);
    ASSERT_NE(d, nullptr);
    if (way == 0) Tap(d->View()->cancelButton.Get());
    if (way == 1) Tap(d->View()->closeButton.Get());
    if (way == 2) driver.PressBack();
    Settle();
    EXPECT_EQ(UIManager::Instance()->DialogCount(), 0) << way;
  }
  EXPECT_EQ(data->GetSkinRecord().GetUsedSkin(), 1);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(prompts.empty());
}

}  // namespace

namespace {

// A background service with a change already running: it drops the preview's change (calling back
// with the background it keeps) until it ends a second later.
class SkinChangeWhileBusyTest : public MainSkinDisplayDialogTest {
 protected:
  SkinChangeWhileBusyTest() {
    SkinBackgroundService service;
    service.isChanging = [this] { return busyUntil > clock().MonotonicSeconds(); };
    // The id handed to done tells the outcome. A dropped request for 2 answers with 1, the
    // background still shown, while an accepted one answers with 2.
    service.change = [this](const BGInfo& to, std::function<void(int)> done) {
      if (busyUntil > clock().MonotonicSeconds()) {
        ++dropped;
        done(shown);
        return;
      }
      shown = to.id;
      done(shown);
    };
    service.hidePreview = [this] { ++hides; };
    MainSkinDisplayDialog::SetBackgroundService(std::move(service));
  }
  // The service is static and its lambdas capture this fixture, so it has to be replaced before
  // the fixture is gone.
  ~SkinChangeWhileBusyTest() override { MainSkinDisplayDialog::SetBackgroundService({}); }

  // A point on the monotonic clock, not a duration; at 0 the service is idle.
  double busyUntil = 0;
  int shown = 1;
  int dropped = 0;
  int hides = 0;
};

TEST_F(SkinChangeWhileBusyTest, ConfirmWaitsForTheRunningChangeAndShowsTheChosenSkin) {
  MainSkinDisplayDialog* d = Open(2);
  ASSERT_NE(d, nullptr);
  // Set after Open, so the preview opens on an idle service and only the confirm meets the busy
  // one.
  busyUntil = clock().MonotonicSeconds() + 1.0;
  ASSERT_TRUE(Tap(d->View()->confirmButton.Get()));
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(prompts.empty()) << "no success while the old background stays";
  EXPECT_EQ(UIManager::Instance()->GetTop(), d);
  // 1.5 seconds outlasts the 1.0 second of busy time, so a repeated request finds the service
  // free. Settle then leaves time for the close clip.
  StepSeconds(1.5);
  Settle();
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(data->GetSkinRecord().GetUsedSkin(), 2);
  EXPECT_EQ(prompts, std::vector<std::string>{Tr("TID_CODE_USE_SKIN_SUCCESS")});
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
  EXPECT_EQ(hides, 1) << "the preview goes once the close clip has played";
}

TEST_F(SkinChangeWhileBusyTest, AChangeThatNeverEndsLetsThePreviewCloseWithoutClaimingSuccessButMarksTheSkin) {
  MainSkinDisplayDialog* d = Open(2);
  ASSERT_NE(d, nullptr);
  // So far ahead of the clock that no stepping in this test reaches it.
  busyUntil = 1e12;
  ASSERT_TRUE(Tap(d->View()->confirmButton.Get()));
  // Four times the dialog's own wait limit, to cover both the wait and the closing that follows
  // it.
  StepSeconds(4 * MainSkinDisplayDialog::CHANGE_WAIT_SECONDS);
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(data->GetSkinRecord().GetUsedSkin(), 2) << "recorded: it shows with the next change";
  EXPECT_EQ(changes, std::vector<int>{2}) << "the change recorded is logged";
  EXPECT_EQ(refreshes, 1) << "the skins tab marks the skin recorded";
}

}  // namespace
