#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/event_manager.h"
#include "core/ui_events.h"
#include "engine/particles/particle_system.h"
#include "modes/wordlink/base_letter_fly_view.h"
#include "modes/wordlink/screen_edge_encourage_display.h"
#include "modes/wordlink/select_area_view.h"
#include "modes/wordlink/word_link_board_views.h"
#include "runtime/reusable_game_object_manager.h"
#include "word_link_screen_fixture.h"

namespace {

using Json = Nivra::Json;

class WordLinkViewsTest : public qmtest::WordLinkScreenTest {
 protected:
  MainCrossPuzzleDialog* OpenCross(const std::string& letters) {
    WordLinkLevels::SetLevels(PuzzleType::MainCross,
                              {Json{{"letters", letters}, {"w", 3}, {"h", 1}, {"answers", {"0:0:0:cat:0"}}}});
    UIManager::Instance()->ClearAllDialogs(false);
    Step();
    return Open<MainCrossPuzzleDialog>();
  }
  static float Length(engine::Vector3 p) { return std::sqrt(p.x * p.x + p.y * p.y); }
};

TEST_F(WordLinkViewsTest, WheelPutsItsLettersOnTheRingByTheirCount) {
  struct Case {
    std::string letters;
    float scale, radius, centre, innerRing;
  };
  const Case cases[] = {{"cat", 1.2f, 68.4f, 141.6f, 73.2f},
                        {"catsdogs", 0.5f, 28.5f, 181.5f, 153.0f},
                        {"cats", 1.0f, 57.0f, 153.0f, 96.0f},
                        {"catsdo", 0.9f, 51.3f, 158.7f, 107.4f}};
  for (const Case& c : cases) {
    MainCrossPuzzleDialog* d = OpenCross(c.letters);
    ASSERT_NE(d, nullptr);
    SelectAreaView* wheel = d->PuzzleView()->selectAreaView.Get();
    EXPECT_NEAR(wheel->LetterScale(), c.scale, 1e-4) << c.letters;
    EXPECT_NEAR(wheel->LetterRealRadius(), c.radius, 1e-3) << c.letters;
    EXPECT_NEAR(wheel->LetterToCenterDistance(), c.centre, 1e-3) << c.letters;
    EXPECT_NEAR(wheel->MinTouchRadius(), c.innerRing, 1e-3) << c.letters;
    EXPECT_FLOAT_EQ(wheel->MaxTouchRadius(), 220.0f);
    // Every slot is taken once, at 90 degrees + i fans, and letter i shows letter i (upper case).
    std::set<int> angles;
    const auto views = wheel->LetterViews();
    ASSERT_EQ(views.size(), c.letters.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
      const engine::Vector3 p = views[i]->transform()->localPosition();
      EXPECT_NEAR(Length(p), c.centre, 0.01f);
      const float degrees = std::atan2(p.y, p.x) * 180.0f / 3.14159265f - 90.0f;
      angles.insert(static_cast<int>(std::lround((degrees < 0 ? degrees + 360.0f : degrees) / wheel->FanAngle())) %
                    static_cast<int>(views.size()));
      EXPECT_EQ(static_cast<CrossLetterSelectView*>(views[i])->letterText->text(),
                std::string(1, static_cast<char>(std::toupper(c.letters[i]))));
      EXPECT_FLOAT_EQ(views[i]->transform()->localScale().x, c.scale);
    }
    EXPECT_EQ(angles.size(), views.size());
  }
}

TEST_F(WordLinkViewsTest, WheelHitsTheSectorOfAPointInsideTheRingOnly) {
  MainCrossPuzzleDialog* d = OpenCross("cats");
  ASSERT_NE(d, nullptr);
  SelectAreaView* wheel = d->PuzzleView()->selectAreaView.Get();
  const auto views = wheel->LetterViews();
  const auto slots = wheel->LetterPositions();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Anywhere in the ring within 44 degrees of the slot's direction (a fan is 90).
    const float a = std::atan2(slots[i].y, slots[i].x) + 0.77f;
    EXPECT_EQ(wheel->HitLetterAt({200 * std::cos(a), 200 * std::sin(a)}), views[i]);
    EXPECT_EQ(wheel->HitLetterAt({slots[i].x * 0.6f, slots[i].y * 0.6f}), nullptr) << "inside the ring";
    EXPECT_EQ(wheel->HitLetterAt({slots[i].x * 1.5f, slots[i].y * 1.5f}), nullptr) << "outside the wheel";
  }
}

TEST_F(WordLinkViewsTest, ControlPointsSmoothALineAndLeaveShortOnesAlone) {
  const std::vector<engine::Vector2> two = {{0, 0}, {10, 0}};
  EXPECT_EQ(SelectAreaView::CalcCtrlPoints(two), two);
  const auto out = SelectAreaView::CalcCtrlPoints({{0, 0}, {100, 0}, {100, 100}});
  // The corner's three points, with the ends pulled 0.18 of the way towards their neighbours.
  const std::vector<engine::Vector2> expected = {{0, 0},    {14.76f, -3.24f},  {82, -18}, {100, 0},
                                                 {118, 18}, {103.24f, 85.24f}, {100, 100}};
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i].x, expected[i].x, 0.01f) << i;
    EXPECT_NEAR(out[i].y, expected[i].y, 0.01f) << i;
  }
}

TEST_F(WordLinkViewsTest, FlyAndScalePeaksAtTwiceItsStartAtSeventyPercent) {
  MainCrossPuzzleDialog* d = OpenCross("cat");
  ASSERT_NE(d, nullptr);
  CrossLetterFlyView* fly = CrossLetterFlyView::Create(d->PuzzleView()->flyRoot.Get());
  ASSERT_NE(fly, nullptr);
  int landed = 0;
  fly->FlyAndScaleTo(0.5f, 0.2f, {0, 0, 0}, {100, 200, 0}, 1.0f, 0.0f, [&] { ++landed; });
  StepSeconds(0.7);
  EXPECT_NEAR(fly->transform()->localScale().x, 1.0f, 0.03f);
  StepSeconds(0.35);
  EXPECT_EQ(landed, 1);
  EXPECT_NEAR(fly->transform()->localScale().x, 0.2f, 1e-3);
  EXPECT_NEAR(fly->transform()->position().y, 200.0f, 0.01f);
  // A new flight drops the one running without its completion.
  fly->FlyTo(1.0f, 1.0f, {0, 0, 0}, {50, 0, 0}, 1.0f, 0.0f, [&] { landed += 10; });
  fly->FlyTo(1.0f, 1.0f, {0, 0, 0}, {-50, 0, 0}, 0.5f, 0.0f, [&] { landed += 100; });
  StepSeconds(1.2);
  EXPECT_EQ(landed, 101);
  fly->Recycle();
}

TEST_F(WordLinkViewsTest, EdgeGlowPlaysEachLevelOnceAndFitsTheScreenOnABannerChange) {
  MainCrossPuzzleDialog* d = OpenCross("cat");
  ASSERT_NE(d, nullptr);
  ScreenEdgeEncourageDisplay* glow = d->PuzzleView()->screenEdgeEncourageDisplay.Get();
  engine::Animation* clips = glow->anim.Get();
  glow->ShowEncourage(1);
  EXPECT_TRUE(clips->IsPlaying("anim_screen_edge_encourage_2"));
  StepSeconds(0.5);
  const float t = clips->GetState("anim_screen_edge_encourage_2")->time();
  glow->ShowEncourage(1);
  EXPECT_FLOAT_EQ(clips->GetState("anim_screen_edge_encourage_2")->time(), t) << "the clip keeps running";
  glow->ShowEncourage(5);
  EXPECT_TRUE(clips->IsPlaying("anim_screen_edge_encourage_3"));
  glow->ShowEncourage(-3);
  EXPECT_TRUE(clips->IsPlaying("anim_screen_edge_encourage_1"));

  engine::RectTransform* frame = glow->rectTransfrom();
  const engine::Vector2 screen = UIManager::Instance()->GetScreenSize();
  glow->Show();
  StepSeconds(0.1);
  EventManager::Instance()->Send(UIEvents::UpdateBannerState::Create(true));
  EXPECT_EQ(frame->sizeDelta(), screen) << "the slide ends at once, fitted";
  StepSeconds(0.5);
  glow->Hide([glow] { glow->HideEncourage(); });
  StepSeconds(0.5);
  const engine::Vector2 out = frame->sizeDelta();
  EXPECT_EQ(out, (engine::Vector2{screen.x + 100, screen.y + 100}));
  EventManager::Instance()->Send(UIEvents::UpdateBannerState::Create(false));
  EXPECT_EQ(frame->sizeDelta(), out) << "a hidden glow is left alone";
  EXPECT_EQ(glow->Index(), -1);
}

TEST_F(WordLinkViewsTest, ComboPointsAreEachAnswersPlaceInTheStreakUpToFive) {
  MainCrossPuzzleDialog* d = OpenCross("cat");
  ASSERT_NE(d, nullptr);
  struct Case {
    int before, gained, points;
  };
  const Case cases[] = {{0, 1, 1}, {1, 1, 2}, {2, 2, 7}, {4, 3, 15}, {9, 1, 5}};
  d->isComboSystemOpened = true;
  int total = d->PuzzleData()->Combo();
  for (const Case& c : cases) {
    EXPECT_EQ(d->CheckRewardComboPoints(c.before, c.gained), c.points) << c.before << " + " << c.gained;
    total += c.points;
    EXPECT_EQ(d->PuzzleData()->Combo(), total);
  }
  d->isComboSystemOpened = false;
  EXPECT_EQ(d->CheckRewardComboPoints(3, 2), 0);
  EXPECT_EQ(d->PuzzleData()->Combo(), total);
}

TEST_F(WordLinkViewsTest, CrossCellLooksAndItsReturnToThePool) {
  MainCrossPuzzleDialog* d = OpenCross("cat");
  ASSERT_NE(d, nullptr);
  CrossLetterTargetView* cell = d->GetLetterTargetView(0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->hintText->text(), "C") << "shown upper-cased";
  EXPECT_EQ(cell->Model()->Letter(), u'c') << "kept as the level gives it";
  cell->BeHinted(true);
  EXPECT_FLOAT_EQ(cell->hintText->color().a, 0.0f);
  StepSeconds(0.2);
  EXPECT_NEAR(cell->hintText->transform()->localScale().x, 1.1f, 0.01f);
  StepSeconds(0.25);
  EXPECT_NEAR(cell->hintText->color().a, 1.0f, 0.01f);
  EXPECT_NEAR(cell->hintText->transform()->localScale().x, 1.0f, 0.01f);

  cell->BeSpelled(true);
  EXPECT_FLOAT_EQ(cell->filledGroup->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(cell->filledRoot->transform()->localScale().x, 1.1f);
  StepSeconds(0.25);
  EXPECT_TRUE(cell->onRightParticle->gameObject()->activeSelf()) << "the burst starts at 0.2 s";
  StepSeconds(0.2);
  EXPECT_NEAR(cell->filledGroup->alpha(), 1.0f, 0.01f);

  // Border, coin and particles on, then back to the pool and out again: none of them shows.
  cell->ShowCoin();
  cell->BeLast();
  cell->PlayHint2Partical();
  cell->Recycle();
  auto* again = ReusableGameObjectManager::Instance()->Fetch(ReusableGameObjectType::CrossTargetLetterView)
                    ->GetComponent<CrossLetterTargetView>();
  EXPECT_EQ(again, cell) << "the pool hands the same cell out again";
  EXPECT_FALSE(again->coinImg->gameObject()->activeSelf());
  EXPECT_FALSE(again->hintBorderImg->gameObject()->activeSelf());
  EXPECT_FALSE(again->hintPs->gameObject()->activeSelf());
  EXPECT_FALSE(again->hint2SelectPartical->gameObject()->activeSelf());
  EXPECT_EQ(again->Letter(), u' ');
  again->Recycle();
}

TEST_F(WordLinkViewsTest, RepeatedAnswersShakeAlongTheirDirection) {
  MainCrossPuzzleDialog* d = OpenCross("cat");
  ASSERT_NE(d, nullptr);
  CrossLetterTargetView* cell = d->GetLetterTargetView(1, 0);
  for (bool vertical : {true, false}) {
    cell->DoDuplicateSpelledAnim(vertical);
    StepSeconds(0.1);
    const engine::Vector3 p = cell->root->localPosition();
    EXPECT_NEAR(vertical ? p.y : p.x, -15.0f, 0.5f);
    EXPECT_FLOAT_EQ(vertical ? p.x : p.y, 0.0f);
    StepSeconds(0.5);
    EXPECT_EQ(cell->root->localPosition(), (engine::Vector3{0, 0, 0}));
  }
}

}  // namespace
