/*
 * Builds clips through chained calls and samples their tracks directly, with no player or scene
 * involved. The first test runs several interpolation modes against one shared table of times, and
 * the second covers where a clip's length comes from.
 */
#include "engine/animation/animation_clip.h"

#include <gtest/gtest.h>

namespace {

using engine::AnimationClip;
using engine::KeyInterpolation;
using engine::TrackProperty;

TEST(AnimationClip, TracksSampleBetweenTheirKeysByInterpolation) {
  AnimationClip clip("anim_test");
  // Keys given out of order are sorted.
  clip.RotationZ("", {{1.0f, 90.0f}, {0.0f, 0.0f}, {2.0f, 450.0f}})
      .Alpha("a", {{0.0f, 0.0f}, {1.0f, 1.0f}}, KeyInterpolation::Constant)
      .Scale("a/b", {{0.0f, {1, 1, 1}}, {1.0f, {2, 3, 1}}}, KeyInterpolation::Smooth)
      .Active("a/b", {{0.0f, false}, {0.5f, true}});
  // Indices follow the order of the builder calls above, so reordering the chain would pair tracks
  // with the wrong columns.
  const auto& rot = clip.tracks()[0];
  const auto& alpha = clip.tracks()[1];
  const auto& scale = clip.tracks()[2];
  const auto& active = clip.tracks()[3];
  struct Row {
    float time, rotation, alpha, scaleX, active;
  };
  // At 0.25 the linear turn gives 0.25 * 90 = 22.5, while the smooth scale adds 3 * 0.25^2 - 2 *
  // 0.25^3 = 0.15625 to 1.
  const Row rows[] = {
      {-1.0f, 0.0f, 0.0f, 1.0f, 0.0f},  // before the first key: the first key
      {0.25f, 22.5f, 0.0f, 1.15625f, 0.0f}, {0.5f, 45.0f, 0.0f, 1.5f, 1.0f},
      {1.5f, 270.0f, 1.0f, 2.0f, 1.0f},  // rotation runs on past 360
      {3.0f, 450.0f, 1.0f, 2.0f, 1.0f},  // after the last key: the last key
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.time);
    EXPECT_NEAR(rot.Evaluate(r.time)[0], r.rotation, 1e-4f);
    EXPECT_NEAR(alpha.Evaluate(r.time)[0], r.alpha, 1e-6f);
    EXPECT_NEAR(scale.Evaluate(r.time)[0], r.scaleX, 1e-5f);
    EXPECT_EQ(active.Evaluate(r.time)[0], r.active);
  }
  EXPECT_EQ(active.property, TrackProperty::Active);
  EXPECT_EQ(active.interpolation, KeyInterpolation::Constant) << "active never blends";
}

TEST(AnimationClip, LengthIsGivenOrTheLastKeyOrEvent) {
  AnimationClip given("a", 2.0f);
  given.Alpha("", {{0.0f, 0.0f}, {1.0f, 1.0f}});
  EXPECT_EQ(given.length(), 2.0f);
  AnimationClip derived("b");
  // The event at 1.25 outlasts the last key at 0.75, and events added out of order come back
  // sorted by time.
  derived.Alpha("", {{0.0f, 0.0f}, {0.75f, 1.0f}}).Event(1.25f, "end").Event(0.1f, "begin");
  EXPECT_EQ(derived.length(), 1.25f);
  EXPECT_EQ(derived.events().front().name, "begin");
  EXPECT_EQ(AnimationClip("empty").length(), 0.0f);
}

}  // namespace
