#include "ui/common_top_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_event_component.h"
#include "core/top_button_events.h"
#include "core/ui_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "core/game_dialog_base.h"
#include "support/core_scene_test.h"
#include "support/scoped_template.h"
#include "support/ui_driver.h"
#include "ui/ui_dialogs.h"

namespace {

class CommonTopLayerTest : public qmtest::CoreSceneTest {
 protected:
  CommonTopLayerTest() {
    UIDialogs::Register();
    UIManager::Instance();
    Step();
    CommonTopLayer::Load();
    top = CommonTopLayer::Instance();
    Step();
  }

  // Shown flags of back, settings, help, map.
  std::vector<bool> Buttons() const {
    return {top->backSlot->IsShowing(), top->settingSlot->IsShowing(), top->helpSlot->IsShowing(),
            top->mapSlot->IsShowing()};
  }
  static bool Pressable(const engine::Ref<engine::Button>& b) { return b->interactable(); }
  static float Width(ButtonSlotView* slot) { return slot->rectTransfrom()->sizeDelta().x; }

  CommonTopLayer* top = nullptr;
  qmtest::UIDriver driver{[this] { Step(); }};
};

TEST_F(CommonTopLayerTest, LoadsHiddenAndDoesNothingBeforeLoading) {
  // Before any layer is loaded, every static operation is a no-op that leaves nothing for later.
  engine::DestroyImmediate(top->gameObject());
  ASSERT_EQ(CommonTopLayer::Instance(), nullptr);
  CommonTopLayer::SwitchState("Main_Dialog", TopFlags::SETTING_BTN_SHOW | TopFlags::SHOP_SHOW);
  CommonTopLayer::PushState("Pop_Shop_Dialog", 3145731);
  CommonTopLayer::PopState("Pop_Shop_Dialog");
  CommonTopLayer::Show(false, true);
  CommonTopLayer::Hide(false, true);
  CommonTopLayer::ResetOrder(5);
  EXPECT_FALSE(CommonTopLayer::IsShowing());

  CommonTopLayer::Load();
  top = CommonTopLayer::Instance();
  ASSERT_NE(top, nullptr);
  Step();
  EXPECT_FALSE(CommonTopLayer::IsShowing());
  EXPECT_EQ(top->GetCurrentTag(), "init");
  EXPECT_EQ(top->GetCurrentState(), 0);
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(top->SortingOrder(), CommonTopLayer::SORTING_ORDER);
}

TEST_F(CommonTopLayerTest, TheTopPairDecidesWhatShowsAcrossThreeDialogs) {
  // The hall switches, the pop-up shop pushes over it, then a full pop-up hides the bar.
  CommonTopLayer::SwitchState("Main_Dialog", TopFlags::SETTING_BTN_SHOW | TopFlags::SHOP_SHOW);
  EXPECT_TRUE(CommonTopLayer::IsShowing());
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, true, false, false}));
  EXPECT_FLOAT_EQ(Width(top->settingSlot.Get()), ButtonSlotView::WIDTH);  // set at once from a hidden bar
  EXPECT_TRUE(top->moneySlot->IsShowing());
  EXPECT_TRUE(Pressable(top->moneySlot->button));
  EXPECT_FALSE(top->energySlot->IsShowing());

  CommonTopLayer::PushState("Pop_Shop_Dialog", 3145731);
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, false, false}));
  // Back is added at the row's back end: it slides down from above rather than scaling.
  auto* backButton = top->backSlot->button->gameObject()->transformAs<engine::RectTransform>();
  EXPECT_FLOAT_EQ(backButton->anchoredPosition().y, ButtonSlotView::MAX_OFFSET);
  EXPECT_FLOAT_EQ(top->backSlot->transform()->localScale().x, 1.0f);
  EXPECT_FALSE(Pressable(top->moneySlot->button));
  StepSeconds(0.3);
  EXPECT_FLOAT_EQ(backButton->anchoredPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(Width(top->backSlot.Get()), ButtonSlotView::WIDTH);

  CommonTopLayer::PushState("Main_Setting_Dialog", TopFlags::NONE);
  EXPECT_FALSE(CommonTopLayer::IsShowing());
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false}));
  // Only the flags changed: the look stays for the hide clip.
  EXPECT_TRUE(top->backSlot->gameObject()->activeSelf());
  // A hidden bar takes no press at all and lets the tap through.
  EXPECT_FALSE(Pressable(top->moneySlot->button));
  EXPECT_FALSE(Pressable(top->backSlot->button));
  StepSeconds(0.3);
  const engine::Vector2 coin = qmtest::UIDriver::CenterOf(top->moneySlot->gameObject());
  for (const auto& path : driver.ListUnder(coin)) EXPECT_EQ(path.find("Common_Top_Layer"), std::string::npos) << path;

  // Popping back shows the shop's word again, at once.
  CommonTopLayer::PopState("Main_Setting_Dialog");
  EXPECT_TRUE(CommonTopLayer::IsShowing());
  EXPECT_EQ(top->GetCurrentTag(), "Pop_Shop_Dialog");
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, false, false}));
  EXPECT_FALSE(Pressable(top->moneySlot->button));
  CommonTopLayer::PopState("Pop_Shop_Dialog");
  EXPECT_EQ(top->GetCurrentTag(), "Main_Dialog");
  EXPECT_TRUE(Pressable(top->moneySlot->button));
  StepSeconds(0.3);
  EXPECT_FALSE(top->backSlot->gameObject()->activeSelf());
}

TEST_F(CommonTopLayerTest, PopsFindTheFirstPairOfTheTag) {
  CommonTopLayer::SwitchState("A", TopFlags::SETTING_BTN_SHOW);
  CommonTopLayer::PushState("B", TopFlags::BACK_BTN_SHOW);
  CommonTopLayer::PushState("C", TopFlags::HELP_BTN_SHOW);
  CommonTopLayer::PushState("B", TopFlags::MAP_BTN_SHOW);
  CommonTopLayer::PopState("missing");
  EXPECT_EQ(top->Dump(), "A\nB\nC\nB\n");
  // The lower B goes first; the shown word (the top) does not change.
  CommonTopLayer::PopState("B");
  EXPECT_EQ(top->Dump(), "A\nC\nB\n");
  EXPECT_EQ(top->GetCurrentState(), TopFlags::MAP_BTN_SHOW);
  CommonTopLayer::PopState("B");
  EXPECT_EQ(top->GetCurrentState(), TopFlags::HELP_BTN_SHOW);
}

TEST_F(CommonTopLayerTest, ButtonsSlideOnlyWhenAddedAtTheBackEnd) {
  struct Case {
    int from, to;
    bool shift;
  } cases[] = {
      {2, 3, true},    // settings -> back and settings
      {0, 13, false},  // nothing -> back, help, map: bit 1 equal below a difference
      {3, 2, false},   // back removed
      {2, 2, true},    // no change
      {8, 15, true},   // map kept, the three before it added
      {1048589, 1048582, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommonTopLayer::CanUseShiftAnim(c.from, c.to), c.shift) << c.from << "->" << c.to;
}

TEST_F(CommonTopLayerTest, ChangedButtonsScaleWhenTheyCannotSlide) {
  CommonTopLayer::SwitchState("Main_Stack_Puzzle_Dialog", 1048589);
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, false, true, true}));
  CommonTopLayer::SwitchState("Main_Cross_Puzzle_Dialog", 1048582);
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, true, true, false}));
  EXPECT_FLOAT_EQ(Width(top->settingSlot.Get()), 0.0f);
  EXPECT_FLOAT_EQ(Width(top->helpSlot.Get()), ButtonSlotView::WIDTH);
  StepSeconds(0.125);
  EXPECT_NEAR(top->mapSlot->transform()->localScale().x, Width(top->mapSlot.Get()) / ButtonSlotView::WIDTH, 1e-4);
  EXPECT_TRUE(top->mapSlot->gameObject()->activeSelf());
  StepSeconds(0.2);
  EXPECT_FALSE(top->mapSlot->gameObject()->activeSelf());
  EXPECT_FALSE(top->backSlot->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(Width(top->settingSlot.Get()), ButtonSlotView::WIDTH);
}

TEST_F(CommonTopLayerTest, APressSendsTheEventWithTheTopTag) {
  std::vector<std::string> tags;
  auto* events = GameEventComponent::Create(engine::GameObject::Create("Probe"));
  events->Listen<TopButtonEvents::BackButtonClick>([&](const auto& e) { tags.push_back("back:" + e.tag); });
  events->Listen<TopButtonEvents::MapButtonClick>([&](const auto& e) { tags.push_back("map:" + e.tag); });
  CommonTopLayer::SwitchState("Main_Stack_Puzzle_Dialog", 1048589);
  StepSeconds(0.3);
  driver.Tap(qmtest::UIDriver::CenterOf(top->backSlot->button->gameObject()));
  driver.Tap(qmtest::UIDriver::CenterOf(top->mapSlot->button->gameObject()));
  EXPECT_EQ(tags, (std::vector<std::string>{"back:Main_Stack_Puzzle_Dialog", "map:Main_Stack_Puzzle_Dialog"}));
}

}  // namespace

// A pop-up's hold on the bar comes off however the pop-up leaves: a close, a stack cleared from under
// it, and not when another dialog of the same name closes.
TEST_F(CommonTopLayerTest, APopUpsHoldComesOffHoweverThePopUpLeaves) {
  qmtest::ScopedTemplate popup("Dialogs/Hold_Popup", [](engine::Transform* parent) {
    engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>("Hold_Popup", parent);
    go->AddComponent<GameDialogBase>();
    return go;
  });
  UIManager* ui = UIManager::Instance();
  CommonTopLayer::SwitchState("Main_Stack_Puzzle_Dialog", 1048589);
  auto open = [&] {
    auto* d = ui->PushDialog<GameDialogBase>("Hold_Popup");
    TopBarHold::Push(d, TopFlags::NONE);
    Step(3);
    return d;
  };

  GameDialogBase* first = open();
  EXPECT_EQ(top->GetCurrentState(), 0);
  ui->PopDialog(first);
  EXPECT_EQ(top->GetCurrentState(), 1048589) << "released as the close starts";
  Step(60);

  engine::Ref<GameDialogBase> lower(open());
  GameDialogBase* upper = open();
  ui->PopDialog(upper);
  EXPECT_EQ(top->GetCurrentState(), 0) << "the lower pop-up still holds the bar";
  Step(60);
  ui->ClearAllDialogs(false);
  Step(2);
  EXPECT_FALSE(lower);
  EXPECT_EQ(top->GetCurrentState(), 1048589) << "a cleared pop-up leaves no hidden bar behind";
}
