#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/event_manager.h"
#include "core/ui_events.h"
#include "data/localization_manager.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/rect_transform.h"
#include "runtime/game_runtime.h"
#include "ui/common_prompt_layer.h"

#include "screens/stack/main_dialog.h"
#include "screens/stack/main_stack_map_dialog.h"
#include "screens/stack/main_stack_settlement_dialog.h"
#include "screens/base/stack_screen_services.h"
#include "stack_screen_fixture.h"
#include "support/screen_checks.h"
#include "support/shot_window.h"
#include "support/ui_driver.h"

namespace {

// The Stack screens drawn by the real window over a background picture, written to
// shots/hall/ in the build folder to be looked at.
class StackScreensWindowTest : public qmtest::StackScreenTest {};

TEST_F(StackScreensWindowTest, HallMapAndLevelClear) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("hall"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  // A full-screen background behind every dialog: the skin in use.
  auto bg = StackScreenServices::UsedSkinInfo();
  ASSERT_TRUE(bg);
  qmtest::BackdropPicture(bg->resourceName, bg->color);

  LoadLevels(40, {"QUILL", "MOOR", "INK", "NIB", "PAGE"});
  SetEnergyMode(true);
  SetProgress(23);
  auto* hall = UIManager::Instance()->PushDialog<MainDialog>(MainDialog::TEMPLATE_NAME);
  ASSERT_NE(hall, nullptr);
  hall->OnSceneRouted(*SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false));
  TabNavigationLayer::CheckSetCurrentPage(TabNavigationPage::Hall);
  SetEnergy(4);
  Step(90);
  ASSERT_TRUE(shots.Take("hall"));

  UIManager::Instance()->ClearAllDialogs(false);
  TabNavigationLayer::Hide(true, true);
  Step();
  auto* map = UIManager::Instance()->PushDialog<MainStackMapDialog>(MainStackMapDialog::TEMPLATE_NAME);
  ASSERT_NE(map, nullptr);
  map->OnSceneRouted(*SceneEvents::SwitchToMapDialog::Create(PuzzleType::MainStack, 23));
  Step(60);
  ASSERT_TRUE(shots.Take("map"));

  // The clear of level 20, the last of its section, with the skin bar half full.
  UIManager::Instance()->ClearAllDialogs(false);
  Step();
  data->GetSkinRecord().SetProgress(9);
  record->PassLevel(20);
  auto* clear = UIManager::Instance()->PushDialog<MainStackSettlementDialog>(MainStackSettlementDialog::TEMPLATE_NAME);
  ASSERT_NE(clear, nullptr);
  clear->OnSceneRouted(*SceneEvents::SwitchToSettlementDialog::Create(PuzzleType::MainStack, 20, true, 0));
  StepSeconds(2.2);
  ASSERT_TRUE(shots.Take("level_clear_gift"));
  StepSeconds(5);
  ASSERT_TRUE(shots.Take("level_clear"));

  // A replay: the compact layout, no bars, the "Level N" line above the continue button.
  UIManager::Instance()->ClearAllDialogs(false);
  Step();
  auto* replay = UIManager::Instance()->PushDialog<MainStackSettlementDialog>(MainStackSettlementDialog::TEMPLATE_NAME);
  ASSERT_NE(replay, nullptr);
  replay->OnSceneRouted(*SceneEvents::SwitchToSettlementDialog::Create(PuzzleType::MainStack, 12, false, 0));
  StepSeconds(5);
  ASSERT_TRUE(shots.Take("level_clear_replay"));
}

// The hall as a damaged save greets the player: the toast that says so lands clear of the title card
// and the level card, and of every label and button, in a window of each shape.
TEST_F(StackScreensWindowTest, TheDamagedSaveToastOverTheHallCoversNothing) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("hall"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  auto bg = StackScreenServices::UsedSkinInfo();
  ASSERT_TRUE(bg);
  qmtest::BackdropPicture(bg->resourceName, bg->color);
  LoadLevels(40);
  SetProgress(23);
  CommonPromptLayer::Load();
  auto* hall = UIManager::Instance()->PushDialog<MainDialog>(MainDialog::TEMPLATE_NAME);
  ASSERT_NE(hall, nullptr);
  hall->OnSceneRouted(*SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false));
  TabNavigationLayer::CheckSetCurrentPage(TabNavigationPage::Hall);
  Step(90);
  const std::string text = LocalizationManager::Instance()->Translate(GameRuntime::SAVE_RESTORED_KEY);
  engine::Transform* root = hall->transform();
  for (auto [width, height] : {std::pair{540, 960}, {338, 600}, {1000, 600}, {1920, 1080}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    shots.window().Resize(width, height);
    Step(5);
    EventManager::GlobalSend(UIEvents::ShowPromptText::Create(text));
    StepSeconds(1.0);
    ASSERT_TRUE(shots.Take("hall_damaged_save_" + size));
    engine::GameObject* toast = qmtest::UIDriver::Find("UIManager/UICanvas/SafeArea/Overlay/Common_Prompt_Layer/PromptText/Panel");
    ASSERT_NE(toast, nullptr);
    for (const char* card : {"Logo/Art", "LevelCard"}) {
      engine::Transform* t = root->Find(card);
      ASSERT_NE(t, nullptr) << card;
      EXPECT_FALSE(toast->transformAs<engine::RectTransform>()->worldRect().Overlaps(
          t->gameObject()->transformAs<engine::RectTransform>()->worldRect()))
          << card;
    }
    const std::vector<qmtest::Overlap> overlaps = qmtest::Overlaps();
    EXPECT_TRUE(overlaps.empty()) << qmtest::Describe(overlaps);
    StepSeconds(3.5);
  }
}

}  // namespace
