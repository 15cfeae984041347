/*
 * Runs the game in a real window against a local test server, switches the background to one of
 * theme 2, and checks by sprite name that the themed images follow. The test goes from the hall to
 * the puzzle and then to a pop-up, taking a frame at each stop. Sprite names are read from the
 * live scene through a static helper, so each check sees what is active at that moment. The
 * background change must have finished before the puzzle is entered.
 */
#include <gtest/gtest.h>

#include <string>

#include "e2e/journey_fixture.h"
#include "engine/ui/image.h"
#include "engine/ui/screen.h"
#include "runtime/bg_manager.h"
#include "server/server_fixture.h"
#include "support/shot_window.h"
#include "ui/back_blur.h"
#include "ui/tab_navigation_layer.h"
#include "ui/theme_comp.h"

namespace {

// The game in the window with the player on the seashore skin (theme 2, sky): the tab bar and the
// puzzle screen's themed images show theme 2's sprites. Frames go to the build's shots/themed.
class ThemedSkinWindowTest : public qmtest::JourneyFixture {
 protected:
  // The screen size is static state that outlives the test, so it is put back once the game is
  // closed.
  ~ThemedSkinWindowTest() override {
    Close();
    engine::Screen::SetSize(1080, 1920);
  }

  // The sprite names the themed images of one screen show, by slot.
  static std::string Shown(const char* dialog, ThemeComp::SlotType slot) {
    // The first active image of the slot that has a sprite decides the answer; with none, the
    // result is empty and the caller's comparison fails.
    for (const auto& root : engine::Engine::Get().roots()) {
      for (ThemeComp* themed : root->GetComponentsInChildren<ThemeComp>()) {
        if (themed->type != slot || !themed->gameObject()->activeInHierarchy()) continue;
        // An empty name starts as a match, so the walk up the parents is skipped and an image
        // anywhere in the scene counts.
        bool inDialog = std::string(dialog).empty();
        for (engine::Transform* t = themed->transform(); t && !inDialog; t = t->parent()) {
          inDialog = t->gameObject()->name() == dialog;
        }
        auto* image = themed->GetComponent<engine::Image>();
        if (inDialog && image && image->sprite()) return image->sprite()->name();
      }
    }
    return "";
  }
};

TEST_F(ThemedSkinWindowTest, ATheme2SkinShowsItsSpritesOnTheTabBarAndThePuzzle) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("themed"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  qmtest::ServerFixture server;
  ASSERT_TRUE(server.ok);
  UseOrigin("http://127.0.0.1:" + std::to_string(server.server->port()));
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();

  GameRuntime* runtime = GameRuntime::Instance();
  // 3 is the background's id, while 2 is its theme, the number in the sprite names expected below.
  std::shared_ptr<BGInfo> seashore = runtime->GetBackgroundInfo(3);
  ASSERT_NE(seashore, nullptr);
  ASSERT_EQ(seashore->themeId, 2);
  runtime->GetUserData().GetSkinRecord().UseSkin(seashore->id);
  BGManager* bg = BGManager::Instance();
  ASSERT_TRUE(StepUntil([bg] { return !bg->IsChanging(); })) << "the hall's own change";
  bool changed = false;
  // The callback sets the flag only for background 3, and the test steps until then.
  bg->ChangeToBackgroud(*seashore, BGChangeAnimType::Immediately,
                        [&](const BGInfo& shown) { changed = shown.id == 3; });
  ASSERT_TRUE(StepUntil([&] { return changed; }));
  StepSeconds(1.5);
  EXPECT_EQ(TabNavigationLayer::CurrentThemeId(), 2);
  ASSERT_TRUE(shots.Take("hall_theme2"));

  EnterFromHall();
  ASSERT_TRUE(WaitFor(qmtest::kPuzzle)) << Where();
  StepSeconds(5.0);  // the desk has landed
  EXPECT_EQ(Shown(qmtest::kPuzzle, ThemeComp::SlotType::BOTTOM_BTN_BG), "theme2_bottom_btn_bg");
  EXPECT_EQ(Shown(qmtest::kPuzzle, ThemeComp::SlotType::BG2), "theme2_bg2");
  EXPECT_EQ(Shown(qmtest::kPuzzle, ThemeComp::SlotType::AnswerBg), "theme2_answer_bg");
  EXPECT_EQ(Shown("", ThemeComp::SlotType::BLOCK), "theme2_block");
  EXPECT_EQ(Shown("", ThemeComp::SlotType::TOP_BTN_BG), "theme2_top_btn_bg");
  ASSERT_TRUE(shots.Take("puzzle_theme2"));

  // A pop-up over the puzzle blurs the screen behind it.
  ASSERT_TRUE(TapButton("ExtraWordButton")) << Where();
  ASSERT_TRUE(WaitFor("Extra_Word_Dialog")) << Where();
  StepSeconds(0.5);
  BackBlur* blur = Top()->GetComponentInChildren<BackBlur>();
  ASSERT_NE(blur, nullptr);
  EXPECT_TRUE(blur->hasFrame());
  EXPECT_TRUE(blur->GetComponent<engine::Image>()->enabled());
  ASSERT_TRUE(shots.Take("popup_blur"));
}

}  // namespace
