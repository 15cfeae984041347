#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/event_manager.h"
#include "core/template_kit.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "engine/engine.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_window.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "engine/ui/image.h"
#include "engine/ui/screen.h"
#include "runtime/economy_fixture.h"
#include "ui/common_prompt_layer.h"
#include "ui/common_top_layer.h"
#include "ui/tab_navigation_layer.h"
#include "ui/ui_dialogs.h"
#include "support/virtual_display.h"
#include "support/window_capture.h"

// The display and message-bus libraries keep a few allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libEGL\nleak:libgallium\n"
         "leak:libLLVM\nleak:swrast_dri\nleak:libGL.so\n";
}

namespace {

bool Near(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) <= 0.1f && std::abs(a.g - b.g) <= 0.1f && std::abs(a.b - b.b) <= 0.1f;
}

class ShellWindowTest : public qmtest::EconomyTest {
 protected:
  ~ShellWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
    engine::Resources::UnregisterTemplate("Dialogs/Hall_Standin");
    unsetenv("QM_DUMP_PNG");
  }

  // With QM_SHOTS_DIR set, the frame is also written there under `name`.
  static bool Take(engine::SdlWindow& window, qmtest::WindowCapture& shot, const char* name) {
    if (const char* dir = std::getenv("QM_SHOTS_DIR")) {
      std::filesystem::create_directories(dir);
      setenv("QM_DUMP_PNG", (std::filesystem::path(dir) / name).c_str(), 1);
    }
    return shot.Take(window);
  }
};

// The hall's shell over a background: the top bar with settings, energy and coins, the tab bar on the
// hall tab, then a toast over it all.
TEST_F(ShellWindowTest, ScreenshotsOfTheBarsOverABackgroundAndOfAToast) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = engine::SdlWindow::Open(engine::SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;

  auto background = engine::ImageCodec::LoadSprite(
      (engine::Storage::StreamingAssetsPath() / "Backgrounds" / "Map_BG_MEADOW_1.png").string());
  ASSERT_TRUE(background);
  engine::Resources::RegisterTemplate("Dialogs/Hall_Standin", [background](engine::Transform* parent) {
    engine::GameObject* go = kit::Stretch("Hall_Standin", parent);
    go->AddComponent<engine::Image>()->SetSprite(background);
    return go;
  });
  LoadTuning(5, 1800);
  data->AddCoin(1250 - data->Coin(), "test");
  SetEnergy(3);
  data->SetIsEnergyInCD(true);
  ASSERT_TRUE(runtime->SyncServerTime(T0, true));
  data->RecordEnergyTime(UserData::DateTime(std::chrono::seconds(T0 - 754)));

  UIDialogs::Register();
  UIManager* ui = UIManager::Instance();
  ASSERT_NE(ui->PushDialog<GameDialogBase>("Hall_Standin"), nullptr);
  CommonTopLayer::Load();
  CommonPromptLayer::Load();
  TabNavigationLayer::Load();
  window->PollEvents();
  Step();
  CommonTopLayer::SwitchState("Main_Dialog", TopFlags::SETTING_BTN_SHOW | TopFlags::SHOP_SHOW | TopFlags::ENERGY_SHOW);
  TabNavigationLayer::CheckSetCurrentPage(TabNavigationPage::Hall);
  StepSeconds(1);

  qmtest::WindowCapture bars;
  ASSERT_TRUE(Take(*window, bars, "top_and_tab_bar.png"));
  // The bars cover the background at the top and the bottom edge, the middle shows it.
  const engine::Color meadow = bars.At(0, 200);
  EXPECT_FALSE(Near(bars.At(0, -900), meadow));
  EXPECT_FALSE(Near(bars.At(-330, 880), meadow));

  // The puzzle screen's bar: back, help and map on the left, coins alone on the right.
  CommonTopLayer::SwitchState("Main_Stack_Puzzle_Dialog", 1048589);
  StepSeconds(1);
  qmtest::WindowCapture puzzle;
  ASSERT_TRUE(Take(*window, puzzle, "puzzle_top_bar.png"));
  EXPECT_FALSE(Near(puzzle.At(-330, 880), meadow));

  CommonTopLayer::SwitchState("Main_Dialog", TopFlags::SETTING_BTN_SHOW | TopFlags::SHOP_SHOW | TopFlags::ENERGY_SHOW);
  StepSeconds(1);
  EventManager::GlobalSend(UIEvents::ShowPromptText::Create("Not enough coins: watch a video for 50 more"));
  StepSeconds(1);
  qmtest::WindowCapture toast;
  ASSERT_TRUE(Take(*window, toast, "toast.png"));
  // The toast's card lands under the top bar, in the panel colour.
  const engine::Color card = kit::Theme::Get().color("cream");
  int cardPixels = 0;
  for (float x = -400; x <= 400; x += 20) cardPixels += Near(toast.At(x, 695), card) ? 1 : 0;
  EXPECT_GT(cardPixels, 10);
}

}  // namespace
