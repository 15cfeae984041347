#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/key_screens_walk.h"
#include "engine/animation/animation.h"
#include "engine/render/redraw.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/web/web_client.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "platform/desktop/desktop_test_layers.h"
#include "screens/meta/rewarded_ad_to_energy_dialog.h"

namespace {

// A window draws only while the redraw mark is raised, so a screen that nothing moves on must leave
// it down frame after frame: one setter that writes an unchanged value and still raises the mark
// makes the whole screen redraw sixty times a second.
class IdleScreensTest : public qmtest::KeyScreensWalk {
 protected:
  // Every label on screen and what it reads.
  static std::map<const engine::Text*, std::string> Labels() {
    std::map<const engine::Text*, std::string> labels;
    for (const auto& root : engine::Engine::Get().roots()) {
      for (engine::Text* t : root->GetComponentsInChildren<engine::Text>()) labels[t] = t->text();
    }
    return labels;
  }
  // Frames out of `frames` that left the mark raised, lowering it after each as a window would,
  // once the replies in flight are in (the hall comes while the login's are still on their way)
  // and what the last touch started has had a second to end. A frame in which a label changed
  // (the energy countdown ticks once a second) has something new to show and is not counted.
  int MarkedFrames(int frames) {
    EXPECT_TRUE(StepUntil([] { return engine::WebClient::Get().InFlight() == 0; })) << "a reply never came";
    StepSeconds(1.0);
    engine::Redraw::Clear();
    int marked = 0;
    for (int i = 0; i < frames; ++i) {
      const auto before = Labels();
      Step();
      if (engine::Redraw::pending() && Labels() == before) ++marked;
      engine::Redraw::Clear();
    }
    return marked;
  }
};

TEST_F(IdleScreensTest, EveryKeyScreenLeftAloneDrawsNothing) {
  std::map<std::string, int> marked;
  ASSERT_NO_FATAL_FAILURE(WalkKeyScreens([&](const std::string& name) {
    // The loading screen is never idle: its bar moves every frame until the hall comes. The toast
    // over the skins tab, the section's gift box opening and that clear's continue coming in (the
    // cash reward follows it) are moments of a moving picture; the level clear stands for the rest.
    if (name == "01-loading" || name == "11-skin-in-use" || name == "13-section-gift" || name == "14-section-clear")
      return;
    if (name == "08-level-clear" || name == "15-cash-reward" || name == "15b-cash-reward-rules") {
      // Its continue button and cash icon pulse in looping clips for as long as it shows (under the
      // cash reward and its rules too), and a moving picture is drawn: with those clips stopped
      // nothing else may draw.
      int loops = 0;
      for (const auto& dialog : UIManager::Instance()->dialogs()) {
        if (!dialog) continue;
        for (engine::Animation* clips : dialog->gameObject()->GetComponentsInChildren<engine::Animation>()) {
          if (clips->isPlaying()) ++loops;
          clips->Stop();
        }
      }
      if (name == "08-level-clear") {
        EXPECT_GT(loops, 0) << "the level clear shows no looping clip any more: drop this exception";
      }
    }
    marked[name] = MarkedFrames(60);
  }));
  ASSERT_FALSE(marked.empty());
  for (const auto& [name, frames] : marked)
    EXPECT_EQ(frames, 0) << name << " redrew in " << frames << " of 60 idle frames";
  if (!missing_.empty()) GTEST_SKIP() << "not built, so not checked:" << MissingList();
}

// Auto-play once sat for minutes under a finished test video over the energy offer while the game
// redrew every frame: with the countdown over, the video and the offer under it are still.
TEST_F(IdleScreensTest, AFinishedTestVideoOverTheEnergyOfferDrawsNothing) {
  DesktopNativePlugin::Get().SetOnScreen(true);  // the video is shown as in a window
  GameRuntime* runtime = Boot();
  ASSERT_NE(runtime, nullptr);
  ASSERT_GT(StepToHall(), 0);
  runtime->GetUserData().ConsumeEnergy(runtime->GetUserData().Energy());
  EventManager::Instance()->Send(SceneEvents::OpenRewardedAdToEnergyDialog::Create("test", nullptr, nullptr));
  ASSERT_TRUE(WaitFor(RewardedAdToEnergyDialog::TEMPLATE_NAME)) << Where();
  auto* offer = dynamic_cast<RewardedAdToEnergyDialog*>(Top());
  ASSERT_NE(offer, nullptr);
  StepUntil([&] { return offer->EnergyView()->watchButton->IsInteractable(); });
  driver.Tap(qmtest::UIDriver::CenterOf(offer->EnergyView()->watchButton->gameObject()));
  ASSERT_TRUE(StepUntil([] { return qmtest::UIDriver::Find("DesktopRewardedVideo") != nullptr; })) << Where();
  StepSeconds(DesktopTestLayers::VIDEO_SECONDS + 0.5);
  ASSERT_EQ(driver.ReadText("DesktopRewardedVideo/Card/Close"), "Reward earned");
  EXPECT_EQ(MarkedFrames(60), 0);
  DesktopNativePlugin::Get().SetOnScreen(std::nullopt);
}

}  // namespace
