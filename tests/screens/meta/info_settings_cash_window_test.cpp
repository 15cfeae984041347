#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "core/scene_events.h"
#include "engine/engine.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "screens/meta/cash_out_dialog.h"
#include "screens/meta/main_info_dialog.h"
#include "screens/meta/main_setting_dialog.h"
#include "meta_fixture.h"
#include "support/virtual_display.h"
#include "support/window_capture.h"

// The display libraries' own allocations are suppressed once for this program, in
// tests/screens/stack/stack_screens_window_test.cpp.

namespace {

class InfoSettingsCashWindowTest : public qmtest::ProfileAndCashTest {
 protected:
  ~InfoSettingsCashWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
  }

  // The window's frame; written to QM_SHOTS_DIR/<name>.png when that is set. Checks that it is a
  // picture at all: many colours, not a blank window.
  void Shot(engine::SdlWindow& window, const std::string& name) {
    window.PollEvents();
    Step(2);
    qmtest::WindowCapture shot;
    if (const char* dir = std::getenv("QM_SHOTS_DIR")) {
      std::filesystem::create_directories(dir);
      setenv("QM_DUMP_PNG", (std::string(dir) + "/" + name + ".png").c_str(), 1);
    }
    ASSERT_TRUE(shot.Take(window));
    unsetenv("QM_DUMP_PNG");
    std::set<std::uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
    EXPECT_GT(colours.size(), 200u) << name << " looks blank";
  }
};

TEST_F(InfoSettingsCashWindowTest, InfoTabSettingsAndCashOutFormAreDrawn) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = engine::SdlWindow::Open(engine::SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;

  auto* info = Open<MainInfoDialog>(MainInfoDialog::TEMPLATE_NAME, *SceneEvents::SwitchToMainInfoDialog::Create(ShiftDir::None));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->View()->nicknameText->text(), "Player");
  EXPECT_EQ(info->View()->userIdText->text(), "UID: -1");
  Shot(*window, "info_tab");

  auto* settings = Open<MainSettingDialog>(MainSettingDialog::TEMPLATE_NAME, *SceneEvents::OpenSettingDialog::Create());
  ASSERT_NE(settings, nullptr);
  Shot(*window, "settings");
  UIManager::Instance()->PopDialog(settings);
  Step(30);

  auto* form = Open<CashOutDialog>(CashOutDialog::TEMPLATE_NAME, *SceneEvents::OpenCashOutDialog::Create(1));
  ASSERT_NE(form, nullptr);
  Shot(*window, "cash_out_form");
}

}  // namespace
