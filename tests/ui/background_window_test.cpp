/*
 * Draws backgrounds, the tutorial mask and the combo layer in a window and judges them by the
 * colours of the captured pixels. Change steps frames until a background change calls back, and
 * Shot takes a named capture for the test to sample. The tests begin with the skip macro, because
 * the fixture builds the background stage only when the shot window is there; without it bg_ stays
 * null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/game_dialog_base.h"
#include "core/template_kit.h"
#include "core/ui_manager.h"
#include "engine/render/texture_2d.h"
#include "engine/resources.h"
#include "runtime/background_templates.h"
#include "runtime/bg_manager.h"
#include "runtime/effect_templates.h"
#include "support/core_scene_test.h"
#include "support/shot_window.h"
#include "support/skin_info.h"
#include "ui/background_stage.h"
#include "ui/combo_layer.h"
#include "ui/combo_layer_template.h"
#include "ui/dynamic_mask.h"
#include "ui/guide_layer.h"
#include "ui/guide_layer_template.h"
#include "ui/transition_effect.h"

namespace {

using qmtest::Skin;

// Sums the differences of the three colour channels and leaves out alpha. With channels from 0 to
// 1, black and white are 3 apart.
float Distance(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Backgrounds, layers and the real window under a virtual display; shots go to shots/bg/ in the build folder.
class BackgroundWindowTest : public qmtest::CoreSceneTest {
 protected:
  BackgroundWindowTest() {
    if (!shots_.ok()) return;
    BackgroundTemplates::Register();
    EffectTemplates::Register();
    bg_ = BackgroundStage::Build();
  }
  void Change(const BGInfo& to, BGChangeAnimType type) {
    bool done = false;
    // The callback writes to a local through a reference, so the loop below waits for it here. The
    // limit of 400 frames turns a change that does not end into a failure instead of a hang.
    bg_->ChangeToBackgroud(to, type, [&](const BGInfo&) { done = true; });
    for (int i = 0; i < 400 && !done; ++i) Step();
    ASSERT_TRUE(done);
    Step();
  }
  // A failed capture is recorded with EXPECT, since ASSERT cannot return from a function that
  // gives back a value.
  qmtest::WindowCapture Shot(const std::string& name) {
    qmtest::WindowCapture shot;
    EXPECT_TRUE(shots_.Take(name, shot));
    return shot;
  }

  qmtest::ShotWindow shots_{qmtest::ShotWindow::ShotsFolder("bg")};
  BGManager* bg_ = nullptr;
};

TEST_F(BackgroundWindowTest, FadeMidWayShowsBothSkinsBlended) {
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots_);
  Change(Skin(1, "Map_BG_YELLOWFLOWER_1"), BGChangeAnimType::Immediately);
  const engine::Color before = Shot("skin_before").At(0, 700);

  bool done = false;
  bg_->ChangeToBackgroud(Skin(8, "Map_BG_NIGHTSKY_1"), BGChangeAnimType::Fade, [&](const BGInfo&) { done = true; });
  Step(4);  // the two snapshots
  // The default easing front-loads the fade: a third of the way in, both pictures show about equally.
  StepSeconds(TransitionEffect::FADE_DURATION * 0.3);
  // The shot is of use only while the fade still runs; had it ended, this would compare the new
  // skin with itself.
  ASSERT_FALSE(done);
  const engine::Color mid = Shot("fade_midway").At(0, 700);
  for (int i = 0; i < 200 && !done; ++i) Step();
  ASSERT_TRUE(done);
  Step();
  const engine::Color after = Shot("skin_after").At(0, 700);

  EXPECT_GT(Distance(before, after), 0.5f);
  // Half-way, the sky is neither skin's own colour but lies between them.
  EXPECT_GT(Distance(mid, before), 0.15f);
  EXPECT_GT(Distance(mid, after), 0.15f);
  // The two distances add up to the full distance when each channel of the middle colour lies
  // between the ends: going from 0.2 to 0.8 by way of 0.5 gives 0.3 + 0.3 = 0.6. A colour off that
  // path makes the sum larger, and 0.2 is the slack allowed.
  EXPECT_LT(Distance(mid, before) + Distance(mid, after), Distance(before, after) + 0.2f);
}

TEST_F(BackgroundWindowTest, TutorialHoleShowsTheControlAndDarkensTheRest) {
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots_);
  Change(Skin(2, "Map_BG_MEADOW_1"), BGChangeAnimType::Immediately);
  // The template is registered under the Dialogs/ path, while PushDialog takes the bare name. It
  // belongs to this test alone and is taken out again at the end.
  engine::Resources::RegisterTemplate("Dialogs/Guide_Shot", [](engine::Transform* parent) {
    engine::GameObject* root = kit::Stretch("Guide_Shot", parent);
    kit::SpriteButton("Play", root->transform(), {0, -200}, {520, 160}, "button_green", "Play");
    kit::IconButton("Shop", root->transform(), {-380, 700}, 130, "icon_coin", "button_round_blue");
    root->AddComponent<GameDialogBase>();
    return root;
  });
  GuideLayerTemplate::Register();
  UIManager::Instance()->PushDialog<GameDialogBase>("Guide_Shot");
  GuideLayer::Load();
  GuideLayer::Show();
  DynamicMask* mask = GuideLayer::GetDynamicMask();
  ASSERT_NE(mask, nullptr);
  mask->Show();
  mask->SetAlpha(GuideLayerTemplate::MASK_ALPHA);
  // The hole has the button's centre and is 60 larger each way, 580 x 220 around 520 x 160, which
  // leaves a rim of 30 on every side.
  mask->SetRoundedRectMask(0, -200, 580, 220, 60, true);
  GuideLayer::ShowGuideHand(200, -330, 20, false);
  GuideLayer::ShowMsgBox(0, 200, "Tap Play to start your first level");
  Step(3);
  const qmtest::WindowCapture shot = Shot("tutorial_hole");
  const qmtest::WindowCapture* s = &shot;
  // The first point lies on the left part of the button. The second is below the hole, whose lower
  // edge is at -200 - 110 = -310.
  engine::Color inside = s->At(-200, -200), outside = s->At(-200, -520);
  const float brightIn = inside.r + inside.g + inside.b, brightOut = outside.r + outside.g + outside.b;
  EXPECT_GT(brightIn, brightOut + 0.4f);
  engine::Resources::UnregisterTemplate("Dialogs/Guide_Shot");
}

TEST_F(BackgroundWindowTest, ComboLayerWithItsDrawerOutAndElementsInFlight) {
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots_);
  Change(Skin(3, "Map_BG_SEASHORE_1"), BGChangeAnimType::Immediately);
  ComboLayerTemplate::Register();
  UIManager::Instance();
  ComboLayer::Load();
  ComboLayer::Show(false, false);
  ComboLayer::SetComboNum(12);
  StepSeconds(0.3);
  ComboLayer::PullOut(false, false);
  StepSeconds(0.3);
  ComboLayer::PlayFlyComboAnim({200, -500, 0}, 1.2f, nullptr, nullptr, 4);
  StepSeconds(0.35);
  const qmtest::WindowCapture shot = Shot("combo_layer");
  const engine::Color berry = kit::Theme::Get().color("berry");
  int flowerPixels = 0;
  // Counting pixels near the berry colour needs no exact positions, which matters because the shot
  // catches the elements on their way.
  for (std::uint32_t p : shot.pixels) flowerPixels += Distance(engine::UnpackColor(p), berry) < 0.25f ? 1 : 0;
  EXPECT_GT(flowerPixels, 1500);
}

}  // namespace
