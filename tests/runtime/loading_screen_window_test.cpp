#include <gtest/gtest.h>

#include "core/ui_manager.h"
#include "engine/resources.h"
#include "engine/render/sdl_window.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/main_loading_dialog.h"
#include "runtime/main_loading_dialog_template.h"
#include "support/core_scene_test.h"
#include "support/shot_window.h"

namespace {

class LoadingScreenWindowTest : public qmtest::CoreSceneTest {};

// The loading screen pushed over a dialog, drawn by the real window: background, title, and a bar
// filled as far as the progress says.
TEST_F(LoadingScreenWindowTest, ScreenshotShowsTheLoadingScreenOverADialog) {
  qmtest::ShotWindow shots;
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);

  // A hall stand-in underneath, in a colour the loading screen does not use.
  const engine::Color hall{0.9f, 0.2f, 0.6f, 1.0f};
  engine::Resources::RegisterTemplate("Dialogs/Hall_Standin", [hall](engine::Transform* parent) {
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Hall_Standin", parent);
    auto* rt = go->transformAs<engine::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    go->AddComponent<engine::Image>()->SetColor(hall);
    return go;
  });
  MainLoadingDialogTemplate::Register();
  UIManager* ui = UIManager::Instance();
  ASSERT_NE(ui->PushDialog<GameDialogBase>("Hall_Standin"), nullptr);
  auto* loading = ui->PushDialog<MainLoadingDialog>(MainLoadingDialog::TEMPLATE_NAME);
  ASSERT_NE(loading, nullptr);
  shots.window().PollEvents();
  Step();
  loading->SetLoadingProgress(0.6f);
  Step(20);
  qmtest::WindowCapture shot;
  ASSERT_TRUE(shots.Take("loading", shot));
  auto at = [&](float x, float y) { return shot.At(x, y); };
  LoadingView* view = loading->loadingView();
  const engine::Color fill = view->progressBar->color();
  const engine::Color back =
      view->objLoading->transform()->Find("BarBack")->gameObject()->GetComponent<engine::Image>()->color();
  EXPECT_TRUE(qmtest::ColorsNear(at(-300, -520), fill));  // the filled 60 %
  EXPECT_TRUE(qmtest::ColorsNear(at(300, -520), back));   // the rest of the bar
  EXPECT_TRUE(qmtest::ColorsNear(at(-500, -800), view->bgImg->color()));
  int hallPixels = 0, titlePixels = 0;
  const engine::Color title = loading->transform()->Find("Title")->gameObject()->GetComponent<engine::Text>()->color();
  for (std::uint32_t p : shot.pixels) {
    engine::Color c = engine::UnpackColor(p);
    hallPixels += qmtest::ColorsNear(c, hall) ? 1 : 0;
    titlePixels += qmtest::ColorsNear(c, title) ? 1 : 0;
  }
  EXPECT_EQ(hallPixels, 0);  // the dialog below is covered
  EXPECT_GT(titlePixels, 500);
  engine::Resources::UnregisterTemplate("Dialogs/Hall_Standin");
}

}  // namespace
