/*
 * Checks how the background changes from one skin to the next, with the camera and themed images
 * that go with it. Change asks the background manager for a skin and steps frames until it calls
 * back, handing each frame before that to the test. During a fade or shift two snapshot pictures
 * stand in for the skins, so tests look at them per frame and then check that they were released.
 * The last test follows a themed image through the same skin changes.
 */
#include "ui/transition_effect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/event_manager.h"
#include "core/ui_events.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/sprite.h"
#include "runtime/bg_manager.h"
#include "runtime/texture_manager.h"
#include "support/core_scene_test.h"
#include "support/skin_info.h"
#include "ui/background_stage.h"
#include "ui/snapshot_camera.h"
#include "ui/theme_comp.h"

namespace {

using qmtest::Skin;

class TransitionTest : public qmtest::CoreSceneTest {
 protected:
  TransitionTest() {
    for (const char* name : {"Skin_A", "Skin_B", BGManager::DEFAULT_BG}) {
      // Each template is a bare sprite of the full canvas size carrying the skin's name, so a test
      // can tell by object name which skin is up. The default background gets one as well.
      engine::Resources::RegisterTemplate(
          BGManager::BACKGROUND_PATH + std::string(name), [name](engine::Transform* parent) {
            engine::GameObject* go = engine::GameObject::Create(name, parent);
            go->AddComponent<engine::SpriteRenderer>()->SetSprite(engine::Sprite::Create(name, 1080, 1920));
            return go;
          });
    }
    bg = BackgroundStage::Build();
    effect = BackgroundStage::Effect();
  }
  ~TransitionTest() override {
    for (const char* name : {"Skin_A", "Skin_B", BGManager::DEFAULT_BG}) {
      engine::Resources::UnregisterTemplate(BGManager::BACKGROUND_PATH + std::string(name));
    }
  }

  // Steps until the change called back; the seconds it took.
  double Change(const BGInfo& to, BGChangeAnimType type, const std::function<void(double)>& eachFrame = {}) {
    bool done = false;
    double elapsed = 0;
    bg->ChangeToBackgroud(to, type, [&](const BGInfo&) { done = true; });
    // Gives up after 10 simulated seconds, so a change that never calls back fails the check below
    // instead of looping forever.
    while (!done && elapsed < 10) {
      Step();
      elapsed += kFrame;
      // Skipped on the frame in which the change called back, so eachFrame only sees the
      // transition while it runs.
      if (eachFrame && !done) eachFrame(elapsed);
    }
    EXPECT_TRUE(done);
    // One more frame before the caller checks the result; it isn't part of the returned time.
    Step();
    return elapsed;
  }

  BGManager* bg = nullptr;
  TransitionEffect* effect = nullptr;
};

TEST_F(TransitionTest, FadeAndShiftEndWithTheNewSkinShownAndNoSnapshotLeft) {
  struct Case {
    BGChangeAnimType type;
    double seconds;
  };
  // A shift scales, moves and scales again, so its time is two scale phases plus one move.
  const Case cases[] = {
      {BGChangeAnimType::Fade, TransitionEffect::FADE_DURATION},
      {BGChangeAnimType::Shift, 2 * TransitionEffect::SHIFT_SCALE_DURATION + TransitionEffect::SHIFT_MOVE_DURATION}};
  // Puts a first skin up without an effect, so that the fade has an old picture to start from.
  Change(Skin(1, "Skin_A"), BGChangeAnimType::Immediately);
  int next = 2;
  for (const Case& c : cases) {
    // The ids run 2, 3 and the names alternate with them: the fade goes to Skin_B and the shift
    // back to Skin_A, so each case changes to a skin that isn't the one shown.
    const std::string target = next % 2 == 0 ? "Skin_B" : "Skin_A";
    // Weak pointers let the test watch the pictures without keeping them alive. If they still lock
    // after the change, something else holds on to a snapshot.
    std::weak_ptr<engine::Sprite> shot1, shot2;
    bool sawBothPictures = false, newCopyHidden = true;
    const double took = Change(Skin(next++, target), c.type, [&](double) {
      if (effect->gameObject()->activeSelf()) {
        shot1 = effect->snapshot1Sprite->sprite();
        shot2 = effect->snapshot2Sprite->sprite();
        sawBothPictures = sawBothPictures || (shot1.lock() && shot2.lock());
        // The result is carried over from frame to frame, so a single frame that shows the new
        // copy next to the pictures fails the test.
        if (engine::GameObject* shown = bg->CurrentBgGo()) newCopyHidden = newCopyHidden && !shown->activeSelf();
      }
    });
    EXPECT_TRUE(sawBothPictures);
    EXPECT_TRUE(newCopyHidden);  // the pictures stand in for it while they move
    EXPECT_NEAR(took, c.seconds, 0.2);
    // The old skin's object must be gone: one child is left under the root, it is the target and
    // it is active.
    ASSERT_EQ(bg->bgRoot->childCount(), 1);
    EXPECT_EQ(bg->bgRoot->GetChild(0)->name(), target);
    EXPECT_TRUE(bg->bgRoot->GetChild(0)->activeSelf());
    EXPECT_FALSE(effect->gameObject()->activeSelf());
    EXPECT_TRUE(shot1.expired());
    EXPECT_TRUE(shot2.expired());
    EXPECT_EQ(engine::RenderTexture::active(), nullptr);
    EXPECT_FALSE(bg->IsChanging());
  }
}

TEST_F(TransitionTest, ShiftStartsTheNewPictureThreeQuartersOfAWidthAwayAtHalfSize) {
  // Three quarters of 720 is 540 pixels, which is 5.4 units at 100 pixels to a unit.
  EXPECT_FLOAT_EQ(TransitionEffect::ShiftOffset(720), 5.4f);
  Change(Skin(1, "Skin_A"), BGChangeAnimType::Immediately);
  bool checked = false;
  Change(Skin(2, "Skin_B"), BGChangeAnimType::Shift, [&](double) {
    // Only the first frame with the effect on is checked, since the picture leaves its starting
    // place afterwards.
    if (checked || !effect->gameObject()->activeSelf()) return;
    checked = true;
    // Adding 0.5 before the cast rounds to the nearest pixel; a size of 1079.9 would otherwise be
    // cut to 1079.
    const int width = static_cast<int>(BackgroundStage::Snapshot()->GetSnapshotSize().x + 0.5f);
    EXPECT_EQ(width, 1080);
    EXPECT_NEAR(effect->snapshot2Sprite->transform()->localPosition().x, TransitionEffect::ShiftOffset(width), 0.01f);
    EXPECT_NEAR(effect->snapshot2Sprite->transform()->localScale().x, 0.5f, 0.01f);
    EXPECT_TRUE(effect->themeColorSprite->gameObject()->activeSelf());
  });
  // The checks above sit in a callback. Without this line the test would pass even if the effect
  // never became active.
  EXPECT_TRUE(checked);
  EXPECT_FALSE(effect->themeColorSprite->gameObject()->activeSelf());
  EXPECT_EQ(effect->themeColorSprite->color(), Skin(2, "Skin_B").color);
}

TEST_F(TransitionTest, TransitionWithoutItsPicturesCallsBackAtOnceAndLaterChangesRun) {
  // With both pictures gone there is nothing to animate. The changes must still call back, within
  // 0.2 seconds, and put up the requested skin; otherwise the manager would stay busy and take no
  // later change.
  engine::DestroyImmediate(effect->snapshot1Sprite->gameObject());
  engine::DestroyImmediate(effect->snapshot2Sprite->gameObject());
  Change(Skin(1, "Skin_A"), BGChangeAnimType::Immediately);
  EXPECT_LT(Change(Skin(2, "Skin_B"), BGChangeAnimType::Fade), 0.2);
  EXPECT_LT(Change(Skin(3, "Skin_A"), BGChangeAnimType::Shift), 0.2);
  EXPECT_EQ(bg->CurrentBgInfo().id, 3);
  EXPECT_EQ(bg->bgRoot->GetChild(0)->name(), "Skin_A");
}

TEST_F(TransitionTest, CameraKeepsItsSizeUpTo9By16AndItsWidthOnWiderScreens) {
  EXPECT_FLOAT_EQ(CameraScaler::OrthographicSizeFor(720, 1280, 6.4f), 6.4f);
  // 1536 / 2048 is 0.75, wider than 9:16, so the width is kept: half of it is 6.4 * 0.5625 = 3.6,
  // and 3.6 / 0.75 = 4.8. With a half width of 5.4 given, the next line gets 5.4 / 0.75 = 7.2.
  EXPECT_FLOAT_EQ(CameraScaler::OrthographicSizeFor(1536, 2048, 6.4f), 4.8f);
  EXPECT_FLOAT_EQ(CameraScaler::OrthographicSizeFor(1536, 2048, 9.6f, 5.4f), 7.2f);
}

// The world is drawn on the canvas fitted inside the window, so in a window of another shape the
// background's camera, its snapshots and its preview keep the canvas's shape: a wide window zoomed
// the background three times over.
TEST_F(TransitionTest, AWindowOfAnotherShapeKeepsTheBackgroundAtTheCanvasShape) {
  for (const auto& [width, height] : {std::pair{1000, 600}, std::pair{1920, 1080}, std::pair{400, 960}}) {
    engine::Screen::SetSize(width, height);
    engine::GameObject* go = engine::GameObject::Create("WideCamera");
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetOrthographicSize(BGManager::ORTHOGRAPHIC_SIZE);
    // At the canvas's 9:16 a half width of 5.4 needs a size of 5.4 / 0.5625 = 9.6. Taking the
    // shape of the 1920x1080 window instead would give about 3.04, a third of that.
    go->AddComponent<CameraScaler>()->halfWidth = 5.4f;
    EXPECT_NEAR(camera->orthographicSize(), BGManager::ORTHOGRAPHIC_SIZE, 1e-4f) << width << "x" << height;
    const engine::Vector2 shot = BackgroundStage::Snapshot()->GetSnapshotSize();
    EXPECT_NEAR(shot.x, 1080.0f, 0.5f) << width << "x" << height;
    EXPECT_NEAR(shot.y, 1920.0f, 0.5f) << width << "x" << height;
    engine::DestroyImmediate(go);
  }
  // The screen size is shared by the whole process, so it is put back for the tests that follow.
  engine::Screen::SetSize(1080, 1920);
}

TEST_F(TransitionTest, ThemedImageCrossFadesAndARepeatedChangeRestartsFromTheCurrentSprite) {
  bool loaded = false;
  TextureManager::Instance()->Init([&] { loaded = true; });
  // Init reports through a callback, so a few frames are allowed for it; the themed sprites
  // checked below need the textures.
  Step(5);
  ASSERT_TRUE(loaded);
  engine::GameObject* parent = engine::GameObject::CreateWith<engine::RectTransform>("Panel");
  engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>("Block", parent->transform());
  auto* image = go->AddComponent<engine::Image>();
  // The sprite an image shows, "" for none (a missing sprite fails the comparison, not the run).
  auto shown = [](const engine::Image* i) { return i && i->sprite() ? i->sprite()->name() : std::string(); };
  ThemeComp* theme = ThemeComp::Attach(go, ThemeComp::SlotType::BLOCK);
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(shown(image), "theme0_block");

  Change(Skin(1, "Skin_A", 1), BGChangeAnimType::Immediately);
  // The image itself already shows the new theme. The old sprite lives on in a separate copy that
  // fades out behind it.
  EXPECT_EQ(shown(image), "theme1_block");
  ASSERT_NE(theme->oldImageObject(), nullptr);
  EXPECT_EQ(shown(theme->oldImageObject()->GetComponent<engine::Image>()), "theme0_block");
  EXPECT_EQ(theme->oldImageObject()->transform()->GetSiblingIndex(), 0);  // just behind the image

  // Leaves the first cross-fade unfinished, so the second change has to deal with a copy that
  // still exists.
  StepSeconds(0.5);
  Change(Skin(2, "Skin_B", 2), BGChangeAnimType::Immediately);
  Step();
  // Two children are the image and one copy. A copy kept from each change would make three.
  EXPECT_EQ(parent->childCount(), 2);  // the older copy went at once
  ASSERT_NE(theme->oldImageObject(), nullptr);
  // The new copy holds theme 1, the sprite shown when the second change came, and not the theme 0
  // that was still fading.
  EXPECT_EQ(shown(theme->oldImageObject()->GetComponent<engine::Image>()), "theme1_block");
  // Steps just past the full fade, counted from the second change. After it the copy is gone and
  // the image is fully opaque.
  StepSeconds(ThemeComp::CROSS_FADE + 0.1);
  EXPECT_EQ(theme->oldImageObject(), nullptr);
  EXPECT_EQ(parent->childCount(), 1);
  EXPECT_NEAR(image->color().a, 1.0f, 0.01f);
}

}  // namespace
