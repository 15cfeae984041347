#include "screens/meta/common_debug_layer.h"

#include <gtest/gtest.h>

#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "engine/find_objects.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "meta_fixture.h"
#include "screens/meta/main_info_dialog.h"
#include "screens/meta/main_setting_dialog.h"
#include "screens/meta/main_shop_dialog.h"
#include "screens/meta/main_skin_dialog.h"
#include "screens/stack/main_dialog.h"
#include "ui/common_top_layer.h"
#include "ui/tab_navigation_layer.h"

namespace {

// Fails for every shown button of the screens below that the toggle's rectangle overlaps.
// Full-screen catchers (the touch blocker behind the dialogs) are no controls to cover.
void ExpectCoversNoButton(const CommonDebugLayer& layer, const std::string& screen) {
  const engine::Rect toggle = layer.debugButton->gameObject()->transformAs<engine::RectTransform>()->worldRect();
  const engine::Rect whole = layer.gameObject()->transformAs<engine::RectTransform>()->worldRect();
  for (engine::Button* button : engine::FindObjectsOfType<engine::Button>()) {
    if (button->gameObject()->GetComponentInParent<CommonDebugLayer>()) continue;
    auto* rt = button->gameObject()->transformAs<engine::RectTransform>();
    if (!rt || (rt->worldRect().width >= whole.width && rt->worldRect().height >= whole.height)) continue;
    if (button->gameObject()->activeInHierarchy() && rt->worldRect().Overlaps(toggle)) {
      ADD_FAILURE() << screen << ": the toggle covers " << button->gameObject()->name();
    }
  }
}

class CommonDebugLayerTest : public qmtest::ProfileAndCashTest {
 protected:
  CommonDebugLayerTest() {
    CommonDebugLayer::Load();
    Step();
    layer = engine::FindObjectOfType<CommonDebugLayer>();
  }
  ~CommonDebugLayerTest() override { engine::Time::SetTimeScale(1.0); }
  bool HasLine(const std::string& key) const {
    for (const auto& [k, v] : layer->logDict) {
      if (k == key) return true;
    }
    return false;
  }
  CommonDebugLayer* layer = nullptr;
};

TEST_F(CommonDebugLayerTest, CommandsAreMadeAndTheSpeedStaysInItsRange) {
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->panel->activeSelf());
  engine::GameObject* column = layer->buttonTemplate->gameObject()->parent();
  EXPECT_GT(column->childCount(), 20);
  EXPECT_FALSE(layer->buttonTemplate->gameObject()->activeSelf());
  EXPECT_EQ(layer->buttonTemplate->onClick().listenerCount(), 0);

  // Each command is a copy of the hidden button with its own label and its own click.
  layer->Show();
  Step();
  engine::Button* faster = nullptr;
  for (const auto& child : column->children()) {
    auto* label = child->GetComponentInChildren<engine::Text>();
    if (label && label->text() == "\u52a0\u901f") faster = child->GetComponent<engine::Button>();
  }
  ASSERT_NE(faster, nullptr);
  EXPECT_NE(faster, layer->buttonTemplate.Get());
  ASSERT_TRUE(Tap(faster));
  EXPECT_EQ(layer->speedLevel, 1);
  for (int i = 0; i < 45; ++i) layer->NextSpeed();
  EXPECT_EQ(layer->speedLevel, 40);
  EXPECT_NEAR(engine::Time::timeScale(), 20.1, 1e-9);
  for (int i = 0; i < 45; ++i) layer->PrevSpeed();
  EXPECT_NEAR(engine::Time::timeScale(), 0.1, 1e-9);
}

TEST_F(CommonDebugLayerTest, LinesArePostedClearedByPartOfTheirKeyAndErrorsAreKept) {
  ASSERT_NE(layer, nullptr);
  DEBUG::INFO("ActionTest", "one", false);
  Step();
  EXPECT_TRUE(HasLine("ActionTest"));
  DEBUG::CLEAR("Test");  // the last letters of "ActionTest"
  EXPECT_FALSE(HasLine("ActionTest"));
  DEBUG::CLEAR("e");  // every key holding an "e": "UserID", "Version", "LocalTime" ...
  EXPECT_FALSE(HasLine("LocalTime"));
  EXPECT_FALSE(HasLine("Server"));
  EXPECT_TRUE(HasLine("UDID"));

  engine::Log::Error("something broke");
  EXPECT_TRUE(HasLine("error"));
  EXPECT_FALSE(layer->panel->activeSelf());  // a logged error waits for the developer to look
  DEBUG::ERROR("thrown");
  EXPECT_TRUE(layer->panel->activeSelf());
  layer->Show();  // a show rebuilds the standard lines only
  EXPECT_FALSE(HasLine("error"));
}

// The toggle lies over every screen of a Debug build, so it must cover none of their buttons: the
// hall and the tabs under the top and tab bars, and the settings pop-up over them.
TEST_F(CommonDebugLayerTest, TheToggleCoversNoButtonOfTheScreensBelow) {
  ASSERT_NE(layer, nullptr);
  CommonTopLayer::Load();
  TabNavigationLayer::Load();
  const struct {
    const char* name;
    std::unique_ptr<GameEvent> request;
    TabNavigationPage page;
  } screens[] = {
      {MainDialog::TEMPLATE_NAME, SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false), TabNavigationPage::Hall},
      {MainSkinDialog::TEMPLATE_NAME, SceneEvents::SwitchToMainSkinDialog::Create(ShiftDir::None), TabNavigationPage::Skin},
      {MainShopDialog::TEMPLATE_NAME, SceneEvents::SwitchToMainShopDialog::Create(ShiftDir::None), TabNavigationPage::Shop},
      {MainInfoDialog::TEMPLATE_NAME, SceneEvents::SwitchToMainInfoDialog::Create(ShiftDir::None), TabNavigationPage::Info},
  };
  for (const auto& screen : screens) {
    UIManager::Instance()->ClearAllDialogs(false);
    ASSERT_NE(Open<GameDialogBase>(screen.name, *screen.request), nullptr) << screen.name;
    TabNavigationLayer::CheckSetCurrentPage(screen.page);
    Settle();
    ExpectCoversNoButton(*layer, screen.name);
  }

  // Settings over the info tab: its close button takes a player's tap.
  auto* settings = Open<MainSettingDialog>(MainSettingDialog::TEMPLATE_NAME, *SceneEvents::OpenSettingDialog::Create());
  ASSERT_NE(settings, nullptr);
  ExpectCoversNoButton(*layer, MainSettingDialog::TEMPLATE_NAME);
  engine::Ref<MainSettingDialog> open(settings);
  ASSERT_TRUE(Tap(settings->View()->closeButton.Get()));
  Settle();
  EXPECT_FALSE(open) << "the close button closed the settings";
}

}  // namespace
