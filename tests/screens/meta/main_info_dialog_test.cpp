/*
 * Opens the Info tab through the UI manager, taps its buttons and checks both what the view draws
 * and which requests it sends. The fixture's listeners on the probe object store those requests in
 * forms, profiles and rules, so a test can judge a tap without opening the dialog it asks for. The
 * balance shown follows from two inputs, the hb_reward rows put in by LoadCurve and the clear
 * level set by Cleared, and the tab is opened again after they change.
 */
#include "screens/meta/main_info_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/puzzle_record.h"
#include "data/tables/table_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "meta_fixture.h"
#include "runtime/hb_manager.h"

namespace {

// The Info tab of a player not logged in, with a $20 cash-out threshold.
class MainInfoDialogTest : public qmtest::ProfileAndCashTest {
 protected:
  MainInfoDialogTest() {
    auto* events = probe->GetComponent<GameEventComponent>();
    events->Listen<SceneEvents::OpenCashOutDialog>(
        [this](const SceneEvents::OpenCashOutDialog& e) { forms.push_back(e.type); });
    events->Listen<SceneEvents::OpenUserInfoDialog>([this](const SceneEvents::OpenUserInfoDialog&) { ++profiles; });
    events->Listen<SceneEvents::OpenCommonRuleDialog>(
        [this](const SceneEvents::OpenCommonRuleDialog& e) { rules.push_back(e.content); });
  }
  MainInfoDialog* OpenInfo() {
    return Open<MainInfoDialog>(MainInfoDialog::TEMPLATE_NAME,
                                *SceneEvents::SwitchToMainInfoDialog::Create(ShiftDir::None));
  }
  // The rows tie 5 cleared levels to 1999 cents and 10 to 2000, one cent below the $20 threshold
  // and exactly on it. RefreshHbCfg comes after the load because the manager has to take up the
  // new rows.
  void LoadCurve() {
    ASSERT_TRUE(TableManager::Instance()
                    .LoadOneTable("hb_reward", "1\t5\t0\t0\t-1\t0\t1999\t0\n2\t10\t0\t0\t-1\t0\t2000\t0\n")
                    .ok);
    HBManager::Instance()->RefreshHbCfg();
  }
  // Looks at the whole chain of parents, so an object that is itself active under a hidden panel
  // counts as off, and so does a null reference.
  static bool On(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }
  void Cleared(int level) { data->GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(level); }

  std::vector<int> forms;
  int profiles = 0;
  std::vector<std::string> rules;
};

TEST_F(MainInfoDialogTest, ANewPlayersHeaderLevelAndAdsEntry) {
  // A nickname of one space counts as blank, so the header is expected to fall back to "Player".
  data->SetNickname(" ");
  MainInfoDialog* info = OpenInfo();
  ASSERT_NE(info, nullptr);
  MainInfoView* v = info->View();
  EXPECT_EQ(v->nicknameText->text(), "Player");
  EXPECT_EQ(v->userIdText->text(), "UID: -1");
  EXPECT_TRUE(v->redPointGo->activeSelf()) << "the profile is still the default one";
  EXPECT_EQ(v->stackLevelText->text(), LocalizationManager::Instance()->TranslateFormat("TID_CODE_LEVELS_ONE", {1}));
  EXPECT_TRUE(v->noAdsOffGo->activeSelf());
  EXPECT_FALSE(v->noAdsOnGo->activeSelf());
  EXPECT_TRUE(v->noAdsButton->interactable());
  EXPECT_TRUE(On(v->balanceRoot));

  // A new name and a chosen picture redraw the header by their events.
  data->SetNickname("Ann");
  data->SetIsDefaultNickname(false);
  data->SetIsDefaultAvater(false);
  // The events go out after all three setters, since the redraw reads the data as it stands at
  // that moment.
  EventManager::GlobalSend(UIEvents::UpdateNickName::Create());
  EventManager::GlobalSend(UIEvents::UpdateRedPoint::Create());
  EXPECT_EQ(v->nicknameText->text(), "Ann");
  EXPECT_FALSE(v->redPointGo->activeSelf());

  Tap(v->editButton.Get());
  Tap(v->noAdsButton.Get());
  EXPECT_EQ(profiles, 1);
  EXPECT_EQ(shopOpens, 1);
}

TEST_F(MainInfoDialogTest, TheCashPanelWaitsForItsBalanceThenGatesTheRoutesAtTheThreshold) {
  // No cash curve yet: the waiting mark stays and the routes do nothing at all.
  MainInfoDialog* info = OpenInfo();
  ASSERT_NE(info, nullptr);
  MainInfoView* v = info->View();
  EXPECT_TRUE(On(v->waitingGo));
  EXPECT_FALSE(On(v->balanceGo));
  EXPECT_FALSE(Shown(v->transactionsButton.Get())) << "not logged in: no history";
  Tap(v->cashOutWithAmazonButton.Get());
  Tap(v->cashOutWithPaypalButton.Get());
  EXPECT_TRUE(prompts.empty());
  EXPECT_TRUE(forms.empty());

  struct Case {
    int cleared;
    const char* shown;
    bool effect;
    bool opens;
  };
  LoadCurve();
  // With 5 levels cleared a tap only prompts; with 10 the balance equals the limit and the form
  // opens, so the threshold itself is enough.
  for (const Case& c : {Case{5, "19.99", false, false}, Case{10, "20.00", true, true}}) {
    Cleared(c.cleared);
    // The tab from the step before is removed first, and info and v are then taken anew, because
    // the old pointers belong to the dialog cleared here.
    UIManager::Instance()->ClearAllDialogs(false);
    prompts.clear();
    forms.clear();
    info = OpenInfo();
    ASSERT_NE(info, nullptr);
    v = info->View();
    EXPECT_EQ(v->balanceText->text(), c.shown);
    EXPECT_TRUE(On(v->balanceGo));
    EXPECT_FALSE(On(v->waitingGo));
    EXPECT_EQ(On(v->amazonEffects), c.effect) << c.shown;
    Tap(v->cashOutWithAmazonButton.Get());
    // The Amazon route asks for form type 1.
    EXPECT_EQ(forms, c.opens ? std::vector<int>{1} : std::vector<int>{}) << c.shown;
    EXPECT_EQ(prompts, c.opens ? std::vector<std::string>{} : std::vector<std::string>{"Reach $20 to cash out."})
        << c.shown;
  }
  // v is still the view of the loop's last pass. The rule text is filled with 20, the limit in
  // dollars rather than cents.
  Tap(v->ruleButton.Get());
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0], LocalizationManager::Instance()->TranslateFormat("TID_CODE_GP_CASH_RULE_TEXT", {20}));
}

}  // namespace
