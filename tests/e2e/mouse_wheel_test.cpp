#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/journey_fixture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace {

using engine::ScrollRect;
using engine::Vector2;

// The mouse wheel over a screen's list moves it as a drag would, on every screen with a list a
// player reaches from the hall; over anything else it moves nothing.
class MouseWheelTest : public qmtest::JourneyFixture {
 protected:
  // The first list on the top screen that can move, or none.
  static ScrollRect* ListOnTop() {
    if (!Top()) return nullptr;
    for (ScrollRect* s : Top()->gameObject()->GetComponentsInChildren<ScrollRect>()) {
      if (s->isActiveAndEnabled() && s->content() && (s->vertical() || s->horizontal())) return s;
    }
    return nullptr;
  }
  static std::vector<Vector2> ContentPositions() {
    std::vector<Vector2> at;
    for (const auto& root : engine::Engine::Get().roots()) {
      for (ScrollRect* s : root->GetComponentsInChildren<ScrollRect>()) {
        at.push_back(s->content() ? s->content()->anchoredPosition() : Vector2());
      }
    }
    return at;
  }
  // Three notches towards the player over the list's middle move its content; three back bring it
  // back where it was.
  void ExpectTheWheelMovesTheList(const std::string& screen) {
    SCOPED_TRACE(screen);
    ScrollRect* list = ListOnTop();
    ASSERT_NE(list, nullptr) << Where();
    engine::Ref<ScrollRect> ref(list);
    const Vector2 middle = qmtest::UIDriver::CenterOf(list->viewport()->gameObject());
    const Vector2 before = list->content()->anchoredPosition();
    driver.Wheel(middle, {0, -3});
    ASSERT_TRUE(ref) << Where();
    const Vector2 after = list->content()->anchoredPosition();
    EXPECT_GT(std::abs(after.x - before.x) + std::abs(after.y - before.y), 100) << Where();
    driver.Wheel(middle, {0, 3});
    ASSERT_TRUE(ref) << Where();
    EXPECT_NEAR(list->content()->anchoredPosition().x, before.x, 1) << Where();
    EXPECT_NEAR(list->content()->anchoredPosition().y, before.y, 1) << Where();
  }
};

TEST_F(MouseWheelTest, TheWheelMovesTheListUnderThePointerOnEveryScreenWithOne) {
  UseOrigin("http://127.0.0.1:9");
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  StepSeconds(1.0);

  Begin("the wheel over the hall's level button");
  const std::vector<Vector2> still = ContentPositions();
  engine::GameObject* level = FindButton("LevelButton");
  ASSERT_NE(level, nullptr) << Where();
  driver.Wheel(qmtest::UIDriver::CenterOf(level), {0, -3});
  Step(5);
  EXPECT_EQ(ContentPositions(), still) << Where() << ": a list moved under a wheel over no list";

  const struct {
    const char* tab;
    const char* dialog;
  } tabs[] = {{"ShopTab", qmtest::kShop}, {"SkinTab", "Main_Skin_Dialog"}};
  for (const auto& t : tabs) {
    Begin(std::string("the wheel over ") + t.dialog);
    ASSERT_TRUE(TapButton(t.tab, true)) << Where();
    ASSERT_TRUE(WaitFor(t.dialog)) << Where();
    StepSeconds(1.0);
    ExpectTheWheelMovesTheList(t.dialog);
  }
  ASSERT_TRUE(TapButton("HallTab", true)) << Where();
  ASSERT_TRUE(WaitFor(qmtest::kHall)) << Where();

  EnterFromHall();
  ASSERT_NO_FATAL_FAILURE(OpenMap());
  StepSeconds(1.0);
  ExpectTheWheelMovesTheList(qmtest::kMap);
}

}  // namespace
