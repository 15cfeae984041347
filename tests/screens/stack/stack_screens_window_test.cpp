#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "screens/stack/main_dialog.h"
#include "screens/stack/main_stack_map_dialog.h"
#include "screens/stack/main_stack_settlement_dialog.h"
#include "screens/stack/stack_screen_services.h"
#include "stack_screen_fixture.h"
#include "support/virtual_display.h"
#include "support/window_capture.h"

// The display and message-bus libraries keep a few allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libEGL\nleak:libgallium\n"
         "leak:libLLVM\nleak:swrast_dri\nleak:libGL.so\n";
}

namespace {

// The Stack screens drawn by the real window over a background picture, written to
// /tmp/shots/hall/ to be looked at.
class StackScreensWindowTest : public qmtest::StackScreenTest {
 protected:
  ~StackScreensWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
  }

  // A full-screen background behind every dialog, from the built background pictures.
  void Background() {
    engine::GameObject* canvas = engine::Canvas::CreateCanvasObject("Backdrop", -100);
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Picture", canvas->transform());
    auto* rt = go->transformAs<engine::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    auto* image = go->AddComponent<engine::Image>();
    auto bg = StackScreenServices::UsedSkinInfo();
    ASSERT_TRUE(bg);
    auto sprite = engine::ImageCodec::LoadSprite(
        (std::filesystem::path(QM_ASSETS_DIR) / "Backgrounds" / (bg->resourceName + ".png")).string());
    if (sprite) image->SetSprite(sprite);
    else image->SetColor(bg->color);
  }

  bool Shot(engine::SdlWindow& window, const std::string& name) {
    std::filesystem::create_directories("/tmp/shots/hall");
    const std::string path = "/tmp/shots/hall/" + name + ".png";
    setenv("QM_DUMP_PNG", path.c_str(), 1);
    window.PollEvents();
    Step();
    qmtest::WindowCapture shot;
    const bool ok = shot.Take(window);
    unsetenv("QM_DUMP_PNG");
    return ok;
  }
};

TEST_F(StackScreensWindowTest, HallMapAndLevelClear) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = engine::SdlWindow::Open(engine::SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;
  Background();

  LoadLevels(40, {"QUILL", "MOOR", "INK", "NIB", "PAGE"});
  SetEnergyMode(true);
  SetProgress(23);
  auto* hall = UIManager::Instance()->PushDialog<MainDialog>(MainDialog::TEMPLATE_NAME);
  ASSERT_NE(hall, nullptr);
  hall->OnSceneRouted(*SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false));
  TabNavigationLayer::CheckSetCurrentPage(TabNavigationPage::Hall);
  SetEnergy(4);
  Step(90);
  ASSERT_TRUE(Shot(*window, "hall"));

  UIManager::Instance()->ClearAllDialogs(false);
  TabNavigationLayer::Hide(true, true);
  Step();
  auto* map = UIManager::Instance()->PushDialog<MainStackMapDialog>(MainStackMapDialog::TEMPLATE_NAME);
  ASSERT_NE(map, nullptr);
  map->OnSceneRouted(*SceneEvents::SwitchToMapDialog::Create(PuzzleType::MainStack, 23));
  Step(60);
  ASSERT_TRUE(Shot(*window, "map"));

  // The clear of level 20, the last of its section, with the skin bar half full.
  UIManager::Instance()->ClearAllDialogs(false);
  Step();
  data->GetSkinRecord().SetProgress(9);
  record->PassLevel(20);
  auto* clear = UIManager::Instance()->PushDialog<MainStackSettlementDialog>(MainStackSettlementDialog::TEMPLATE_NAME);
  ASSERT_NE(clear, nullptr);
  clear->OnSceneRouted(*SceneEvents::SwitchToSettlementDialog::Create(PuzzleType::MainStack, 20, true, 0));
  StepSeconds(2.2);
  ASSERT_TRUE(Shot(*window, "level_clear_gift"));
  StepSeconds(5);
  ASSERT_TRUE(Shot(*window, "level_clear"));
}

}  // namespace
