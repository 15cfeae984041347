/*
 * Checks two components that play clips on an object's animation player: one answers touches on a
 * button, the other answers a flag. MakeButton builds a button whose player holds the named clips
 * and starts none by itself, so a clip that runs was started by the component under test. Each
 * test runs one Step after adding the component, before it touches anything.
 */
#include "ui/touch_anim_trigger.h"

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "support/log_recorder.h"
#include "ui/anim_trigger.h"
#include "ui/widget_fixture.h"

namespace {

class ClipWidgetsTest : public qmtest::WidgetTest {
 protected:
  static engine::ClipPtr Clip(const std::string& name) {
    auto clip = std::make_shared<engine::AnimationClip>(name, 0.5f);
    clip->Scale("", {{0.0f, engine::Vector3::One()}, {0.5f, engine::Vector3(0.9f, 0.9f, 1)}});
    return clip;
  }
  // A pressable button whose clip player holds the given clips.
  engine::Button* MakeButton(const std::vector<std::string>& clips) {
    engine::RectTransform* rt = MakeRect("Btn", root(), {200, 100});
    rt->gameObject()->AddComponent<engine::Image>();
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    auto* anim = rt->gameObject()->AddComponent<engine::Animation>();
    // Automatic play is off, so isPlaying stays false until a trigger starts a clip.
    anim->playAutomatically = false;
    for (const auto& c : clips) anim->AddClip(Clip(c));
    return button;
  }
  static engine::Animation* Anim(engine::Button* b) { return b->GetComponent<engine::Animation>(); }
};

TEST_F(ClipWidgetsTest, TouchPlaysThePressClipAndReleaseTheReleaseClip) {
  engine::Button* button = MakeButton({"btn_down", "other", "btn_up"});
  auto* trigger = button->gameObject()->AddComponent<TouchAnimTrigger>();
  Step();
  // The trigger took both names from the player's own clips; the test never sets them. The clip in
  // between, "other", is passed over.
  EXPECT_EQ(trigger->touchDownAnimName, "btn_down");
  EXPECT_EQ(trigger->touchUpAnimName, "btn_up");

  ui_.Press({0, 0});
  EXPECT_TRUE(Anim(button)->IsPlaying("btn_down"));
  ui_.Release({0, 0});
  EXPECT_TRUE(Anim(button)->IsPlaying("btn_up"));
  // The release clip replaces the press clip even though the touch was shorter than the 0.5
  // seconds that clip lasts.
  EXPECT_FALSE(Anim(button)->IsPlaying("btn_down"));
}

TEST_F(ClipWidgetsTest, NoClipPlaysForADisabledButtonOrAReleaseWithoutPress) {
  engine::Button* button = MakeButton({"btn_down", "btn_up"});
  auto* trigger = button->gameObject()->AddComponent<TouchAnimTrigger>();
  Step();
  // Called directly, with no press before it. The release clip answers only a press that the
  // trigger has seen.
  trigger->OnRelease();
  EXPECT_FALSE(Anim(button)->isPlaying());
  button->SetInteractable(false);
  ui_.Tap({0, 0});
  EXPECT_FALSE(Anim(button)->isPlaying());
  // A disabled button must not even record the press, or a later release would play the release
  // clip.
  EXPECT_FALSE(trigger->isPressed);
}

TEST_F(ClipWidgetsTest, ATriggerWithoutClipPlayerWarnsOnce) {
  // Recording starts before the object is built, so a warning from the very first Step is counted
  // too.
  qmtest::LogRecorder log;
  engine::RectTransform* rt = MakeRect("Bare", root(), {200, 100});
  rt->gameObject()->AddComponent<engine::Image>();
  rt->gameObject()->AddComponent<engine::Button>();
  rt->gameObject()->AddComponent<TouchAnimTrigger>();
  Step();
  // The tap gives the trigger a second occasion to miss its player; the count must still be 1.
  ui_.Tap({0, 0});
  int warnings = 0;
  for (const auto& [level, line] : log.Lines()) {
    // Both the level and the full text must match. The text says that the object Bare has no
    // Animation component.
    warnings += level == engine::LogLevel::Warning && line == "[GameObject]Bare 不存在Animation组件" ? 1 : 0;
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(ClipWidgetsTest, AnimTriggerPlaysTheDefaultClipOncePerSwitch) {
  engine::Button* button = MakeButton({});
  // The clip is set as the player's default rather than added by name, since this trigger plays
  // whatever the default is.
  Anim(button)->SetClip(Clip("pulse"));
  auto* trigger = button->gameObject()->AddComponent<AnimTrigger>();
  Step();
  EXPECT_FALSE(Anim(button)->isPlaying());
  // The flag works as a one-shot switch: the next Step starts the clip and sets the flag back to
  // false, so it has to be set again for another play.
  trigger->play = true;
  Step();
  EXPECT_FALSE(trigger->play);
  EXPECT_TRUE(Anim(button)->IsPlaying("pulse"));
}

}  // namespace
