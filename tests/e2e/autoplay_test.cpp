#include <gtest/gtest.h>

#include <string>

#include "app/game_app.h"
#include "e2e/journey_fixture.h"

namespace {

using AutoPlayTest = qmtest::JourneyFixture;

// The game plays itself from an empty data folder as a Debug run with auto-play does. Its starting
// energy runs out on the way: the offer that opens at the level gate is answered by a video and
// play goes on; the next start finds the progress saved.
TEST_F(AutoPlayTest, ClearsFiftyLevelsByItselfTakingTheVideoWhenTheEnergyRunsOut) {
  // Nothing listens on port 9: every server call fails at once, as on a machine offline.
  UseOrigin("http://127.0.0.1:9");
  Begin("wait for the hall");
  Boot();
  GameApp::StartAutoPlay();
  ASSERT_GT(StepToHall(), 0) << Where();
  if (!Built(qmtest::kPuzzle) || !Built(qmtest::kLevelClear)) GTEST_SKIP() << "the Stack screens are not built";
  constexpr int kLevels = 50;
  const int energy = GameRuntime::Instance()->GetUserData().Energy();
  ASSERT_LT(energy, kLevels) << "the starting energy lasts the whole run: the offer is never reached";

  Begin("auto-play " + std::to_string(kLevels) + " levels");
  const char* offer = "Rewarded_Ad_To_Energy_Dialog";
  int offers = 0;
  bool onOffer = false;
  const bool cleared = StepUntil(
      [&] {
        const bool now = TopName() == offer;
        offers += now && !onOffer ? 1 : 0;
        onOffer = now;
        return Record()->MaxClearLevel() >= kLevels && Record()->MaxLevel() > kLevels;
      },
      kLevels * 120.0);
  ASSERT_TRUE(cleared) << Where() << ": cleared " << Record()->MaxClearLevel() << " levels";
  EXPECT_GE(offers, 1);

  Begin("start again");
  Close();
  UseOrigin("http://127.0.0.1:9");
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  EXPECT_GE(Record()->MaxClearLevel(), kLevels);
  EXPECT_GT(Record()->MaxLevel(), kLevels);
}

}  // namespace
