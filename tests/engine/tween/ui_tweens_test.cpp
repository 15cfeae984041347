/*
 * Runs tweens and animation clips on UI objects through the engine's frames and compares rect,
 * colour and alpha values half way and at the end. The first two tests use the tween calls for
 * rects and widgets; the last plays a clip whose tracks write to the same kinds of widget. Linear
 * easing keeps the expected half-way values simple averages.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/scene_fixture.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::RectTransform;
using engine::Tweens;
using engine::Vector2;

class UiTweenTest : public qmtest::SceneTest {
 protected:
  // UI objects need a RectTransform in place of the plain Transform, so it is chosen at creation.
  GameObject* go = GameObject::CreateWith<RectTransform>("panel");
  RectTransform* rt = go->transformAs<RectTransform>();
};

TEST_F(UiTweenTest, AnchoredPositionAxesAndSizeDelta) {
  rt->SetAnchoredPosition({10, 20});
  // Kept because From turns the current size into the end value.
  const Vector2 sizeBefore = rt->sizeDelta();
  Tweens::AnchorPosX(rt, 110.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::AnchorPosY(rt, -80.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::SizeDelta(rt, {300, 200}, 1.0f).SetEase(Ease::Linear).From();
  EXPECT_EQ(rt->sizeDelta(), Vector2(300, 200)) << "From jumps to the from-value";
  StepSeconds(0.5);
  EXPECT_NEAR(rt->anchoredPosition().x, 110.0f, 1e-3f);
  // Y is half way from 20 to -80, while x, with half the duration, has already arrived.
  EXPECT_NEAR(rt->anchoredPosition().y, -30.0f, 1e-3f);
  StepSeconds(0.5);
  EXPECT_EQ(rt->anchoredPosition(), Vector2(110, -80));
  EXPECT_EQ(rt->sizeDelta(), sizeBefore) << "and ends where it was";
}

TEST_F(UiTweenTest, WidgetColoursAndAlphasThroughTheirOwnTypesAndTheGenericBinding) {
  auto* image = go->AddComponent<engine::Image>();
  auto* group = go->AddComponent<engine::CanvasGroup>();
  auto* label = GameObject::CreateWith<RectTransform>("label", rt)->AddComponent<engine::Text>();
  image->SetColor(engine::Color(1, 0, 0, 1));
  Tweens::Fade(image, 0.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::Fade(group, 0.5f, 1.0f).SetEase(Ease::Linear);
  // The cast hides the Text type, so this goes through the generic component version, which has to
  // find the colour itself.
  Tweens::ColorTo(static_cast<engine::Component*>(label), engine::Color(0, 0, 1, 1), 1.0f).SetEase(Ease::Linear);
  StepSeconds(0.5);
  EXPECT_NEAR(image->color().a, 0.5f, 1e-3f);
  EXPECT_EQ(image->color().r, 1.0f) << "a fade leaves the colour";
  // Half way from 1 to 0.5.
  EXPECT_NEAR(group->alpha(), 0.75f, 1e-3f);
  EXPECT_NEAR(label->color().r, 0.5f, 1e-3f);
  StepSeconds(0.5);
  EXPECT_EQ(image->color(), engine::Color(1, 0, 0, 0));
  EXPECT_EQ(label->color(), engine::Color(0, 0, 1, 1));
  // Destruction waits for the end of the frame, so label can still be passed to the Fade below.
  engine::Destroy(label->gameObject());
  Tweens::Fade(label, 1.0f, 1.0f);  // made in the frame of its target's destroy: ends silently
  StepSeconds(0.5);
}

TEST_F(UiTweenTest, ClipAlphaAndColourTracksDriveImagesAndCanvasGroups) {
  auto* icon = GameObject::CreateWith<RectTransform>("icon", rt)->AddComponent<engine::Image>();
  auto* group = go->AddComponent<engine::CanvasGroup>();
  auto clip = std::make_shared<engine::AnimationClip>("anim_fade", 1.0f);
  clip->Alpha("", {{0.0f, 0.0f}, {1.0f, 1.0f}})
      .Colour("icon", {{0.0f, engine::Color(0, 0, 0, 1)}, {1.0f, engine::Color(1, 1, 1, 0.5f)}});
  auto* anim = go->AddComponent<engine::Animation>();
  anim->AddClip(clip);
  anim->Play("anim_fade");
  StepSeconds(0.5);
  EXPECT_NEAR(group->alpha(), 0.5f, 1e-2f);
  EXPECT_NEAR(icon->color().r, 0.5f, 1e-2f);
  // Alpha goes from 1 to 0.5 alongside the colour channels, so half way is 0.75.
  EXPECT_NEAR(icon->color().a, 0.75f, 1e-2f);
}

}  // namespace
