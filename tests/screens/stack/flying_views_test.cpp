/*
 * Drives the hint flyers and the booster button through their animations by stepping frames, and
 * checks position, scale, callbacks and pool counts between steps. Flyers come out of the pool
 * through Create, are given a flight or a cast clip, and go back through Recycle, which has to
 * silence a callback still waiting. The booster tests cover the badge's choice between price and
 * count, and the remind clip's rewind.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "screens/stack/board_fixture.h"
#include "screens/stack/booster_view.h"
#include "screens/stack/stack_hint_views.h"

namespace {

using T = ReusableGameObjectType;
using engine::Vector3;

class FlyingViewsTest : public qmtest::BoardTest {};

TEST_F(FlyingViewsTest, AFlyerCurvesToItsTargetWhileItGrowsAndLandsOnce) {
  StackHint1View* flyer = StackHint1View::Create(Root(), {0, -600, 0});
  ASSERT_NE(flyer, nullptr);
  EXPECT_EQ(flyer->transform()->position(), Vector3(0, -600, 0));
  flyer->Reset();
  int landed = 0;
  // The flight grows the flyer from scale 0 to 1.5 and lasts 0.6 s after a delay of 0.1 s, so it
  // lands 0.7 s from here.
  flyer->FlyTo(0.0f, 1.5f, {-400, -600, 0}, {400, 200, 0}, 0.6f, 0.1f, [&] { ++landed; });
  EXPECT_EQ(flyer->transform()->localScale(), Vector3::Zero()) << "invisible at the start";

  StepSeconds(0.1 + 0.3);
  // At half time OutSine has covered about 0.71 of the way and InSine about 0.29: y is near -600 +
  // 0.71 * 800 = -32 and x near -400 + 0.29 * 800 = -168. A straight flight would be at (0, -200),
  // and the bounds keep 100 units away from that.
  const Vector3 mid = flyer->transform()->position();
  // Halfway in time: y (OutSine) is well past halfway, x (InSine) well short of it.
  EXPECT_GT(mid.y, -200 + 100);
  EXPECT_LT(mid.x, 0 - 100);
  EXPECT_GT(flyer->transform()->localScale().x, 0.3f);
  EXPECT_EQ(landed, 0);

  // 0.4 s + 0.35 s = 0.75 s, just past the landing at 0.7 s.
  StepSeconds(0.35);
  EXPECT_EQ(landed, 1);
  EXPECT_EQ(flyer->transform()->position(), Vector3(400, 200, 0));
  EXPECT_FLOAT_EQ(flyer->transform()->localScale().x, 1.5f);
  EXPECT_FALSE(flyer->IsFlying());
}

TEST_F(FlyingViewsTest, ASecondFlightReplacesTheFirstAndARecycledFlyerNeverLands) {
  StackHint1View* flyer = StackHint1View::Create(Root(), {});
  int first = 0, second = 0;
  flyer->FlyTo(1, 1, {0, 0, 0}, {100, 100, 0}, 0.3f, 0, [&] { ++first; });
  Step(5);
  // Starts while the first flight is still under way. The replaced flight must drop its callback
  // too, or the caller would count a landing that did not take place.
  flyer->FlyTo(1, 1, {0, 0, 0}, {-100, -100, 0}, 0.3f, 0, [&] { ++second; });
  StepSeconds(0.5);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  int late = 0;
  flyer->FlyTo(1, 1, {0, 0, 0}, {100, 100, 0}, 0.3f, 0, [&] { ++late; });
  Step(5);
  // Recycled in mid-flight: a callback that outlived this would fire for a flyer already back in
  // the pool.
  flyer->Recycle();
  StepSeconds(0.5);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(Idle(T::StackHint1View), 1);
}

TEST_F(FlyingViewsTest, TheCastClipCallsBackWhenItHasPlayedAndRecyclingStopsIt) {
  StackHint2View* flyer = StackHint2View::Create(Root(), {});
  ASSERT_NE(flyer, nullptr);
  flyer->Reset();
  int cast = 0;
  flyer->PlayAnim([&] { ++cast; });
  StepSeconds(0.2);
  EXPECT_EQ(cast, 0);
  // The two waits bracket the clip's end between 0.2 s and 0.4 s.
  StepSeconds(0.2);
  EXPECT_EQ(cast, 1);

  flyer->PlayAnim([&] { ++cast; });
  flyer->Recycle();
  StepSeconds(0.5);
  EXPECT_EQ(cast, 1);
  EXPECT_EQ(Idle(T::StackHint2View), 1);
}

TEST_F(FlyingViewsTest, TheHintTwoTrailFollowsTheFlightAndStartsAfreshOnReset) {
  StackHint2View* flyer = StackHint2View::Create(Root(), {});
  flyer->Reset();
  flyer->FlyTo(1, 1, {-300, 0, 0}, {300, 300, 0}, 0.5f, 0, nullptr);
  StepSeconds(0.2);
  ASSERT_NE(flyer->trailRender.Get(), nullptr);
  EXPECT_GT(flyer->trailRender->PointCount(), 3);
  // The same pooled object serves later flights, so points left from the last one would show as a
  // streak at the next start.
  flyer->Reset();
  EXPECT_EQ(flyer->trailRender->PointCount(), 0);
}

TEST_F(FlyingViewsTest, TheBoosterBadgeShowsTheCountOverThePriceAndNothingForAFreeHint) {
  BoosterView* booster = PuzzleFrameTemplates::BoosterButton("Hint1", Root(), {0, 0}, "icon_hint1");
  // A count above zero wins over the price, a price shows only without a count, and with both at
  // zero neither shows. Both texts are written even while their root is hidden, so they are
  // checked in each case.
  struct Case {
    int price, count;
    bool priceShown, countShown;
    const char* priceText;
  } cases[] = {{100, 0, true, false, "100"},
               {100, 3, false, true, "100"},
               {0, 0, false, false, "0"},
               {1500, 0, true, false, "1,500"},
               {0, 2, false, true, "0"}};
  for (const Case& c : cases) {
    booster->RefreshView(c.price, c.count);
    EXPECT_EQ(booster->priceRoot->activeSelf(), c.priceShown) << c.price << "/" << c.count;
    EXPECT_EQ(booster->countRoot->activeSelf(), c.countShown) << c.price << "/" << c.count;
    EXPECT_EQ(booster->priceText->text(), c.priceText);
    EXPECT_EQ(booster->countText->text(), std::to_string(c.count));
  }
  // The last case, price 0 and count 2, left the count showing, which gives this call a state it
  // could wrongly change.
  booster->SetShowType(static_cast<BoosterView::ShowType>(7));
  EXPECT_TRUE(booster->countRoot->activeSelf()) << "an unknown type changes nothing";
}

TEST_F(FlyingViewsTest, TheRemindClipPlaysFromItsStartEachTime) {
  BoosterView* booster = PuzzleFrameTemplates::BoosterButton("Hint2", Root(), {0, 0}, "icon_hint2");
  booster->PlayRemindAnim();
  StepSeconds(0.15);
  const float peak = booster->transform()->localScale().x;
  EXPECT_GT(peak, 1.05f);
  booster->PlayRemindAnim();
  // One frame is enough to tell a rewind from a clip that simply plays on from its peak.
  Step(1);
  EXPECT_LT(booster->transform()->localScale().x, peak) << "rewound";
  StepSeconds(0.7);
  EXPECT_FLOAT_EQ(booster->transform()->localScale().x, 1.0f);
}

}  // namespace
