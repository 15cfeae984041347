#include <gtest/gtest.h>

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
#include "runtime/economy_fixture.h"
#include "ui/common_prompt_layer.h"
#include "ui/common_top_layer.h"
#include "ui/tab_navigation_layer.h"
#include "ui/ui_dialogs.h"
#include "support/screen_checks.h"
#include "support/shot_window.h"
#include "support/ui_driver.h"

namespace {

class ShellWindowTest : public qmtest::EconomyTest {
 protected:
  ~ShellWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Resources::UnregisterTemplate("Dialogs/Hall_Standin");
  }
};

// The hall's shell over a background: the top bar with settings, energy and coins, the tab bar on the
// hall tab, then a toast over it all.
TEST_F(ShellWindowTest, ScreenshotsOfTheBarsOverABackgroundAndOfAToast) {
  // Written to QM_SHOTS_DIR when that is set.
  qmtest::ShotWindow shots(qmtest::ShotWindow::FolderFromEnv("QM_SHOTS_DIR"));
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);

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
  shots.window().PollEvents();
  Step();
  CommonTopLayer::SwitchState("Main_Dialog", TopFlags::SETTING_BTN_SHOW | TopFlags::SHOP_SHOW | TopFlags::ENERGY_SHOW);
  TabNavigationLayer::CheckSetCurrentPage(TabNavigationPage::Hall);
  StepSeconds(1);

  qmtest::WindowCapture bars;
  ASSERT_TRUE(shots.Take("top_and_tab_bar", bars));
  // The bars cover the background at the top and the bottom edge, the middle shows it.
  const engine::Color meadow = bars.At(0, 200);
  EXPECT_FALSE(qmtest::ColorsNear(bars.At(0, -900), meadow, 0.1f));
  EXPECT_FALSE(qmtest::ColorsNear(bars.At(-330, 880), meadow, 0.1f));

  // The puzzle screen's bar: back, help and map on the left, coins alone on the right.
  CommonTopLayer::SwitchState("Main_Stack_Puzzle_Dialog", 1048589);
  StepSeconds(1);
  qmtest::WindowCapture puzzle;
  ASSERT_TRUE(shots.Take("puzzle_top_bar", puzzle));
  EXPECT_FALSE(qmtest::ColorsNear(puzzle.At(-330, 880), meadow, 0.1f));

  CommonTopLayer::SwitchState("Main_Dialog", TopFlags::SETTING_BTN_SHOW | TopFlags::SHOP_SHOW | TopFlags::ENERGY_SHOW);
  StepSeconds(1);
  EventManager::GlobalSend(UIEvents::ShowPromptText::Create("Not enough coins: watch a video for 50 more"));
  StepSeconds(1);
  qmtest::WindowCapture toast;
  ASSERT_TRUE(shots.Take("toast", toast));
  // The toast's card lands just under the top bar, in the panel colour, over none of its buttons.
  const engine::Color card = kit::Theme::Get().color("cream");
  engine::GameObject* prompt = engine::GameObject::Find("Common_Prompt_Layer");
  ASSERT_NE(prompt, nullptr);
  engine::Transform* panel = prompt->transform()->Find("PromptText/Panel");
  ASSERT_NE(panel, nullptr);
  const float y = qmtest::UIDriver::CenterOf(panel->gameObject()).y;
  EXPECT_GT(y, 600.0f);
  int cardPixels = 0;
  for (float x = -400; x <= 400; x += 20) cardPixels += qmtest::ColorsNear(toast.At(x, y), card, 0.1f) ? 1 : 0;
  EXPECT_GT(cardPixels, 10);
  const auto overlaps = qmtest::Overlaps();
  EXPECT_TRUE(overlaps.empty()) << qmtest::Describe(overlaps);
}

}  // namespace
