/*
 * Checks the stack of states behind the top bar and which of the bar's buttons take touches in a
 * given state. The stack is static and outlives a single test, so the fixture clears it both
 * before and after each one. The first test calls only static functions and needs no view; the
 * second builds a view by hand and reads the outcome from the raycast target of each button's
 * graphic.
 */
#include "ui/common_top_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "support/core_scene_test.h"

namespace {

class CommonTopViewTest : public qmtest::CoreSceneTest {
 protected:
  CommonTopViewTest() { CommonTopView::ClearState(); }
  ~CommonTopViewTest() override { CommonTopView::ClearState(); }
};

TEST_F(CommonTopViewTest, TheStateStackPushesSwitchesAndPops) {
  EXPECT_EQ(CommonTopView::CurrentState(), 0);
  EXPECT_EQ(CommonTopView::PopState(), 0);
  CommonTopView::SwitchState(CommonTopView::STATE_MAIN);  // an empty stack gains the word
  CommonTopView::PushState(CommonTopView::STATE_SHOP);
  CommonTopView::SwitchState(CommonTopView::STATE_RESULT);
  // A switch replaces just the top entry: the first put 26 on the empty stack, the push laid the
  // shop state over it, and the second switch turned that into 24.
  EXPECT_EQ(CommonTopView::CommonTopStateStack, (std::vector<int>{26, 24}));
  EXPECT_EQ(CommonTopView::PopState(), 24);
  EXPECT_EQ(CommonTopView::CurrentState(), 26);
  EXPECT_TRUE(
      CommonTopView::GetFlag(CommonTopView::STATE_LEVEL_GAME, CommonTopView::BACK_SHOW | CommonTopView::MAP_BTN_SHOW));
  EXPECT_FALSE(CommonTopView::GetFlag(CommonTopView::STATE_MAP, CommonTopView::BACK_SHOW | CommonTopView::MONEY_SHOW));
}

TEST_F(CommonTopViewTest, EachButtonTakesTouchesOnlyWhenItsStateAllowsIt) {
  engine::GameObject* root = engine::GameObject::CreateWith<engine::RectTransform>("CommonTopView");
  auto* view = root->AddComponent<CommonTopView>();
  auto make = [root](const char* name) {
    return kit::SpriteButton(name, root->transform(), {0, 0}, {80, 80}, "button_round_orange");
  };
  view->backButton = make("Back");
  view->settingButton = make("Setting");
  view->taskButton = make("Task");
  view->shopButton = make("Shop");
  view->spiritButton = make("Spirit");
  // The order must match the expected vectors below, where the task button comes last although it
  // is made third.
  auto touchable = [view] {
    return std::vector<bool>{
        view->backButton->targetGraphic()->raycastTarget(), view->settingButton->targetGraphic()->raycastTarget(),
        view->shopButton->targetGraphic()->raycastTarget(), view->spiritButton->targetGraphic()->raycastTarget(),
        view->taskButton->targetGraphic()->raycastTarget()};
  };
  struct Case {
    int state;
    bool enabled;
    std::vector<bool> touchable;  // back, setting, shop, spirit, task
  };
  const Case cases[] = {
      {CommonTopView::STATE_LEVEL_GAME, true, {true, true, true, false, true}},
      {CommonTopView::STATE_SHOP | CommonTopView::SHOP_BTN_DISABLED, true, {true, false, false, true, true}},
      {CommonTopView::SPIRIT_SHOW | CommonTopView::SPIRIT_BTN_DISABLED, true, {false, false, true, false, true}},
      {CommonTopView::STATE_LEVEL_GAME, false, {false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    // The state is a plain field, so the call after it applies it to the buttons. One view runs
    // through the rows in turn, so a call must also undo what the row before left, as when the
    // shop button goes from off to on between the second and third.
    view->state = c.state;
    view->SetTouchEnabled(c.enabled);
    EXPECT_EQ(touchable(), c.touchable) << "state " << c.state << (c.enabled ? " on" : " off");
  }
  view->Hide();
  EXPECT_FALSE(root->activeSelf());
  view->Show();
  EXPECT_TRUE(root->activeSelf());
}

}  // namespace
