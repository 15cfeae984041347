#include "engine/ui/selectable.h"

#include <gtest/gtest.h>

#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

class SelectableTest : public qmtest::SceneTest {
 protected:
  SelectableTest() { root_ = Canvas::CreateCanvasObject("Root", 0); }
  GameObject* root_;
  qmtest::ScreenSizeGuard screen_;
  qmtest::UIDriver ui_{[this] { Step(); }};
};

TEST_F(SelectableTest, ScaleTransitionTakesTheScaleAtPressTime) {
  // A button made at scale 0 and popped in by a tween, as a screen does.
  Image* img = qmtest::MakeImage("Pop", root_->transform(), {200, 200});
  img->transform()->SetLocalScale({0, 0, 0});
  auto* button = img->gameObject()->AddComponent<Button>();
  button->SetTransition(Selectable::Transition::Scale);
  Tweens::Scale(img->transform(), 1.0f, 0.2f);
  StepSeconds(0.3);
  ASSERT_FLOAT_EQ(img->transform()->localScale().x, 1.0f);

  ui_.Press({0, 0});
  EXPECT_FLOAT_EQ(img->transform()->localScale().x, 0.9f);
  ui_.Release({0, 0});
  EXPECT_FLOAT_EQ(img->transform()->localScale().x, 1.0f);

  // Switching it off and on, or making it non-interactable, leaves the scale it has.
  button->SetEnabled(false);
  button->SetEnabled(true);
  button->SetInteractable(false);
  button->SetInteractable(true);
  img->transform()->SetLocalScale({1.5f, 1.5f, 1});
  img->gameObject()->SetActive(false);
  img->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(img->transform()->localScale().x, 1.5f);

  // Disabled in the middle of a press, it gives the pressed scale back.
  ui_.Press({0, 0});
  EXPECT_FLOAT_EQ(img->transform()->localScale().x, 1.35f);
  button->SetInteractable(false);
  EXPECT_FLOAT_EQ(img->transform()->localScale().x, 1.5f);
  ui_.Release({0, 0});
  EXPECT_FLOAT_EQ(img->transform()->localScale().x, 1.5f);
}

}  // namespace
}  // namespace engine
