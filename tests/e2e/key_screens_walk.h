#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "data/map_data.h"
#include "e2e/journey_fixture.h"
#include "engine/find_objects.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "screens/meta/main_skin_dialog.h"
#include "screens/stack/main_stack_settlement_dialog.h"
#include "ui/common_prompt_layer.h"
#include "server/server_fixture.h"

namespace qmtest {

// The walk through the journey's key screens (loading, hall, shop, skins and a skin put to use with
// its toast, info, settings, a coin pack's pay sheet, a puzzle mid-drag, the how-to-play page, the
// map, a level clear, the clear that completes a section, and the cash reward it brings with its
// rules over it) against our game server, by pointer
// events only. `at` is called on each screen once it has settled; a screen whose dialog is not
// built is listed in missing_ and the walk goes on without it.
class KeyScreensWalk : public JourneyFixture {
 protected:
  static constexpr std::uint32_t kExtraWordDeskSeed = 1;
  using AtScreen = std::function<void(const std::string& name)>;

  void WalkKeyScreens(const AtScreen& at) {
    // The server serves the built skin bundles too, as scripts/play's does.
    ServerFixture server(ServerFixture::kKey, [](qmserver::ServerOptions& o) { o.otaPath = QM_BINARY_DIR "/ota"; });
    ASSERT_TRUE(server.ok);
    UseOrigin("http://127.0.0.1:" + std::to_string(server.server->port()));

    Begin("loading screen");
    Boot();
    Step(20);
    ASSERT_NO_FATAL_FAILURE(at("01-loading"));

    Begin("hall");
    ASSERT_GT(StepToHall(), 0) << Where();
    StepSeconds(1.5);
    ASSERT_NO_FATAL_FAILURE(at("02-hall"));

    const struct {
      const char* name;
      const char* tab;
      const char* dialog;
    } tabs[] = {{"03-shop", "ShopTab", kShop},
                {"04-skins", "SkinTab", "Main_Skin_Dialog"},
                {"05-info", "InfoTab", "Main_Info_Dialog"}};
    for (const auto& t : tabs) {
      Begin(std::string("tab ") + t.tab);
      if (!Built(t.dialog)) {
        Missing(t.name, t.dialog);
        continue;
      }
      ASSERT_TRUE(TapTab(t.tab)) << Where();
      ASSERT_TRUE(Show(t.dialog)) << Where();
      ASSERT_NO_FATAL_FAILURE(at(t.name));
    }
    ASSERT_NO_FATAL_FAILURE(UseAnotherSkin(at));
    if (TopName() != kHall) {
      ASSERT_TRUE(TapTab("HallTab")) << Where();
      ASSERT_TRUE(Show(kHall)) << Where();
    }

    Begin("settings");
    if (Built("Main_Setting_Dialog")) {
      ASSERT_TRUE(StepUntil([&] { return TopBarButton("SettingSlot") != nullptr; })) << Where();
      driver.Tap(UIDriver::CenterOf(TopBarButton("SettingSlot")));
      ASSERT_TRUE(Show("Main_Setting_Dialog")) << Where();
      ASSERT_NO_FATAL_FAILURE(at("06-settings"));
      driver.PressBack();
      ASSERT_TRUE(Show(kHall)) << Where();
    } else {
      Missing("06-settings", "Main_Setting_Dialog");
    }

    if (Built(kPopShop)) {
      const int coins = GameRuntime::Instance()->GetUserData().Coin();
      auto paid = [&] { return GameRuntime::Instance()->GetUserData().Coin() > coins; };
      ASSERT_NO_FATAL_FAILURE(TapCoinPack());
      ASSERT_TRUE(StepUntil([&] { return PaySheetShows() || paid(); }))
          << Where() << ": neither a pay sheet nor the coins";
      if (PaySheetShows()) {
        // The store's sheet over the shop and its waiting mark.
        StepSeconds(0.5);
        ASSERT_NO_FATAL_FAILURE(at("12-pay-sheet"));
        // Cancelled once first: what the shop says of it stays clear of its bundles' titles.
        ASSERT_TRUE(driver.TapObject("DesktopPaySheet/Panel/Cancel")) << Where();
        if (StepUntil(ToastShows, 3.0)) {
          StepSeconds(CommonPromptLayer::TOAST_IN + 0.2);
          ASSERT_NO_FATAL_FAILURE(at("12b-payment-cancelled"));
        }
        ASSERT_TRUE(StepUntil([&] { return Reachable("PayButton") != nullptr; })) << Where();
        driver.Tap(UIDriver::CenterOf(Reachable("PayButton")));
        ASSERT_TRUE(StepUntil(PaySheetShows)) << Where() << ": no pay sheet the second time";
        ASSERT_TRUE(driver.TapObject("DesktopPaySheet/Panel/Buy")) << Where();
      }
      ASSERT_TRUE(StepUntil(paid, 20.0)) << Where() << ": the coins did not arrive";
      ASSERT_TRUE(Show(kPopShop)) << Where();
      ASSERT_TRUE(StepUntil([&] { return TopBarButton("BackSlot") != nullptr; })) << Where();
      driver.Tap(UIDriver::CenterOf(TopBarButton("BackSlot")));
      ASSERT_TRUE(Show(kHall)) << Where();
    } else {
      Missing("12-pay-sheet", kPopShop);
    }

    if (!Built(kPuzzle)) {
      for (const char* name : {"07-puzzle-mid-drag", "08-level-clear", "09-map", "10-dialog"}) Missing(name, kPuzzle);
      return;
    }
    EnterFromHall();
    Begin("puzzle mid-drag");
    ASSERT_TRUE(Show(kPuzzle)) << Where();
    StepSeconds(2.0);
    {
      const auto* data = PuzzleManager::Instance()->GetBinaryLevelData(PuzzleType::MainStack, 1);
      ASSERT_NE(data, nullptr);
      ShownDesk desk = ReadDesk();
      std::optional<std::vector<Vector2>> line;
      for (const std::string& a : data->answers) {
        if ((line = desk.Find(Upper(a)))) break;
      }
      ASSERT_TRUE(line) << Where() << "\n" << desk.Dump();
      driver.Press(line->front());
      for (std::size_t i = 1; i + 1 < line->size(); ++i) driver.MoveTo((*line)[i]);
      // Held still until the word preview has faded in: mid-fade it is see-through over the skin.
      StepSeconds(0.3);
      ASSERT_NO_FATAL_FAILURE(at("07-puzzle-mid-drag"));
      driver.Release(line->front());
      StepSeconds(1.0);
    }
    Begin("how-to-play page");
    if (Built(kHowToPlay)) {
      ASSERT_TRUE(StepUntil([&] { return TopBarButton("HelpSlot") != nullptr; })) << Where();
      driver.Tap(UIDriver::CenterOf(TopBarButton("HelpSlot")));
      ASSERT_TRUE(Show(kHowToPlay)) << Where();
      ASSERT_NO_FATAL_FAILURE(at("10-dialog"));
      // The back key does nothing on this page: its close button leads back.
      ASSERT_TRUE(TapButton("CloseButton")) << Where();
      ASSERT_TRUE(Show(kPuzzle)) << Where();
    } else {
      Missing("10-dialog", kHowToPlay);
    }

    ASSERT_NO_FATAL_FAILURE(OpenMap());
    StepSeconds(1.0);
    ASSERT_NO_FATAL_FAILURE(at("09-map"));
    ASSERT_NO_FATAL_FAILURE(EnterFromMap(1));
    ASSERT_NO_FATAL_FAILURE(PlayLevel(1));
    if (Built(kLevelClear)) {
      Begin("level clear");
      ASSERT_TRUE(Show(kLevelClear, 15.0)) << Where();
      StepSeconds(2.0);
      // The section's box stays shut on its first level: no coin shows without its amount.
      auto* clear = dynamic_cast<MainStackSettlementDialog*>(Top());
      ASSERT_NE(clear, nullptr);
      const GiftBoxRewardView* gift = clear->View() ? clear->View()->giftBoxRewardView.Get() : nullptr;
      ASSERT_NE(gift, nullptr);
      EXPECT_FALSE(gift->coinTrans->gameObject()->activeInHierarchy() && gift->numText->text().empty())
          << Where() << ": a coin without an amount under the gift box";
      ASSERT_NO_FATAL_FAILURE(at("08-level-clear"));
    } else {
      Missing("08-level-clear", kLevelClear);
      return;
    }
    ASSERT_NO_FATAL_FAILURE(ClearASection(at));
  }

  // From the hall, in the window as it now is, the screens most in the way of a toast or a pop-up, each
  // named `prefix` and what it shows: the hall; the cash balance over it, then with the toast its
  // gift card button brings below the cash-out threshold, and its rules over it; the hall once the
  // pop-up is closed and the toast still shows; the Daily Bonus over the hall as the runtime opens it
  // on a new day, and its rules over it (its mask is darker than the others'); the three tab pages,
  // the shop tab with what it says of a payment cancelled, the info page with the same toast; the
  // puzzle and the cash balance over it; the level played to its clear; the puzzle of a level of three
  // digits. Ends back on the hall.
  void WalkPopUps(const AtScreen& at, const std::string& prefix) {
    constexpr const char* kCash = "Cash_Balance_Dialog";
    Begin(prefix + " hall");
    ASSERT_TRUE(Show(kHall)) << Where();
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-hall"));

    Begin(prefix + " cash balance over the hall");
    ASSERT_TRUE(TapButton("CashButton")) << Where();
    ASSERT_TRUE(Show(kCash)) << Where();
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-hall-cash-balance"));
    Begin(prefix + " rules over the cash balance");
    ASSERT_NO_FATAL_FAILURE(OpenRulesAndBack(at, prefix + "-hall-cash-balance-rules"));
    ASSERT_TRUE(TapButton("GiftCardButton")) << Where();
    ASSERT_NO_FATAL_FAILURE(WaitForToast());
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-hall-cash-balance-toast"));
    ASSERT_TRUE(TapButton("CloseButton")) << Where();
    ASSERT_TRUE(WaitFor(kHall)) << Where();
    StepSeconds(0.3);
    ASSERT_TRUE(ToastShows()) << Where() << ": the toast went before the hall was looked at";
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-hall-toast"));
    // Its slide out over the top bar is not looked at.
    ASSERT_TRUE(StepUntil([] { return !ToastShows(); })) << Where();

    Begin(prefix + " daily bonus over the hall");
    EventManager::GlobalSend(SceneEvents::OpenDailyBonusDialog::Create());
    ASSERT_TRUE(Show("Daily_Bonus_Dialog")) << Where();
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-hall-daily-bonus"));
    Begin(prefix + " rules over the daily bonus");
    ASSERT_NO_FATAL_FAILURE(OpenRulesAndBack(at, prefix + "-hall-daily-bonus-rules"));
    // Closed before a box is opened: nothing is granted or recorded.
    ASSERT_TRUE(TapButton("CloseButton")) << Where();
    ASSERT_TRUE(WaitFor(kHall)) << Where();
    StepSeconds(0.5);

    const struct {
      const char* name;
      const char* tab;
      const char* dialog;
    } tabs[] = {{"-shop", "ShopTab", kShop}, {"-skins", "SkinTab", kSkins}, {"-info", "InfoTab", "Main_Info_Dialog"}};
    for (const auto& t : tabs) {
      Begin(prefix + " tab " + t.tab);
      ASSERT_TRUE(TapTab(t.tab)) << Where();
      ASSERT_TRUE(Show(t.dialog)) << Where();
      ASSERT_NO_FATAL_FAILURE(at(prefix + t.name));
    }
    // What the shop tab says of a payment cancelled, over the tab's own titles.
    Begin(prefix + " payment cancelled on the shop tab");
    ASSERT_TRUE(TapTab("ShopTab")) << Where();
    ASSERT_TRUE(Show(kShop)) << Where();
    ASSERT_NO_FATAL_FAILURE(TapPayOfACoinPack());
    ASSERT_TRUE(StepUntil(PaySheetShows)) << Where() << ": no pay sheet on the shop tab";
    StepSeconds(0.5);
    ASSERT_TRUE(driver.TapObject("DesktopPaySheet/Panel/Cancel")) << Where();
    ASSERT_NO_FATAL_FAILURE(WaitForToast());
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-shop-payment-cancelled"));
    ASSERT_TRUE(StepUntil([] { return !ToastShows(); })) << Where();
    ASSERT_TRUE(TapTab("InfoTab")) << Where();
    ASSERT_TRUE(Show("Main_Info_Dialog")) << Where();
    Begin(prefix + " toast on the info page");
    ASSERT_TRUE(TapButton("GiftCardButton")) << Where();
    ASSERT_NO_FATAL_FAILURE(WaitForToast());
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-info-toast"));
    ASSERT_TRUE(TapTab("HallTab")) << Where();

    EnterFromHall();
    Begin(prefix + " puzzle");
    ASSERT_TRUE(Show(kPuzzle)) << Where();
    StepSeconds(2.0);
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-puzzle"));
    Begin(prefix + " cash balance over the puzzle");
    ASSERT_TRUE(TapButton("CashButton")) << Where();
    ASSERT_TRUE(Show(kCash)) << Where();
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-puzzle-cash-balance"));
    ASSERT_TRUE(TapButton("CloseButton")) << Where();
    ASSERT_TRUE(WaitFor(kPuzzle)) << Where();
    // The level played to its clear, whose shade covers the world beside the canvas too, once the
    // pop-up's close is over; continue leads on to the next level's puzzle.
    StepSeconds(1.0);
    const int level = Record()->MaxClearLevel() + 1;
    ASSERT_NO_FATAL_FAILURE(PlayLevel(level));
    Begin(prefix + " level clear");
    ASSERT_TRUE(Show(kLevelClear, 15.0)) << Where();
    StepSeconds(2.0);
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-level-clear"));
    ASSERT_NO_FATAL_FAILURE(PassLevelClear(level));
    ASSERT_TRUE(Show(kPuzzle)) << Where();
    StepSeconds(2.0);
    // A level of three digits, reached as the hall shows it once the levels before are cleared: its
    // number in the level pill.
    Record()->SetMaxClearLevel(kThreeDigitLevel - 1);
    Record()->SetMaxLevel(kThreeDigitLevel);
    ASSERT_NO_FATAL_FAILURE(BackToTheHall(prefix));
    ASSERT_TRUE(Show(kHall)) << Where();
    EnterFromHall();
    Begin(prefix + " puzzle of level " + std::to_string(kThreeDigitLevel));
    ASSERT_TRUE(Show(kPuzzle)) << Where();
    ASSERT_TRUE(StepUntil([] {
      auto* puzzle = dynamic_cast<BaseStackPuzzleDialog*>(Top());
      return puzzle && puzzle->GetState() == BaseStackPuzzleDialog::State::Play;
    })) << Where();
    ASSERT_NO_FATAL_FAILURE(at(prefix + "-puzzle-level-" + std::to_string(kThreeDigitLevel)));
    ASSERT_NO_FATAL_FAILURE(BackToTheHall(prefix));
  }

  // "name (dialog)" of every screen the walk could not show; empty when it showed them all.
  std::string MissingList() const {
    std::string list;
    for (const auto& m : missing_) list += " " + m;
    return list;
  }

  std::vector<std::string> missing_;

 private:
  static constexpr const char* kHowToPlay = "Main_Stack_How_To_Play_Dialog";
  static constexpr int kThreeDigitLevel = 188;

  // From the puzzle screen, by the top bar's back button.
  void BackToTheHall(const std::string& prefix) {
    Begin(prefix + " back to the hall");
    ASSERT_TRUE(StepUntil([&] { return TopBarButton("BackSlot") != nullptr; })) << Where();
    driver.Tap(UIDriver::CenterOf(TopBarButton("BackSlot")));
    ASSERT_TRUE(WaitFor(kHall)) << Where();
  }
  static constexpr const char* kCashReward = "Cash_Reward_Dialog";
  static constexpr const char* kRules = "Common_Rule_Dialog";

  // From a cash pop-up, its rules opened over it (a pop-up over a pop-up), looked at as `name`, and
  // closed back to it.
  void OpenRulesAndBack(const AtScreen& at, const std::string& name) {
    const std::string under = TopName();
    ASSERT_TRUE(TapButton("RuleButton")) << Where();
    ASSERT_TRUE(Show(kRules)) << Where();
    ASSERT_NO_FATAL_FAILURE(at(name));
    ASSERT_TRUE(TapButton("CloseButton")) << Where();
    ASSERT_TRUE(StepUntil([&] { return TopName() == under && Top()->IsTouchEnabled() && !Top()->IsOpening; }))
        << Where();
    StepSeconds(0.5);
  }
  static constexpr const char* kSkins = "Main_Skin_Dialog";

  // On the skins tab, a usable skin other than the one in use is opened and used: the tab with the
  // toast that says so.
  void UseAnotherSkin(const AtScreen& at) {
    Begin("use another skin");
    if (!Built(kSkins) || !Built("Main_Skin_Display_Dialog")) return Missing("11-skin-in-use", kSkins);
    ASSERT_TRUE(TapTab("SkinTab")) << Where();
    ASSERT_TRUE(Show(kSkins)) << Where();
    GameObject* other = nullptr;
    for (SkinItemView* cell : Top()->gameObject()->GetComponentsInChildren<SkinItemView>()) {
      if (cell->unlockGo && cell->unlockGo->activeInHierarchy() && cell->selectGo &&
          !cell->selectGo->activeInHierarchy() && cell->button && Reachable(cell->button->gameObject()->name())) {
        other = cell->button->gameObject();
        break;
      }
    }
    ASSERT_NE(other, nullptr) << Where() << ": no usable skin besides the one in use";
    driver.Tap(UIDriver::CenterOf(other));
    ASSERT_TRUE(Show("Main_Skin_Display_Dialog")) << Where();
    ASSERT_TRUE(TapButton("ConfirmButton")) << Where();
    ASSERT_TRUE(Show(kSkins)) << Where();
    ASSERT_NO_FATAL_FAILURE(WaitForToast());
    ASSERT_NO_FATAL_FAILURE(at("11-skin-in-use"));
  }

  // The last level of the first section played from the map, the nine before it recorded as
  // cleared: the level clear that opens the section's gift box and pays its coins.
  void ClearASection(const AtScreen& at) {
    const MapData* map = GameRuntime::Instance()->GetMapData(PuzzleType::MainStack);
    ASSERT_NE(map, nullptr);
    const std::shared_ptr<const SectionData> section = map->GetLevelData(1).sectionData;
    ASSERT_NE(section, nullptr);
    const int last = section->endLevel;
    Begin("clear the last level of section 1");
    ASSERT_TRUE(WaitFor(kLevelClear)) << Where();
    Record()->SetMaxClearLevel(last - 1);
    Record()->SetMaxLevel(last);
    ASSERT_TRUE(TapButton("ContinueButton")) << Where();
    ASSERT_NO_FATAL_FAILURE(OpenMap());
    // The desk is laid out at random: a fixed draw gives one that holds a word of the word list
    // that is no answer, whenever the walk runs.
    engine::Random::InitState(kExtraWordDeskSeed);
    ASSERT_NO_FATAL_FAILURE(EnterFromMap(last));
    // A word of the word list that is no answer: the extra-word button's badge counts it.
    Begin("puzzle with an extra word");
    ASSERT_TRUE(WaitFor(kPuzzle)) << Where();
    StepSeconds(2.0);
    ASSERT_NO_FATAL_FAILURE(DragAnExtraWord(last));
    ASSERT_NO_FATAL_FAILURE(at("13a-puzzle-extra-word"));
    ASSERT_NO_FATAL_FAILURE(PlayLevel(last));
    Begin("level clear of a section");
    // A cash reward the level brings may come first: closed as a player would.
    ASSERT_TRUE(StepUntil(
        [&] {
          if (TopName() == kCashReward && Top()->IsTouchEnabled()) TapButton("CloseButton");
          return TopName() == kLevelClear;
        },
        15.0))
        << Where();
    auto* clear = dynamic_cast<MainStackSettlementDialog*>(Top());
    ASSERT_NE(clear, nullptr);
    engine::Ref<MainStackSettlementView> view(clear->View());
    // The gift box opening with its coins...
    ASSERT_TRUE(StepUntil([&] {
      return view && view->giftBoxRewardView && !view->giftBoxRewardView->numText->text().empty();
    })) << Where()
        << ": the section's gift box did not open";
    StepSeconds(0.3);
    ASSERT_NO_FATAL_FAILURE(at("13-section-gift"));
    // ...and the screen once its bars are done and continue shows.
    ASSERT_TRUE(StepUntil([&] { return view && view->continueRootGo && view->continueRootGo->activeInHierarchy(); }))
        << Where();
    StepSeconds(0.5);
    ASSERT_NO_FATAL_FAILURE(at("14-section-clear"));
    // The cash reward the level brings comes over the level clear once it has shown its bars: its
    // rules over it are a pop-up over a pop-up over the level clear.
    Begin("cash reward over the level clear");
    // Come up by itself, it takes taps once its opening moment is over.
    ASSERT_TRUE(StepUntil([&] { return TopName() == kCashReward && !Top()->IsOpening && Top()->IsTouchEnabled(); },
                          10.0))
        << Where() << ": no cash reward for level " << last;
    StepSeconds(0.5);
    ASSERT_NO_FATAL_FAILURE(at("15-cash-reward"));
    ASSERT_NO_FATAL_FAILURE(OpenRulesAndBack(at, "15b-cash-reward-rules"));
  }

  // Drags the first run of blocks on the desk of `level` that spells a word of the word list and no
  // answer, and waits for its letters to reach the extra-word button.
  void DragAnExtraWord(int level) {
    const auto* data = PuzzleManager::Instance()->GetBinaryLevelData(PuzzleType::MainStack, level);
    ASSERT_NE(data, nullptr);
    std::vector<std::string> answers;
    for (const std::string& a : data->answers) answers.push_back(Upper(a));
    const ShownDesk desk = ReadDesk();
    for (const auto& [word, points] : desk.Runs(3)) {
      if (std::find(answers.begin(), answers.end(), Upper(word)) != answers.end()) continue;
      if (!PuzzleManager::Instance()->IsInWordSet(Upper(word))) continue;
      driver.Drag(points);
      ASSERT_TRUE(StepUntil([&] {
        auto* puzzle = dynamic_cast<BaseStackPuzzleDialog*>(Top());
        BaseStackPuzzleView* view = puzzle ? puzzle->PuzzleView() : nullptr;
        return view && view->extraWordCountText && view->extraWordCountText->gameObject()->activeInHierarchy();
      })) << Where()
          << ": \"" << word << "\" was not counted as an extra word";
      StepSeconds(1.0);
      return;
    }
    FAIL() << Where() << ": no extra word on the desk:\n" << desk.Dump();
  }

  static bool ToastShows() {
    for (CommonPromptLayer* layer : engine::FindObjectsOfType<CommonPromptLayer>()) {
      if (layer->promptTextRoot && layer->promptTextRoot->gameObject()->activeInHierarchy()) return true;
    }
    return false;
  }
  // A toast has come and slid into its place.
  void WaitForToast() {
    ASSERT_TRUE(StepUntil(ToastShows)) << Where() << ": no toast";
    StepSeconds(CommonPromptLayer::TOAST_IN + 0.2);
    ASSERT_TRUE(ToastShows()) << Where();
  }
  void Missing(const std::string& name, const char* dialog) { missing_.push_back(name + " (" + dialog + ")"); }
  // Waits for the dialog and settles its opening clips; false when it does not come.
  bool Show(const char* dialog, double seconds = 10.0) {
    if (!WaitFor(dialog, seconds)) return false;
    StepSeconds(1.0);
    // Pictures decoding off the frame (the skins' thumbnails) are in before the shot.
    return StepUntil([] { return engine::Resources::BackgroundPending() == 0; });
  }
  bool TapTab(const char* tab) {
    for (const auto& root : engine::Engine::Get().roots()) {
      for (engine::Button* b : root->GetComponentsInChildren<engine::Button>()) {
        if (b->gameObject()->name() == tab) {
          driver.Tap(UIDriver::CenterOf(b->gameObject()));
          return true;
        }
      }
    }
    return false;
  }
};

}  // namespace qmtest
