/*
 * Checks that a long rule text opens at its top, unformatted and scrollable, and that the popup
 * can be left by its button, the back key or a tap on the mask. Both tests push the dialog and
 * fill it, one through the routed scene event and one through Init, then settle before they
 * measure or press.
 */
#include "screens/meta/common_rule_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "core/scene_events.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "meta_screen_fixture.h"

namespace {

using CommonRuleDialogTest = qmtest::MetaScreenTest;

TEST_F(CommonRuleDialogTest, LongRuleOpensAtItsFirstLineAndScrolls) {
  auto* rule = Push<CommonRuleDialog>(CommonRuleDialog::TEMPLATE_NAME);
  ASSERT_NE(rule, nullptr);
  std::string text;
  // Sixty lines make the content more than twice the viewport's height, so there is something to
  // scroll; the bold tags show whether markup is kept as text.
  for (int i = 1; i <= 60; ++i) text += "Rule " + std::to_string(i) + ": <b>cash</b> is paid once a day.\n";
  rule->OnSceneRouted(*SceneEvents::OpenCommonRuleDialog::Create("Rules", text));
  Settle();
  engine::Text* content = rule->ruleView()->contentText.Get();
  EXPECT_EQ(rule->ruleView()->titleText->text(), "Rules");
  EXPECT_EQ(content->text(), text);
  EXPECT_FALSE(content->supportRichText()) << "rule texts are shown as written";
  auto* scroll = content->gameObject()->GetComponentInParent<engine::ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  auto* viewport = scroll->gameObject()->transformAs<engine::RectTransform>();
  auto* contentRect = content->gameObject()->transform()->parent()->gameObject()->transformAs<engine::RectTransform>();
  EXPECT_GT(contentRect->rect().height, viewport->rect().height * 2);
  // 1 is the top of the content and 0 its end, so a drag towards the end lowers the number.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-3f);

  // A drag upwards moves towards the end of the text.
  const engine::Vector2 c = qmtest::UIDriver::CenterOf(scroll->gameObject());
  driver.Drag({c, {c.x, c.y + 100}, {c.x, c.y + 300}});
  Settle();
  EXPECT_LT(scroll->verticalNormalizedPosition(), 0.99f);
}

TEST_F(CommonRuleDialogTest, ClosesByButtonBackKeyAndMask) {
  // Each pass opens a new dialog and leaves it another way: 0 is the button, 1 the back key, 2 a
  // tap on the mask.
  for (int way = 0; way < 3; ++way) {
    auto* rule = Push<CommonRuleDialog>(CommonRuleDialog::TEMPLATE_NAME);
    ASSERT_NE(rule, nullptr);
    rule->Init("Rules", "Short.");
    Settle();
    if (way == 0) Tap(rule->ruleView()->closeButton.Get());
    if (way == 1) driver.PressBack();
    if (way == 2) driver.Tap({0, -900});
    Settle();
    EXPECT_EQ(UIManager::Instance()->DialogCount(), 0) << way;
  }
  EXPECT_EQ(Count("click"), 0) << "the rule popup plays no click of its own";
}

}  // namespace
