/*
 * Opens the rating prompt and leaves it in four ways: the rate button, the close button, the back
 * key and the auto-play step. The outcome is read from two places, the rated flag in the player
 * data and the rateApp calls recorded by the desktop plugin, and rating alone may change them.
 */
#include "screens/meta/rate_us_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scene_events.h"
#include "engine/ui/button.h"
#include "meta_screen_fixture.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "platform/platform.h"
#include "runtime/game_runtime.h"

namespace {

class RateUsDialogTest : public qmtest::MetaScreenTest {
 protected:
  RateUsDialogTest() { engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>(); }

  RateUsDialog* Open() {
    auto* d = Push<RateUsDialog>(RateUsDialog::TEMPLATE_NAME);
    if (d) d->OnSceneRouted(*SceneEvents::OpenRateUsDialog::Create());
    Settle();
    return d;
  }
  static std::size_t StorePages() { return DesktopNativePlugin::Get().CountCalls("rateApp"); }
};

TEST_F(RateUsDialogTest, RateSavesTheChoiceThenOpensTheStorePageOnceThePromptHasGone) {
  RateUsDialog* d = Open();
  ASSERT_NE(d, nullptr);
  // Taken before the tap, so a higher value afterwards shows that rating changed the player data's
  // version.
  const std::int64_t version = data->Version();
  ASSERT_TRUE(Tap(d->rateView()->rateButton.Get()));
  EXPECT_TRUE(data->IsAlreadyRateUs());
  EXPECT_GT(data->Version(), version);
  EXPECT_EQ(StorePages(), 0u) << "the store opens after the close clip";
  EXPECT_FALSE(d->IsTouchEnabled());
  // Touch is already off here, and the count of 1 below shows that this press starts no second
  // store call.
  d->rateView()->rateButton->Press();  // a second tap while closing
  Settle();
  EXPECT_EQ(StorePages(), 1u);
  // The store page is the Android application's own: its id as the store knows it, not a derived name.
  for (const DesktopNativePlugin::Call& call : DesktopNativePlugin::Get().Calls()) {
    if (call.method == "rateApp") EXPECT_EQ(call.args, std::vector<std::string>{"com.plumex.puzzle.quillmoor"});
  }
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
  EXPECT_EQ(Count("click"), 0);
}

TEST_F(RateUsDialogTest, LaterBackKeyAndAutoPlayCloseWithoutRating) {
  // Pass 0 taps the close button, pass 1 presses back and pass 2 runs the auto-play step. The
  // checks after the loop cover all three, since a rating in one would still show there.
  for (int way = 0; way < 3; ++way) {
    RateUsDialog* d = Open();
    ASSERT_NE(d, nullptr);
    if (way == 0) Tap(d->rateView()->closeButton.Get());
    if (way == 1) driver.PressBack();
    if (way == 2) d->DoAIStep("any");
    Settle();
    EXPECT_EQ(UIManager::Instance()->DialogCount(), 0) << way;
  }
  EXPECT_FALSE(data->IsAlreadyRateUs());
  EXPECT_EQ(StorePages(), 0u);
  EXPECT_EQ(Count("click"), 0);
}

}  // namespace
