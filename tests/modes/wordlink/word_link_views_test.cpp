/*
 * Checks the parts of the word-link screens one by one: the letter wheel, flying letters and
 * stars, the edge glow, combo points and badges, board cells and the element views. Most tests
 * open a Cross dialog on a tiny level through OpenCross, take the view from it, start an animation
 * and step game time to chosen moments in it. The waits therefore depend on the durations inside
 * the views, and a changed duration moves the moment at which a check looks. Completion callbacks
 * add different powers of ten to one counter, so its sum tells which of them ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/event_manager.h"
#include "core/ui_events.h"
#include "engine/ascii.h"
#include "engine/particles/particle_system.h"
#include "modes/wordlink/base_letter_fly_view.h"
#include "modes/wordlink/combo_reward_display.h"
#include "modes/wordlink/combo_template_views.h"
#include "modes/wordlink/screen_edge_encourage_display.h"
#include "modes/wordlink/select_area_view.h"
#include "modes/wordlink/word_link_board_views.h"
#include "runtime/effect_templates.h"
#include "runtime/reusable_game_object_manager.h"
#include "ui/combo_layer.h"
#include "ui/combo_layer_template.h"
#include "word_link_screen_fixture.h"

namespace {

using Json = Nivra::Json;

class WordLinkViewsTest : public qmtest::WordLinkScreenTest {
 protected:
  // Replaces the Cross levels with a single one whose only answer is "cat" on a 3 x 1 board, so
  // `letters` changes the wheel but not the board. Dialogs left from an earlier call are cleared
  // and a frame is run before the new one opens, which lets a test call this in a loop. The result
  // can be null, so callers assert on it.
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
  // The columns hang together. The radius is 57 times the scale, the centre distance is 210 minus
  // the radius, and the inner ring is the centre distance minus the radius. For "cat": 57 x 1.2 =
  // 68.4, 210 - 68.4 = 141.6 and 141.6 - 68.4 = 73.2. The letters' outer edge thus stays at 210
  // for every count, ten inside the touch limit of 220.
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
      // Turns a direction into a slot number. Rounding can land on a full turn: a letter at 90
      // degrees may come out as 359.999, which for three letters gives 3, and the remainder brings
      // that back to slot 0. The set then reaches the size of the wheel only if no two letters
      // share a slot.
      angles.insert(static_cast<int>(std::lround((degrees < 0 ? degrees + 360.0f : degrees) / wheel->FanAngle())) %
                    static_cast<int>(views.size()));
      EXPECT_EQ(static_cast<CrossLetterSelectView*>(views[i])->letterText->text(),
                std::string(1, engine::AsciiUpper(c.letters[i])));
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
    // With four letters the ring reaches from 96 to 220 and the slots lie at 153. So 200 is inside
    // it, 0.6 x 153 = 91.8 falls just short of the inner edge, and 1.5 x 153 = 229.5 is just past
    // the outer one.
    EXPECT_EQ(wheel->HitLetterAt({200 * std::cos(a), 200 * std::sin(a)}), views[i]);
    EXPECT_EQ(wheel->HitLetterAt({slots[i].x * 0.6f, slots[i].y * 0.6f}), nullptr) << "inside the ring";
    EXPECT_EQ(wheel->HitLetterAt({slots[i].x * 1.5f, slots[i].y * 1.5f}), nullptr) << "outside the wheel";
  }
}

TEST_F(WordLinkViewsTest, ControlPointsSmoothALineAndLeaveShortOnesAlone) {
  const std::vector<engine::Vector2> two = {{0, 0}, {10, 0}};
  EXPECT_EQ(SelectAreaView::CalcCtrlPoints(two), two);
  // The corner's two control points lie along the line from its previous to its next point, 0.18
  // of that (100, 100) step to either side: (100, 0) - (18, 18) = (82, -18) and (100, 0) + (18,
  // 18) = (118, 18). Each end then gets one control point of its own, 0.18 of the way to the
  // nearest of these, such as 0.18 x (82, -18) = (14.76, -3.24). Three points so become seven.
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
  // Flies for one second without delay while the scale goes from 0.5 over a peak of 2 x 0.5 = 1.0
  // down to 0.2. The peak is read at 0.7 s, and the end values at 1.05 s, just after the landing.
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
  // Longer than both flights, so a completion of the dropped one would have had time to run. The
  // sum is 1 from the first landing plus 100; a stray call would make it 111.
  StepSeconds(1.2);
  EXPECT_EQ(landed, 101);
  fly->Recycle();
}

TEST_F(WordLinkViewsTest, EdgeGlowPlaysEachLevelOnceAndFitsTheScreenOnABannerChange) {
  MainCrossPuzzleDialog* d = OpenCross("cat");
  ASSERT_NE(d, nullptr);
  ScreenEdgeEncourageDisplay* glow = d->PuzzleView()->screenEdgeEncourageDisplay.Get();
  engine::Animation* clips = glow->anim.Get();
  // Levels count from 0 and the clip names from 1, so level 1 plays the clip ending in 2. Levels
  // outside the range take the nearest end: 5 plays the last clip and -3 the first.
  glow->ShowEncourage(1);
  EXPECT_TRUE(clips->IsPlaying("anim_screen_edge_encourage_2"));
  StepSeconds(0.5);
  // Remembers how far the clip has run. Asking for the same level again must leave this time as it
  // is, while a restart would set it back.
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
  // Sent only 0.1 s into the slide, so the frame is still on its way when the banner changes.
  EventManager::Instance()->Send(UIEvents::UpdateBannerState::Create(true));
  EXPECT_EQ(frame->sizeDelta(), screen) << "the slide ends at once, fitted";
  StepSeconds(0.5);
  // The encouragement is dropped in the completion of the slide out, not before it, so the glow
  // stays on while it leaves. The index of -1 checked at the end shows that the completion ran.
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
  // Each answer gained pays its place in the streak, and places above five pay five. From 2 with 2
  // gained that is 3 + 4 = 7, from 4 with 3 gained 5 + 5 + 5 = 15, and from 9 with 1 gained 5.
  const Case cases[] = {{0, 1, 1}, {1, 1, 2}, {2, 2, 7}, {4, 3, 15}, {9, 1, 5}};
  d->isComboSystemOpened = true;
  int total = d->PuzzleData()->Combo();
  for (const Case& c : cases) {
    EXPECT_EQ(d->CheckRewardComboPoints(c.before, c.gained), c.points) << c.before << " + " << c.gained;
    total += c.points;
    EXPECT_EQ(d->PuzzleData()->Combo(), total);
  }
  d->isComboSystemOpened = false;
  // With the system open this would pay 4 + 5 = 9. Closed, it returns 0 and must also leave the
  // stored total alone.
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
  // The hint starts invisible, swells to 1.1 at 0.2 s and is back at full size and opacity by 0.45
  // s.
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
  // Fetched straight after the recycle, so that the pool hands out this very cell; with another
  // one the checks below would prove nothing about the reset.
  auto* again = ReusableGameObjectManager::Instance()
                    ->Fetch(ReusableGameObjectType::CrossTargetLetterView)
                    ->GetComponent<CrossLetterTargetView>();
  EXPECT_EQ(again, cell) << "the pool hands the same cell out again";
  EXPECT_FALSE(again->coinImg->gameObject()->activeSelf());
  EXPECT_FALSE(again->hintBorderImg->gameObject()->activeSelf());
  EXPECT_FALSE(again->hintPs->gameObject()->activeSelf());
  EXPECT_FALSE(again->hint2SelectPartical->gameObject()->activeSelf());
  EXPECT_EQ(again->Letter(), u' ');
  // Gives the fetched cell back, so that it does not stay out of the pool after the test.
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
    // Compared exactly and not with a tolerance: the shake must end at the resting place, or
    // repeated answers would let the cell drift. The second round also starts from here.
    EXPECT_EQ(cell->root->localPosition(), (engine::Vector3{0, 0, 0}));
  }
}

TEST_F(WordLinkViewsTest, WheelTurnsTwiceOnEveryShuffle) {
  MainCrossPuzzleDialog* d = OpenCross("cats");
  ASSERT_NE(d, nullptr);
  SelectAreaView* wheel = d->PuzzleView()->selectAreaView.Get();
  engine::Transform* letter = wheel->LetterViews().front()->transform();
  // Three rounds, because a turn towards one fixed end angle would move the letter on the first
  // shuffle and do nothing on the next.
  for (int shuffle = 0; shuffle < 3; ++shuffle) {
    wheel->Shuffle(nullptr);
    StepSeconds(0.25);
    // Whole turns are taken off, so a letter at 720 degrees counts as upright. The sign stays,
    // hence the absolute value in the check.
    const float halfway = std::fmod(letter->localRotationZ(), 360.0f);
    EXPECT_GT(std::abs(halfway), 1.0f) << "shuffle " << shuffle << " turns the letter";
    StepSeconds(0.4);
    EXPECT_NEAR(std::fmod(letter->localRotationZ(), 360.0f), 0.0f, 0.01f) << "upright again";
  }
}

// A badge opens, its flower flies into the combo layer whose counter takes the newest total, and the
// badge goes; without a combo layer it goes all the same instead of staying for ever.
TEST_F(WordLinkViewsTest, ComboBadgesCloseWithOrWithoutTheComboLayer) {
  for (const bool layerLoaded : {true, false}) {
    if (layerLoaded) {
      ComboLayerTemplate::Register();
      EffectTemplates::Register();
      ComboLayer::Load();
      ASSERT_NE(ComboLayer::Instance(), nullptr);
    }
    MainCrossPuzzleDialog* d = OpenCross("cat");
    ASSERT_NE(d, nullptr);
    ComboRewardDisplay* display = d->PuzzleView()->comboRewardDisplay.Get();
    ASSERT_NE(display, nullptr);
    engine::Transform* badges = display->rewardParent.Get();
    display->PlayRewardPointsAnim(2, 3);
    StepSeconds(0.1);
    // The second reward comes while the first badge is still up. The arguments are the points
    // gained and the new total: the badge shows the 3, and the layer's counter ends on the 6.
    display->PlayRewardPointsAnim(3, 6);
    Step();
    ASSERT_EQ(badges->childCount(), 2) << "one badge a reward";
    EXPECT_EQ(badges->GetChild(1)->gameObject()->GetComponent<ComboReward>()->pointsText->text(), "3");
    StepSeconds(3.0);
    EXPECT_EQ(badges->childCount(), 0) << (layerLoaded ? "with" : "without") << " the combo layer";
    if (layerLoaded) {
      EXPECT_EQ(ComboLayer::Instance()->comboText->text(), "6");
      // Must go before the next round, which tests the badges with no combo layer present.
      engine::DestroyImmediate(ComboLayer::Instance()->gameObject());
    }
  }
}

TEST_F(WordLinkViewsTest, StarFliesToItsCellBurstsAndGoesBackToItsPool) {
  MainCrossPuzzleDialog* d = OpenCross("cat");
  ASSERT_NE(d, nullptr);
  engine::RectTransform* flyRoot = d->PuzzleView()->flyRoot.Get();
  const std::string key = ReusableGameObjectManager::Key(ReusableGameObjectType::StarView, 0);
  StarView* star = StarView::Create(flyRoot);
  ASSERT_NE(star, nullptr);
  EXPECT_FALSE(star->flyPsGo->gameObject()->activeSelf());
  const engine::Vector3 to = d->GetLetterTargetView(2, 0)->transform()->position();
  int landed = 0;
  // The returned time is the delay plus the flight, 0.2 + 0.5 = 0.7 s. The steps below look at 0.1
  // s, inside the delay, at 0.3 s, in flight, and at 0.75 s, after the landing.
  EXPECT_FLOAT_EQ(star->FlyToAndExplode(flyRoot, to, 0.2f, 0.5f, [&] { ++landed; }), 0.7f);
  StepSeconds(0.1);
  EXPECT_FALSE(star->flyPsGo->gameObject()->activeSelf()) << "the trail waits for the delay";
  StepSeconds(0.2);
  EXPECT_TRUE(star->flyPsGo->gameObject()->activeSelf());
  StepSeconds(0.45);
  EXPECT_EQ(landed, 1);
  EXPECT_NEAR(star->transform()->position().x, to.x, 0.5f);
  EXPECT_NEAR(star->transform()->position().y, to.y, 0.5f);
  EXPECT_TRUE(star->explodePsGo->gameObject()->activeSelf());
  // Counted after the landing but before the burst is over, so the one star more seen later is
  // this one.
  const int idle = ReusableGameObjectManager::Instance()->IdleCount(key);
  StepSeconds(StarView::RECYCLE_SECONDS + 0.1);
  EXPECT_EQ(ReusableGameObjectManager::Instance()->IdleCount(key), idle + 1) << "back in its pool after the burst";

  // A star destroyed before its flight starts neither lands nor fails.
  StarView* lost = StarView::Create(flyRoot);
  ASSERT_NE(lost, nullptr);
  lost->FlyToAndExplode(flyRoot, to, 0.2f, 0.5f, [&] { landed += 10; });
  engine::DestroyImmediate(lost->gameObject());
  StepSeconds(1.0);
  EXPECT_EQ(landed, 1);
}

// The element views nothing creates yet: their Create gives none, and their moves reach the target
// after the delay (a jump after its lift too), a new move dropping the one running.
TEST_F(WordLinkViewsTest, ElementViewsMoveToTheirTargetAfterTheirDelay) {
  EXPECT_EQ(HamburgerElementView::Create(nullptr, {}), nullptr);
  EXPECT_EQ(CoffeeElementView::Create(nullptr, {}), nullptr);
  MainCrossPuzzleDialog* d = OpenCross("cat");
  ASSERT_NE(d, nullptr);
  engine::Transform* root = d->PuzzleView()->flyRoot.Get();
  // The moves take world positions, while the checks read local ones. Going through the root's
  // transform makes the local result (100, 50) whatever the canvas scale.
  const engine::Vector3 target = root->TransformPoint({100, 50, 0});
  // Builds the views by hand on a bare object under the fly root, where they start at local zero.
  auto make = [&](bool coffee) -> BaseElementView* {
    engine::GameObject* go = engine::GameObject::Create("Element", root);
    if (coffee) return go->AddComponent<CoffeeElementView>();
    return go->AddComponent<HamburgerElementView>();
  };
  for (const bool coffee : {false, true}) {
    BaseElementView* view = make(coffee);
    int done = 0;
    view->JumpOutbackTo(target, 0.2f, [&] { ++done; });
    StepSeconds(0.3);
    // 0.1 s past the delay the lift still runs and has not touched the view's own local position;
    // by 0.95 s the jump has ended.
    EXPECT_EQ(view->transform()->localPosition(), (engine::Vector3{0, 0, 0})) << coffee << ": still lifting";
    StepSeconds(0.65);
    EXPECT_EQ(done, 1) << coffee;
    EXPECT_NEAR(view->transform()->localPosition().x, 100.0f, 0.01f) << coffee;
    EXPECT_NEAR(view->transform()->localPosition().y, 50.0f, 0.01f) << coffee;
    view->FlyTo(root->TransformPoint({0, 0, 0}), 0.0f, [&] { done += 10; });
    StepSeconds(0.2);
    view->FlyTo(root->TransformPoint({-40, 0, 0}), 0.0f, [&] { done += 100; });
    StepSeconds(0.6);
    EXPECT_EQ(done, 101) << coffee;
    EXPECT_NEAR(view->transform()->localPosition().x, -40.0f, 0.01f) << coffee;
    engine::DestroyImmediate(view->gameObject());
  }
}

}  // namespace
