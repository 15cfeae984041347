/*
 * Checks how scene requests, sent as global events, turn into screens, tab pages and progress
 * records. The fixture puts a RoutedProbe behind each routed dialog name, so a test reads from the
 * UI stack which dialog opened and from the probe which request it was handed; the runtime hooks
 * note tab pages and hidden combo layers. Requests are handled inside Send, so most results are
 * read straight after it, and frames are stepped only for clips, slides and clean-up. Catalogue
 * lists the expected outcome per request and is held against SceneLogic::Routes, so a new route
 * needs a row there.
 */
#include "runtime/scene_logic.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/bi_events.h"
#include "core/game_dialog_base.h"
#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "data/player_scene_events.h"
#include "data/puzzle_record.h"
#include "engine/animation/animation.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/ui/rect_transform.h"
#include "core/user_data_events.h"
#include "data/puzzle_mode_sources.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"
#include "support/scoped_template.h"

namespace {

using namespace SceneEvents;

// A stand-in screen: keeps the class name of the request routing handed it.
class RoutedProbe : public GameDialogBase {
 public:
  std::string routedBy;
  // typeid on a reference to a polymorphic object gives the class of the object itself, so this is
  // the concrete request's name and not GameEvent.
  void OnSceneRouted(const GameEvent& request) override { routedBy = SimpleClassName(typeid(request)); }
};

class SceneLogicTest : public qmtest::CoreSceneTest {
 protected:
  SceneLogicTest() {
    // The hooks are global. They are cleared before use and again in the destructor, because the
    // two set below hold `this`.
    RuntimeHooks::Reset();
    RuntimeHooks::setTabPage = [this](TabNavigationPage p) { pages.push_back(p); };
    RuntimeHooks::hideComboLayer = [this] { ++comboHides; };
    // Taken from the route table itself, so a newly added route gets its probe without a change
    // here.
    for (const auto& route : SceneLogic::Routes()) Register(route.templateName);
    Register("Base_Dialog");
    Register("Second_Dialog");
    UIManager::Instance();
    runtime = GameRuntime::Instance();
    runtime->AddLogic<SceneLogic>();
    probe = engine::GameObject::Create("Probe");
    Step();
  }
  ~SceneLogicTest() override {
    // The engine goes first, taking the open dialogs with it, while their templates and the hooks
    // are still in place.
    engine::Engine::Get().Reset();
    while (!registered.empty()) registered.pop_back();  // last first, should a name come twice
    RuntimeHooks::Reset();
  }

  // A probe under the dialog's name, in place of whatever an earlier test or a start-up registered.
  void Register(const std::string& name) {
    // The builder runs long after this call returns, so it holds its own copy of the name. The
    // registration lasts as long as its entry in `registered`.
    registered.push_back(std::make_unique<qmtest::ScopedTemplate>("Dialogs/" + name, [name](engine::Transform* parent) {
      auto* go = engine::GameObject::CreateWith<engine::RectTransform>(name, parent);
      // Anchored to all four corners, the dialog fills its parent, as a full screen page does.
      go->transformAs<engine::RectTransform>()->SetAnchors({0, 0}, {1, 1});
      // The close clip is named after the dialog and lasts half a second; tests that wait for a
      // dialog to close step a full second to be past it.
      go->AddComponent<engine::Animation>()->AddClip(std::make_shared<engine::AnimationClip>(name + "_close", 0.5f));
      go->AddComponent<DialogViewBase>();
      go->AddComponent<RoutedProbe>();
      return go;
    }));
  }

  static void Send(std::unique_ptr<GameEvent> e) { EventManager::GlobalSend(std::move(e)); }
  static UIManager* UI() { return UIManager::Instance(); }
  // Null when the stack is empty or its top is no probe, so a test checks it before use where that
  // can happen.
  static RoutedProbe* Top() { return dynamic_cast<RoutedProbe*>(UI()->GetTop()); }
  // Names run from the bottom of the stack to the top; entries whose dialog has been destroyed are
  // left out.
  static std::vector<std::string> StackNames() {
    std::vector<std::string> names;
    for (const auto& d : UI()->dialogs())
      if (d.Get()) names.push_back(d.Get()->DialogName());
    return names;
  }
  // Dereferenced unchecked: the main stack mode must have a record, unlike the dormant modes
  // below.
  PuzzleRecord& Stack() { return *runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack); }

  template <class E>
  void Count(int& counter) {
    // The listener sits on the probe object and holds the counter by reference, so the counter
    // must stay alive for as long as such events are sent.
    GameEventComponent::Create(probe.Get())->Listen<E>([&counter](const E&) { ++counter; });
  }

  GameRuntime* runtime = nullptr;
  engine::Ref<engine::GameObject> probe;
  std::vector<std::unique_ptr<qmtest::ScopedTemplate>> registered;
  std::vector<TabNavigationPage> pages;
  int comboHides = 0;
};

// Every request of the catalogue: what it opens, whether the stack is replaced, and the page the tab bar is
// told (none when it is left alone).
struct Case {
  // A maker and not a finished event, since Send takes ownership and uses the event up.
  std::function<std::unique_ptr<GameEvent>()> make;
  // Compared with the class name the probe notes and with the route's event name, so it must be
  // spelled exactly like the class.
  std::string event;
  std::string dialog;
  bool replacesStack;
  std::optional<TabNavigationPage> page;
};

// Rows give the maker, the event name, the dialog name, whether the stack is replaced, and the
// page. Of the requests that set a page, only the settlement screen leaves the stack below it
// standing.
std::vector<Case> Catalogue() {
  using P = TabNavigationPage;
  const auto stack = PuzzleType::MainStack;
  // Not the same as P::None: `none` expects no call to the tab bar at all, P::None expects one
  // call with that page.
  const auto none = std::nullopt;
  const auto noop = [] {};
  return {
      {[] { return SwitchToGameHallDialog::Create(ShiftDir::None, false); }, "SwitchToGameHallDialog", "Main_Dialog",
       true, P::Hall},
      {[] { return SwitchToMainSkinDialog::Create(ShiftDir::None); }, "SwitchToMainSkinDialog", "Main_Skin_Dialog",
       true, P::Skin},
      {[] { return SwitchToMainShopDialog::Create(ShiftDir::None); }, "SwitchToMainShopDialog", "Main_Shop_Dialog",
       true, P::Shop},
      {[] { return SwitchToMainInfoDialog::Create(ShiftDir::None); }, "SwitchToMainInfoDialog", "Main_Info_Dialog",
       true, P::Info},
      {[=] { return SwitchToPuzzleDialog::Create(stack, 4, {}, 1); }, "SwitchToPuzzleDialog",
       "Main_Stack_Puzzle_Dialog", true, P::None},
      {[=] { return SwitchToMapDialog::Create(stack, 4); }, "SwitchToMapDialog", "Main_Stack_Map_Dialog", true,
       P::None},
      {[=] { return SwitchToSettlementDialog::Create(stack, 4, true, 2); }, "SwitchToSettlementDialog",
       "Main_Stack_Settlement_Dialog", false, P::None},
      {[=] { return OpenHowToPlayDialog::Create(stack); }, "OpenHowToPlayDialog", "Main_Stack_How_To_Play_Dialog",
       false, none},
      {[] { return std::make_unique<OpenSettingDialog>(); }, "OpenSettingDialog", "Main_Setting_Dialog", false, none},
      {[=] { return OpenGameMenuDialog::Create(stack, 4); }, "OpenGameMenuDialog", "Game_Menu_Dialog", false, none},
      {[] { return OpenMainSkinDisplayDialog::Create(3); }, "OpenMainSkinDisplayDialog", "Main_Skin_Display_Dialog",
       false, none},
      {[] { return std::make_unique<OpenCashBalanceDialog>(); }, "OpenCashBalanceDialog", "Cash_Balance_Dialog", false,
       none},
      {[] { return OpenCashRewardDialog::Create([](bool) {}); }, "OpenCashRewardDialog", "Cash_Reward_Dialog", false,
       none},
      {[] { return OpenCashOutDialog::Create(1); }, "OpenCashOutDialog", "Cash_Out_Dialog", false, none},
      {[=] { return OpenCashPopupDialog::Create(noop); }, "OpenCashPopupDialog", "Cash_Popup_Dialog", false, none},
      {[=] { return OpenPaypalCashTipsDialog::Create(noop, noop); }, "OpenPaypalCashTipsDialog",
       "Paypal_Cash_Tips_Dialog", false, none},
      {[] { return std::make_unique<OpenTransactionRecordDialog>(); }, "OpenTransactionRecordDialog",
       "Transcation_Record_Dialog", false, none},
      {[] { return std::make_unique<OpenRateUsDialog>(); }, "OpenRateUsDialog", "Rate_Us_Dialog", false, none},
      {[] { return std::make_unique<OpenRewardedAdToCoinDialog>(); }, "OpenRewardedAdToCoinDialog",
       "Rewarded_Ad_To_Coin_Dialog", false, none},
      {[=] { return OpenRewardedAdToEnergyDialog::Create("t", noop, noop); }, "OpenRewardedAdToEnergyDialog",
       "Rewarded_Ad_To_Energy_Dialog", false, none},
      {[=] { return OpenRewardedAdSuccessDialog::Create(5, noop); }, "OpenRewardedAdSuccessDialog",
       "Rewarded_Ad_Success_Dialog", false, none},
      {[] { return OpenCommonRuleDialog::Create("t", "c"); }, "OpenCommonRuleDialog", "Common_Rule_Dialog", false,
       none},
      {[=] { return OpenCommonMessageDialog::Create("t", "c", 7, "y", noop, "n", noop, noop); },
       "OpenCommonMessageDialog", "Common_Message_Dialog", false, none},
      {[=] { return OpenConnectSocailDialog::Create(Account::LoginType{}, noop); }, "OpenConnectSocailDialog",
       "Connect_Socail_Dialog", false, none},
      {[=] { return OpenUserAgreementDialog::Create(noop); }, "OpenUserAgreementDialog", "User_Agreement_Dialog", false,
       none},
      {[] { return std::make_unique<OpenUserInfoDialog>(); }, "OpenUserInfoDialog", "UserInfo_Dialog", false, none},
      {[] { return std::make_unique<OpenProfilePhotoDialog>(); }, "OpenProfilePhotoDialog", "ProfilePhoto_Dialog",
       false, none},
      {[] { return std::make_unique<OpenNickNameDialog>(); }, "OpenNickNameDialog", "NickName_Dialog", false, none},
      {[] { return OpenDictionaryDialog::Create({"word"}, DictionaryType::One); }, "OpenDictionaryDialog",
       "Dictionary_Dialog", false, none},
      {[] {
         return OpenExtraWordDialog::Create({{"word", 1}});
       },
       "OpenExtraWordDialog", "Extra_Word_Dialog", false, none},
      {[] { return std::make_unique<OpenDailyBonusDialog>(); }, "OpenDailyBonusDialog", "Daily_Bonus_Dialog", false,
       none},
      {[] { return std::make_unique<OpenShopDialog>(); }, "OpenShopDialog", "Pop_Shop_Dialog", false, none},
      {[] { return OpenShippingDialog::Create({}); }, "OpenShippingDialog", "Shipping_Dialog", false, none},
  };
}

TEST_F(SceneLogicTest, EveryRequestOpensItsDialogWithTheRequest) {
  // Starts with the routed event names and loses one per row; whatever is left at the end is a
  // route without a row.
  std::set<std::string> routed;
  for (const auto& route : SceneLogic::Routes()) routed.insert(route.event);
  for (const Case& c : Catalogue()) {
    SCOPED_TRACE(c.event);
    routed.erase(c.event);
    UI()->ClearAllDialogs(false);
    // A known dialog at the bottom shows the difference between replacing the stack, which removes
    // it, and opening on top, which keeps it.
    UI()->PushDialog<RoutedProbe>("Base_Dialog");
    Step();
    // Emptied just before the request, so the list holds only what this request told the tab bar.
    pages.clear();
    Send(c.make());
    // ASSERT, because the lines below go through Top() and would crash on null.
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->DialogName(), c.dialog);
    EXPECT_EQ(Top()->routedBy, c.event);
    const std::vector<std::string> expected =
        c.replacesStack ? std::vector<std::string>{c.dialog} : std::vector<std::string>{"Base_Dialog", c.dialog};
    EXPECT_EQ(StackNames(), expected);
    if (c.page) {
      EXPECT_EQ(pages, std::vector<TabNavigationPage>{*c.page});
    } else {
      EXPECT_TRUE(pages.empty());
    }
    Step();
  }
  // The message is evaluated only when the check fails, and then the set has an element; otherwise
  // begin() of an empty set must not be dereferenced.
  EXPECT_TRUE(routed.empty()) << "routed but not in the catalogue: " << *routed.begin();
}

TEST_F(SceneLogicTest, PagesSlideByTheRequestAndClearWithTheCloseClipOnlyOnFade) {
  // Without a direction nothing slides; a hall switch with fade keeps the old screen for its close clip.
  auto* old = UI()->PushDialog<RoutedProbe>("Base_Dialog");
  Step();
  // `true` asks for the fade: the old screen stays active and is marked as closing while its clip
  // plays.
  Send(SwitchToGameHallDialog::Create(ShiftDir::None, true));
  EXPECT_EQ(Top()->rectTransfrom()->anchoredPosition(), engine::Vector2(0, 0));
  EXPECT_TRUE(old->gameObject()->activeSelf());
  EXPECT_TRUE(old->IsClosing);
  // The switch to the hall hides the combo layer, and does it once.
  EXPECT_EQ(comboHides, 1);
  StepSeconds(1);

  // A page switch with None clears at once.
  old = Top();
  Send(SwitchToMainInfoDialog::Create(ShiftDir::None));
  // Read before the next frame: the old screen is switched off within Send, without waiting for
  // its half-second close clip.
  EXPECT_FALSE(old->gameObject()->activeSelf());
  Step();

  // A direction slides the new page in from a screen away.
  Send(SwitchToMainSkinDialog::Create(ShiftDir::RightToLeft));
  // Read before any frame has moved the page, so it still stands at the start of its slide; half a
  // second later it has arrived.
  EXPECT_NE(Top()->rectTransfrom()->anchoredPosition().x, 0.0f);
  StepSeconds(0.5);
  EXPECT_EQ(Top()->rectTransfrom()->anchoredPosition(), engine::Vector2(0, 0));
}

TEST_F(SceneLogicTest, PuzzleSwitchRecordsTheLevelAndReportsTheFirstEntryOnce) {
  int enters = 0;
  Count<BIEvents::LogStackEnterLevel>(enters);
  // One request sets both the current level and the last played level to 7, and sends the enter
  // event.
  Send(SwitchToPuzzleDialog::Create(PuzzleType::MainStack, 7, {}, 0));
  EXPECT_EQ(Stack().Level(), 7);
  EXPECT_EQ(Stack().LastPlayLevel(), 7);
  EXPECT_EQ(enters, 1);
  // The keys carry the level number, so the first entry is remembered for each level separately.
  EXPECT_EQ(engine::Preferences::GetInt("fresh_stack_enter_level7", 0), 1);
  EXPECT_EQ(engine::Preferences::GetInt("ta_fresh_stack_enter_level7", 0), 1);

  // The level-clear screen lies over the puzzle screen and unlocks the next level, never past the last,
  // saved at once so a kill before the next auto-save does not replay the cleared level.
  int saves = 0;
  Count<UserDataEvents::ForceSaveUserData>(saves);
  Send(SwitchToSettlementDialog::Create(PuzzleType::MainStack, 7, true, 0));
  // The settlement screen is added and the puzzle screen stays beneath it.
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Main_Stack_Puzzle_Dialog", "Main_Stack_Settlement_Dialog"}));
  // Clearing level 7 unlocks 7 + 1 = 8.
  EXPECT_EQ(Stack().Level(), 8);
  // Exactly one forced save for the clear; the puzzle switch came before this listener and is not
  // counted.
  EXPECT_EQ(saves, 1);
  Send(SwitchToSettlementDialog::Create(PuzzleType::MainStack, 3000, true, 0));
  // 3000 is the last level, so clearing it leaves the maximum at 3000 instead of 3001.
  EXPECT_EQ(Stack().MaxLevel(), 3000);
  EXPECT_EQ(engine::Preferences::GetInt("fresh_stack_pass_level3000", 0), 1);
}

TEST_F(SceneLogicTest, ModesWithoutARecordOrScreenChangeNothingAndDoNotCrash) {
  UI()->PushDialog<RoutedProbe>("Base_Dialog");
  Step();
  // Noted now, to show that requests for other modes leave the main stack's progress alone.
  const int level = Stack().Level();
  qmtest::LogRecorder log;
  // Dormant modes whose source is not registered keep no record and have no screens: logged, the
  // hall stays.
  for (auto type : {PuzzleType::MainCross, PuzzleType::MainConnect, PuzzleType::MainSpell})
    PuzzleModeSources::Unregister(type);
  // Four requests for each of three modes: none of the twelve may touch the stack, the main record
  // or the tab bar.
  for (auto type : {PuzzleType::MainCross, PuzzleType::MainConnect, PuzzleType::MainSpell}) {
    Send(SwitchToPuzzleDialog::Create(type, 3, {}, 0));
    Send(SwitchToSettlementDialog::Create(type, 3, true, 0));
    Send(SwitchToMapDialog::Create(type, 3));
    Send(OpenHowToPlayDialog::Create(type));
  }
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Base_Dialog"});
  EXPECT_EQ(Stack().Level(), level);
  EXPECT_TRUE(log.Contains("no progress record"));
  EXPECT_TRUE(pages.empty());

  // A type outside the modes empties the stack and hides the tab bar.
  Send(SwitchToPuzzleDialog::Create(static_cast<PuzzleType>(9), 3, {}, 0));
  // Unlike a dormant mode, where the hall stays, an unlisted type goes through with the switch and
  // has no screen to put in place.
  EXPECT_TRUE(StackNames().empty());
  EXPECT_EQ(pages, std::vector<TabNavigationPage>{TabNavigationPage::None});
}

TEST_F(SceneLogicTest, ADormantModesRecordIsUnlockedAndWrittenWhereItsModeKeepsIt) {
  // Lives in this test and is lent to the mode through the lambdas below, as are `written` and
  // `outcome`; hence the Unregister at the end, before they go out of scope.
  PuzzleRecord record(nullptr);
  int written = 0;
  RecordWrite outcome = RecordWrite::Written;
  // maxLevel gives the cap, record the place progress is kept, and saveRecord counts the call
  // before answering with whatever `outcome` holds at that moment.
  PuzzleModeSources::Register(PuzzleType::MainConnect, {.maxLevel = [] { return 5; },
                                                        .record = [&record] { return &record; },
                                                        .saveRecord = [&] { return ++written, outcome; }});
  Send(SwitchToPuzzleDialog::Create(PuzzleType::MainConnect, 5, {}, 0));
  EXPECT_EQ(record.LastPlayLevel(), 5);
  Send(SwitchToSettlementDialog::Create(PuzzleType::MainConnect, 5, true, 0));
  // Clearing level 5 would unlock 6, but the mode's maxLevel of 5 holds it back.
  EXPECT_EQ(record.MaxLevel(), 5) << "never past the mode's last level";
  // One write for entering the level and one for clearing it.
  EXPECT_EQ(written, 2);

  // A record not written says what it waits for: a record held for its clear's player data does not
  // blame the disk, which may be fine.
  const std::vector<std::pair<RecordWrite, std::string>> unwritten = {
      {RecordWrite::Held, "the mode's record waits for the player data that holds its clear to reach the disk"},
      {RecordWrite::Refused, "the mode's record waits for the disk, which refused it"}};
  for (const auto& [write, line] : unwritten) {
    // A fresh recorder for each case, so the line of the first cannot satisfy or spoil the check
    // of the second.
    qmtest::LogRecorder log;
    // saveRecord reads this by reference, so the next request gets the new answer without
    // registering the mode again.
    outcome = write;
    Send(SwitchToPuzzleDialog::Create(PuzzleType::MainConnect, 4, {}, 0));
    EXPECT_TRUE(log.Contains("[SceneLogic] " + line)) << line;
    // Checked in both directions: the phrase must appear for Refused and must not for Held, whose
    // line waits for "the player data" and names the disk only later.
    EXPECT_EQ(log.Contains("waits for the disk"), write == RecordWrite::Refused) << line;
  }
  PuzzleModeSources::Unregister(PuzzleType::MainConnect);
}

TEST_F(SceneLogicTest, AMissingTemplateLogsOnceAndOpensNothing) {
  UI()->PushDialog<RoutedProbe>("Base_Dialog");
  Step();
  // One request that switches pages and one that opens a popup, since both ways have to cope with
  // a missing template.
  engine::Resources::UnregisterTemplate("Dialogs/Main_Shop_Dialog");
  engine::Resources::UnregisterTemplate("Dialogs/Rate_Us_Dialog");
  qmtest::LogRecorder log;
  for (int i = 0; i < 2; ++i) {
    Send(SwitchToMainShopDialog::Create(ShiftDir::None));
    Send(std::make_unique<OpenRateUsDialog>());
  }
  // The old screen is still there, so a page switch must not clear the stack for a dialog it
  // cannot build.
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Base_Dialog"});
  EXPECT_TRUE(pages.empty());
  // Four requests but two warnings: one for each missing template, however often it is asked for.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("Main_Shop_Dialog"));
  EXPECT_TRUE(log.Contains("Rate_Us_Dialog"));
}

TEST_F(SceneLogicTest, ASecondDeliveryWhileOneIsOpenIsDropped) {
  Send(OpenShippingDialog::Create({}));
  // Sent while the first dialog is open; the stack below still holds a single entry.
  Send(OpenShippingDialog::Create({}));
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Shipping_Dialog"});
  UI()->PopDialog(Top());
  // A second outlasts the half-second close clip, so the dialog is really gone and the next
  // request opens a new one.
  StepSeconds(1);
  Send(OpenShippingDialog::Create({}));
  EXPECT_EQ(StackNames(), std::vector<std::string>{"Shipping_Dialog"});
}

}  // namespace
