#include <gtest/gtest.h>

#include <cmath>

#include "core/ui_manager.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/render/sdl_window.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/screen.h"
#include "runtime/main_loading_dialog.h"
#include "runtime/main_loading_dialog_template.h"
#include "support/core_scene_test.h"
#include "support/virtual_display.h"
#include "support/window_capture.h"

// The display and message-bus libraries keep a few allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libEGL\nleak:libgallium\n"
         "leak:libLLVM\nleak:swrast_dri\nleak:libGL.so\n";
}

namespace {

bool Near(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) <= 0.08f && std::abs(a.g - b.g) <= 0.08f && std::abs(a.b - b.b) <= 0.08f;
}

class LoadingScreenWindowTest : public qmtest::CoreSceneTest {
 protected:
  ~LoadingScreenWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
  }
};

// The loading screen pushed over a dialog, drawn by the real window: background, title, and a bar
// filled as far as the progress says.
TEST_F(LoadingScreenWindowTest, ScreenshotShowsTheLoadingScreenOverADialog) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = engine::SdlWindow::Open(engine::SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;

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
  window->PollEvents();
  Step();
  loading->SetLoadingProgress(0.6f);
  Step(20);
  qmtest::WindowCapture shot;
  ASSERT_TRUE(shot.Take(*window));
  auto at = [&](float x, float y) { return shot.At(x, y); };
  LoadingView* view = loading->loadingView();
  const engine::Color fill = view->progressBar->color();
  const engine::Color back = view->objLoading->transform()->Find("BarBack")->gameObject()->GetComponent<engine::Image>()->color();
  EXPECT_TRUE(Near(at(-300, -520), fill));   // the filled 60 %
  EXPECT_TRUE(Near(at(300, -520), back));    // the rest of the bar
  EXPECT_TRUE(Near(at(-500, -800), view->bgImg->color()));
  int hallPixels = 0, titlePixels = 0;
  const engine::Color title = loading->transform()->Find("Title")->gameObject()->GetComponent<engine::Text>()->color();
  for (std::uint32_t p : shot.pixels) {
    engine::Color c = engine::UnpackColor(p);
    hallPixels += Near(c, hall) ? 1 : 0;
    titlePixels += Near(c, title) ? 1 : 0;
  }
  EXPECT_EQ(hallPixels, 0);  // the dialog below is covered
  EXPECT_GT(titlePixels, 500);
  engine::Resources::UnregisterTemplate("Dialogs/Hall_Standin");
}

}  // namespace
