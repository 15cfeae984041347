#include "ui/tab_navigation_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_view_dialog_base.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "engine/animation/animation.h"
#include "engine/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "core/template_kit.h"
#include "runtime/bg_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "runtime/scene_logic.h"
#include "support/core_scene_test.h"
#include "support/ui_driver.h"
#include "ui/ui_dialogs.h"

namespace {

using P = TabNavigationPage;

// A tab page stand-in: a dialog with a view, so that it plays its open clip.
class StandinPage : public GameViewDialogBase<DialogViewBase> {};

// The four tab pages as stand-ins with an open clip, under scene routing and the real tab bar.
class TabNavigationLayerTest : public qmtest::CoreSceneTest {
 protected:
  static constexpr float OPEN = 0.4f;

  TabNavigationLayerTest() {
    RuntimeHooks::Reset();
    UIDialogs::Register();
    for (const char* name : {"Main_Dialog", "Main_Skin_Dialog", "Main_Shop_Dialog", "Main_Info_Dialog"}) Page(name);
    UIManager::Instance();
    GameRuntime::Instance()->AddLogic<SceneLogic>();
    Step();
    TabNavigationLayer::Load();
    tabs = TabNavigationLayer::Instance();
    // The probe listens from its own object, so the tests see the same events as the rest of the
    // game without touching the bar or the scene logic.
    auto* events = GameEventComponent::Create(engine::GameObject::Create("Probe"));
    events->Listen<BIEvents::LogTapTab>([this](const auto& e) { taps.push_back(static_cast<int>(e.reason)); });
    events->Listen<SceneEvents::SwitchToMainSkinDialog>([this](const auto& e) { skinDirs.push_back(e.shiftDir); });
    Step();
  }
  ~TabNavigationLayerTest() override {
    // The reset runs in the destructor's body, while the vectors that the probe's listeners write
    // to still exist. The templates are unregistered after it, through the paths that Page
    // collected.
    engine::Engine::Get().Reset();
    for (const auto& path : pages) engine::Resources::UnregisterTemplate(path);
    RuntimeHooks::Reset();
  }

  void Page(const std::string& name) {
    pages.push_back("Dialogs/" + name);
    // The name is captured by value because the builder is called later, when a page is opened,
    // long after this call has returned.
    engine::Resources::RegisterTemplate(pages.back(), [name](engine::Transform* parent) {
      engine::GameObject* go = kit::Stretch(name, parent);
      // The clip has no curves; it only has to last. It is found by its name, the dialog's name
      // plus "_open".
      go->AddComponent<engine::Animation>()->AddClip(std::make_shared<engine::AnimationClip>(name + "_open", OPEN));
      go->AddComponent<DialogViewBase>();
      go->AddComponent<StandinPage>();
      return go;
    });
  }

  // The order is hall, skin, shop, info. Comparing all four at once also catches a tab that stayed
  // selected after a switch.
  std::vector<bool> Selected() const {
    return {tabs->hallButton->IsSelected(), tabs->skinButton->IsSelected(), tabs->shopButton->IsSelected(),
            tabs->infoButton->IsSelected()};
  }
  // Gives an empty string when no dialog is open, so a comparison fails instead of reading through
  // a null pointer.
  static std::string TopName() {
    GameDialogBase* top = UIManager::Instance()->GetTop();
    return top ? top->DialogName() : "";
  }
  // The look of the "Selected" child shows how far the selection has got: alpha 1 for the marked
  // tab, 0 for the others.
  static engine::Color SelectedLook(const engine::Ref<TabButton>& tab) {
    return tab->transform()->Find("Selected")->gameObject()->GetComponent<engine::Image>()->color();
  }
  // Taps the screen at the button's centre rather than calling the button, so whatever keeps a
  // press from reaching the tab is part of the test.
  void Press(const engine::Ref<TabButton>& tab) { driver.Tap(qmtest::UIDriver::CenterOf(tab->gameObject())); }

  TabNavigationLayer* tabs = nullptr;
  std::vector<std::string> pages;
  std::vector<int> taps;
  std::vector<ShiftDir> skinDirs;
  qmtest::UIDriver driver{[this] { Step(); }};
};

TEST_F(TabNavigationLayerTest, RoutingShowsTheBarOnTabPagesAndHidesItElsewhere) {
  ASSERT_NE(tabs, nullptr);
  EXPECT_FALSE(TabNavigationLayer::IsShowing());
  EXPECT_FALSE(tabs->gameObject()->activeSelf());

  // The event is handled during the send: the bar is up and the shop tab marked with no Step in
  // between.
  EventManager::GlobalSend(SceneEvents::SwitchToMainShopDialog::Create(ShiftDir::None));
  EXPECT_TRUE(TabNavigationLayer::IsShowing());
  EXPECT_EQ(TabNavigationLayer::GetCurrentPage(), P::Shop);
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true, false}));
  // A bar coming into view plays the selection clip.
  EXPECT_TRUE(tabs->shopButton->GetComponent<engine::Animation>()->IsPlaying("anim_TabButton_down_0"));

  // Already showing: the new selection jumps to its end.
  StepSeconds(1);
  TabNavigationLayer::CheckSetCurrentPage(P::Info);
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, true}));
  // Read straight after the switch. Had the clip been played from its start, the two alphas would
  // not yet have reached their ends.
  EXPECT_EQ(SelectedLook(tabs->infoButton).a, 1.0f);
  EXPECT_EQ(SelectedLook(tabs->shopButton).a, 0.0f);

  // The level map hides it; a Show before the hide clip ends keeps it up.
  TabNavigationLayer::CheckSetCurrentPage(P::None);
  EXPECT_FALSE(TabNavigationLayer::IsShowing());
  EXPECT_EQ(TabNavigationLayer::GetCurrentPage(), P::None);
  // A few frames put the Show inside the hide clip. The full second after it would let a leftover
  // hide switch the object off.
  Step(3);
  TabNavigationLayer::Show(false, false);
  StepSeconds(1);
  EXPECT_TRUE(tabs->gameObject()->activeSelf());
  TabNavigationLayer::Hide(false, false);
  StepSeconds(1);
  EXPECT_FALSE(tabs->gameObject()->activeSelf());
}

TEST_F(TabNavigationLayerTest, APressSwitchesThePageWithoutASlide) {
  EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false));
  // The hall's open clip of 0.4 seconds has to be over, or the press below would be ignored.
  StepSeconds(1);
  Press(tabs->skinButton);
  EXPECT_EQ(taps, std::vector<int>{static_cast<int>(BIEvents::LogTapTab::Reason::SKIN)});
  // A press on a tab asks for the page with NoShift, not with the None that the tests send for
  // their own switches.
  EXPECT_EQ(skinDirs, std::vector<ShiftDir>{ShiftDir::NoShift});
  EXPECT_EQ(TopName(), "Main_Skin_Dialog");
  EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, false}));
  StepSeconds(1);

  // The selected tab again: nothing.
  Press(tabs->skinButton);
  EXPECT_EQ(taps.size(), 1u);
  // One dialog is left, so the skin page replaced the hall instead of being stacked on it, and the
  // second press opened nothing.
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 1);
}

TEST_F(TabNavigationLayerTest, NoTabTakesAPressWhileAPageOpens) {
  EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false));
  // One frame opens the hall but leaves its clip running. The assertion below makes sure of that,
  // since the rest of the test means nothing otherwise.
  Step();
  ASSERT_TRUE(UIManager::Instance()->GetTop()->IsOpening);
  Press(tabs->shopButton);
  // The press is dropped whole: no tap event, no page change and no change in the bar's marked
  // tab.
  EXPECT_TRUE(taps.empty());
  EXPECT_EQ(TopName(), "Main_Dialog");
  EXPECT_EQ(TabNavigationLayer::GetCurrentPage(), P::Hall);
  EXPECT_FALSE(tabs->shopButton->IsSelected());

  StepSeconds(OPEN + 0.1);
  Press(tabs->shopButton);
  EXPECT_EQ(TopName(), "Main_Shop_Dialog");
}

TEST_F(TabNavigationLayerTest, AThemeChangeReplaysEachLookInTheNewTheme) {
  EventManager::GlobalSend(SceneEvents::SwitchToMainInfoDialog::Create(ShiftDir::None));
  StepSeconds(1);
  // The player's skin changes to one of theme 2: the bar reads the theme from the background shown.
  BGInfo meadow;
  meadow.id = 7;
  // The fixture registers no template under this name. The test needs only the theme number, and
  // the change must still call back.
  meadow.resourceName = "No_Template";
  meadow.themeId = 2;
  bool changed = false;
  BGManager::Instance()->ChangeToBackgroud(meadow, BGChangeAnimType::Immediately,
                                           [&](const BGInfo&) { changed = true; });
  // Waits ten frames at most, so a callback that doesn't come fails the assertion below instead of
  // hanging the run.
  for (int i = 0; i < 10 && !changed; ++i) Step();
  ASSERT_TRUE(changed);
  Step();
  const engine::Color sky = kit::Theme::Get().color("sky");
  // Compares the whole colour, alpha included: the marked tab takes the new theme's look and stays
  // fully shown, while an unmarked one stays at alpha 0.
  EXPECT_EQ(SelectedLook(tabs->infoButton), sky);
  EXPECT_EQ(SelectedLook(tabs->hallButton).a, 0.0f);
}

}  // namespace
