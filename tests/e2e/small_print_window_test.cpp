#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/journey_fixture.h"
#include "engine/open_url.h"
#include "engine/engine.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "support/shot_window.h"
#include "support/ui_driver.h"

namespace {

// The hall's small print in the window sizes where thin strokes used to fall between pixels (the
// default window on a laptop's display, a wide one, the smallest the window allows), and the
// settings telling the player that a link cannot be opened without a browser. The frames go to
// shots/small_print/ in the build folder to be looked at.
class SmallPrintWindowTest : public qmtest::JourneyFixture {
 protected:
  ~SmallPrintWindowTest() override {
    engine::SetUrlLauncher({});
    Close();
    engine::Screen::SetSize(1080, 1920);
  }

  // Whether a label in the scene shows `text` now.
  static bool Showing(const std::string& text) {
    for (const auto& root : engine::Engine::Get().roots()) {
      for (engine::Text* t : root->GetComponentsInChildren<engine::Text>()) {
        if (t->text() == text && t->gameObject()->activeInHierarchy()) return true;
      }
    }
    return false;
  }
};

TEST_F(SmallPrintWindowTest, TheHallAndASettingsToastInSmallWindows) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("small_print"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  UseOrigin("http://127.0.0.1:9");
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  engine::SetUrlLauncher([](const std::vector<std::string>&) { return false; });
  const struct {
    int width, height;
  } sizes[] = {{432, 768}, {1000, 600}, {engine::SdlWindow::kMinWidth, engine::SdlWindow::kMinHeight}};
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    shots.window().Resize(size.width, size.height);
    ASSERT_TRUE(WaitFor(qmtest::kHall)) << Where();
    StepSeconds(0.5);
    qmtest::WindowCapture hall;
    ASSERT_TRUE(shots.Take("hall-" + name, hall));
    EXPECT_TRUE(qmtest::LooksDrawn(hall, 64));

    ASSERT_TRUE(StepUntil([&] { return TopBarButton("SettingSlot") != nullptr; })) << Where();
    driver.Tap(qmtest::UIDriver::CenterOf(TopBarButton("SettingSlot")));
    ASSERT_TRUE(WaitFor("Main_Setting_Dialog")) << Where();
    StepSeconds(1.0);
    ASSERT_TRUE(TapButton("FaqButton")) << Where();
    StepSeconds(0.3);
    EXPECT_TRUE(Showing(GameRuntime::Localized("TID_CODE_PAGE_NOT_OPENED", "")));
    ASSERT_TRUE(shots.Take("settings-no-browser-" + name));
    driver.PressBack();
    StepSeconds(3.0);
  }
}

}  // namespace
