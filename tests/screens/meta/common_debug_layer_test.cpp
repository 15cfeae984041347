#include "screens/meta/common_debug_layer.h"

#include <gtest/gtest.h>

#include "core/game_events.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "engine/find_objects.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "meta_fixture.h"
#include "runtime/bg_manager.h"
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
  engine::GameObject* Column() const { return layer->buttonTemplate->gameObject()->parent(); }
  // The command copies' labels, top to bottom, the hidden template left out.
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (const auto& child : Column()->children()) {
      if (child.get() == layer->buttonTemplate->gameObject()) continue;
      if (auto* label = child->GetComponentInChildren<engine::Text>(true)) out.push_back(label->text());
    }
    return out;
  }
  engine::Button* Command(const std::string& text) const {
    for (const auto& child : Column()->children()) {
      auto* label = child->GetComponentInChildren<engine::Text>();
      if (child.get() != layer->buttonTemplate->gameObject() && label && label->text() == text) {
        return child->GetComponent<engine::Button>();
      }
    }
    return nullptr;
  }
  // A player's tap on a command of the column's far end, scrolled into view first.
  bool TapLowerCommand(const std::string& text) {
    if (auto* scroll = Column()->GetComponentInParent<engine::ScrollRect>())
      scroll->SetVerticalNormalizedPosition(0.0f);
    Step();
    return Tap(Command(text));
  }
  std::string Line(const std::string& key) const {
    for (const auto& [k, v] : layer->logDict) {
      if (k == key) return v;
    }
    return "(none)";
  }
  CommonDebugLayer* layer = nullptr;
};

TEST_F(CommonDebugLayerTest, TheCommandsStandInTheirOrder) {
  ASSERT_NE(layer, nullptr);
  const std::vector<std::string> want = {"\u6e05\u7a7a\u6570\u636e",
                                         "\u6e05\u7a7aLog",
                                         "GetUDID",
                                         "ABTest++",
                                         "\u91d1\u5e01\u6e05\u96f6",
                                         "\u52a01000\u91d1\u5e01",
                                         "DebugInfo",
                                         "\u6d4b\u8bd5\u673a\u5668\u4eba",
                                         "\u52a0\u901f",
                                         "\u51cf\u901f",
                                         "\u52a01\u5929",
                                         "\u52a01\u5c0f\u65f6",
                                         "\u52a01\u5206\u949f",
                                         "\u63d2\u9875\u5e7f\u544a",
                                         "Banner",
                                         "\u6fc0\u52b1\u89c6\u9891",
                                         "\u9690\u85cfUI",
                                         "\u663e\u793aUI",
                                         "\u4ec5\u9690\u85cfDebug",
                                         "\u589e\u52a0\u53bb\u5e7f\u544a\u8ba1\u6570",
                                         "ActionTest",
                                         "OTA\u8d44\u6e90\u72b6\u6001",
                                         "Clean OTA",
                                         "\u7edf\u8ba1\u4fe1\u606f",
                                         "UI\u7edf\u8ba1",
                                         "Stack\u89e3\u9501\u5168\u90e8",
                                         "\u89e3\u9501\u5168\u90e8\u80cc\u666f\u56fe",
                                         "\u589e\u52a0\u4f53\u529b",
                                         "\u5207\u6362\u4e3b\u9898"};
  EXPECT_EQ(Labels(), want);
}

TEST_F(CommonDebugLayerTest, EnergyThemeAndBundleCommands) {
  ASSERT_NE(layer, nullptr);
  layer->Show();
  Step();
  std::vector<std::string> energyFrom;
  int themeChanges = 0;
  auto* events = probe->GetComponent<GameEventComponent>();
  events->Listen<GameEvents::OnGetEnergy>([&](const GameEvents::OnGetEnergy& e) { energyFrom.push_back(e.from); });
  events->Listen<UIEvents::ThemeChanged>([&](const UIEvents::ThemeChanged&) { ++themeChanges; });

  // Add energy: the ten units at the press, the news when the last icon has landed.
  const int energy = data->Energy();
  ASSERT_TRUE(TapLowerCommand("\u589e\u52a0\u4f53\u529b"));
  EXPECT_EQ(data->Energy(), energy + 10);
  StepSeconds(3);
  EXPECT_EQ(energyFrom, std::vector<std::string>{"debug"});

  // The theme goes round the four.
  BGManager* bg = BGManager::Instance();
  bg->SetDebugThemeId(2);
  for (int want : {3, 0, 1}) {
    ASSERT_TRUE(TapLowerCommand("\u5207\u6362\u4e3b\u9898"));
    EXPECT_EQ(bg->CurrentBgInfo().themeId, want);
  }
  EXPECT_EQ(themeChanges, 3);

  // Without a manifest there are no bundles to list, and nothing to clean.
  ASSERT_TRUE(TapLowerCommand("OTA\u8d44\u6e90\u72b6\u6001"));
  EXPECT_EQ(Line("ota"), "\n");
  EXPECT_TRUE(TapLowerCommand("Clean OTA"));
}

TEST_F(CommonDebugLayerTest, CommandsAreMadeAndTheSpeedStaysInItsRange) {
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->panel->activeSelf());
  engine::GameObject* column = Column();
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

  // A routine error line is kept without covering the game; one that reports an exception (a task
  // that threw) opens the hidden panel with it.
  engine::Log::Error("something broke");
  EXPECT_NE(Line("error").find("something broke"), std::string::npos) << Line("error");
  EXPECT_FALSE(layer->panel->activeSelf());
  engine::Log::Error("Task", "task ended by an exception: boom");
  EXPECT_NE(Line("error").find("boom"), std::string::npos) << Line("error");
  EXPECT_TRUE(layer->panel->activeSelf());
  layer->Hide();
  DEBUG::ERROR("thrown");
  EXPECT_EQ(Line("error"), "thrown");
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
      {MainDialog::TEMPLATE_NAME, SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false),
       TabNavigationPage::Hall},
      {MainSkinDialog::TEMPLATE_NAME, SceneEvents::SwitchToMainSkinDialog::Create(ShiftDir::None),
       TabNavigationPage::Skin},
      {MainShopDialog::TEMPLATE_NAME, SceneEvents::SwitchToMainShopDialog::Create(ShiftDir::None),
       TabNavigationPage::Shop},
      {MainInfoDialog::TEMPLATE_NAME, SceneEvents::SwitchToMainInfoDialog::Create(ShiftDir::None),
       TabNavigationPage::Info},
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
