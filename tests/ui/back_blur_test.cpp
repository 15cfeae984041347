#include "ui/back_blur.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_dialog_base.h"
#include "core/template_kit.h"
#include "core/ui_manager.h"
#include "engine/render/graphics.h"
#include "engine/render/sdl_graphics_backend.h"
#include "engine/resources.h"
#include "engine/ui/image.h"
#include "ui/widget_fixture.h"

namespace {

class BackBlurTest : public qmtest::WidgetTest {};

TEST_F(BackBlurTest, WritesItsSizeOnceWhileItStaysAndAgainWhenItChanges) {
  engine::RectTransform* rt = MakeRect("Blur", root(), {100, 100});
  rt->gameObject()->AddComponent<engine::Image>();
  auto* blur = rt->gameObject()->AddComponent<BackBlur>();
  EXPECT_EQ(blur->sizeWrites(), 1);  // on waking
  Step(5);
  EXPECT_EQ(blur->sizeWrites(), 1);
  blur->size = 3.0f;
  Step(3);
  EXPECT_EQ(blur->sizeWrites(), 2);
  EXPECT_FLOAT_EQ(blur->usedSize, 3.0f);
  blur->SetSize(3.0f, true);
  EXPECT_EQ(blur->sizeWrites(), 2);
  blur->SetSize(3.0f, false);
  EXPECT_EQ(blur->sizeWrites(), 3);
}

// A pop-up's picture of the screens behind it dims them as the mask would. Once a dialog above
// takes the mask, the picture goes: the mask over it would dim the screens twice (the dialog above
// need not cover it with a picture of its own). It comes back when that dialog has gone.
TEST_F(BackBlurTest, APictureUnderTheMaskIsNotDrawnTillTheDialogAboveGoes) {
  engine::Graphics::SetBackend(std::make_unique<engine::SdlGraphicsBackend>());
  struct Templates {
    Templates() {
      engine::Resources::RegisterTemplate("Dialogs/Blurred_Popup", [](engine::Transform* parent) {
        engine::GameObject* root = kit::Stretch("Blurred_Popup", parent);
        BackBlur::AddBehind(root);
        return root;
      });
      engine::Resources::RegisterTemplate("Dialogs/Plain_Popup",
                                          [](engine::Transform* parent) { return kit::Stretch("Plain_Popup", parent); });
    }
    ~Templates() {
      engine::Resources::UnregisterTemplate("Dialogs/Blurred_Popup");
      engine::Resources::UnregisterTemplate("Dialogs/Plain_Popup");
      engine::Graphics::SetBackend(nullptr);
    }
  } templates;
  UIManager* ui = UIManager::Instance();
  ASSERT_NE(ui->PushDialog<GameDialogBase>("Plain_Popup"), nullptr);  // the screen at the bottom
  GameDialogBase* blurred = ui->PushDialog<GameDialogBase>("Blurred_Popup");
  ASSERT_NE(blurred, nullptr);
  Step(3);
  auto* blur = blurred->GetComponentInChildren<BackBlur>();
  ASSERT_NE(blur, nullptr);
  ASSERT_TRUE(blur->hasFrame());
  auto* picture = blur->GetComponent<engine::Image>();
  EXPECT_TRUE(picture->enabled()) << "the top pop-up shows its picture";

  GameDialogBase* above = ui->PushDialog<GameDialogBase>("Plain_Popup");
  ASSERT_NE(above, nullptr);
  Step(3);
  EXPECT_FALSE(picture->enabled()) << "under the mask of the dialog above";

  ui->PopDialog(above);
  Step(3);
  EXPECT_TRUE(picture->enabled()) << "on top again";
}

// 0xRRGGBBAA pixels; each block of the copy is the mean of the pixels it covers, edges included.
TEST_F(BackBlurTest, ShrinkAveragesEachBlock) {
  const std::vector<std::uint32_t> picture = {
      0x000000FF, 0x204060FF, 0xFFFFFFFF,  //
      0x408020FF, 0x6080A0FF, 0x000000FF,  //
      0x10101000, 0x10101000, 0x10101000,  //
  };
  int w = 0, h = 0;
  const auto two = BackBlur::Shrink(picture, 3, 3, 2, &w, &h);
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 2);
  EXPECT_EQ(two[0], 0x305048FFu);  // the four in the corner
  EXPECT_EQ(two[1], 0x7F7F7FFFu);  // the right column's two
  EXPECT_EQ(two[2], 0x10101000u);  // the top row's two
  EXPECT_EQ(two[3], 0x10101000u);
  EXPECT_EQ(BackBlur::Shrink(picture, 3, 3, 0, &w, &h), picture);
  EXPECT_EQ(w, 3);
}

}  // namespace
