/*
 * Checks a pager that slides its content sideways by one page at a time, driven by arrows, swipes
 * or direct calls. MakePager builds a complete pager in code, and the helpers read its state back
 * as content position, counter text, lit dots and running idle clips. The index, counter and dots
 * change when a slide starts, while the new page's clip starts only when the slide has ended, so
 * tests step 0.35 seconds before they check the final position.
 */
#include "ui/page_switch_view.h"

#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/particles/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "ui/widget_fixture.h"

namespace {

class PageSwitchViewTest : public qmtest::WidgetTest {
 protected:
  static constexpr float kStride = 650;  // page width 600 + gap 50

  // A pager template: view, mask, content with `n` pages that each have an idle clip, arrows, a
  // page counter and a row of dots made from a dot template.
  PageSwitchView* MakePager(int n) {
    engine::RectTransform* view = MakeRect("Pager", root(), {800, 600});
    view->gameObject()->AddComponent<engine::Image>();
    engine::RectTransform* mask = MakeRect("Mask", view, {10, 10});
    engine::RectTransform* content = MakeRect("Content", mask, {600, 400});
    auto* pager = view->gameObject()->AddComponent<PageSwitchView>();
    pager->maskTrans = mask;
    pager->content = content;
    pager->pageSize = {600, 400};
    // The mask is the page plus this padding on both sides: 600 + 2 * 20 = 640 wide and 400 + 2 *
    // 10 = 420 high, whatever size it was built with.
    pager->pagePending = {20, 10};
    pager->pageSpace = {50, 0};
    for (int i = 0; i < n; ++i) {
      engine::RectTransform* page = MakeRect("Page" + std::to_string(i), content, {600, 400});
      page->gameObject()->AddComponent<engine::Image>();
      auto* anim = page->gameObject()->AddComponent<engine::Animation>();
      // With automatic play off, a running idle clip can only come from the pager, which is what
      // Idle checks.
      anim->playAutomatically = false;
      auto clip = std::make_shared<engine::AnimationClip>("idle", 1.0f, engine::WrapMode::Loop);
      clip->Scale("", {{0.0f, engine::Vector3::One()}, {1.0f, engine::Vector3(1.1f, 1.1f, 1)}});
      anim->SetClip(clip);
      pager->pages.emplace_back(page->gameObject()->AddComponent<PageView>());
    }
    auto arrow = [&](const std::string& name, float x) {
      engine::RectTransform* rt = MakeRect(name, view, {80, 80}, {x, 0});
      rt->gameObject()->AddComponent<engine::Image>();
      return rt->gameObject()->AddComponent<engine::Button>();
    };
    pager->leftBtn = arrow("Left", -360);
    pager->rightBtn = arrow("Right", 360);
    pager->pageText = MakeRect("Count", view, {200, 50}, {0, -250})->gameObject()->AddComponent<engine::Text>();
    engine::RectTransform* dots = MakeRect("Dots", view, {400, 30}, {0, -280});
    pager->itemTempParent = dots;
    // The pager calls this once for each dot it needs. The dot comes back inactive, so the pager
    // has to switch on each copy, and its y of 5 has to survive the layout.
    pager->itemTemp.build = [](engine::Transform* parent) {
      engine::RectTransform* dot = MakeRect("Dot", parent, {20, 20}, {0, 5});
      auto* item = dot->gameObject()->AddComponent<PageSwitchItem>();
      item->onGo = MakeRect("On", dot, {20, 20})->gameObject();
      item->offGo = MakeRect("Off", dot, {20, 20})->gameObject();
      dot->gameObject()->SetActive(false);  // as the template lies in its screen
      return dot->gameObject();
    };
    // The pager's fields are filled in after AddComponent, so the layout can only be checked once
    // this first Step has run.
    Step();
    return pager;
  }
  static float ContentX(PageSwitchView* pager) { return pager->content.Get()->localPosition().x; }
  static bool Shown(const engine::Ref<engine::Button>& b) { return b.Get()->gameObject()->activeSelf(); }
  std::string Count() const { return ui_.ReadText("Root/Pager/Count"); }
  // Returns the index of each lit dot rather than the first one, so two dots lit together fail the
  // comparison as well.
  static std::vector<int> OnDots(PageSwitchView* pager) {
    std::vector<int> on;
    for (std::size_t i = 0; i < pager->items.size(); ++i) {
      if (pager->items[i].Get()->onGo.Get()->activeSelf()) on.push_back(static_cast<int>(i));
    }
    return on;
  }
  static bool Idle(PageSwitchView* pager, int page) {
    return pager->pages[static_cast<std::size_t>(page)].Get()->GetComponent<engine::Animation>()->IsPlaying("idle");
  }
};

TEST_F(PageSwitchViewTest, LaysOutPagesMaskAndACentredRowOfDots) {
  PageSwitchView* pager = MakePager(4);
  EXPECT_EQ(pager->maskTrans.Get()->sizeDelta(), engine::Vector2(640, 420));
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(pager->pages[static_cast<std::size_t>(i)].Get()->transform()->localPosition().x, kStride * i);
  ASSERT_EQ(pager->items.size(), 4u);
  // Dots stand 40 apart around the middle: x = (i - 1.5) * 40 for four of them, which gives -60
  // for the first and 60 for the last.
  const float xs[] = {-60, -20, 20, 60};
  for (int i = 0; i < 4; ++i) {
    engine::Transform* dot = pager->items[static_cast<std::size_t>(i)].Get()->transform();
    EXPECT_TRUE(dot->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(dot->localPosition().x, xs[i]);
    EXPECT_FLOAT_EQ(dot->localPosition().y, 5);
  }
}

TEST_F(PageSwitchViewTest, ArrowsTurnOnePageAtATimeWithAClick) {
  PageSwitchView* pager = MakePager(3);
  EXPECT_EQ(Count(), "1/3");
  EXPECT_FALSE(Shown(pager->leftBtn));
  EXPECT_TRUE(Shown(pager->rightBtn));
  EXPECT_EQ(OnDots(pager), std::vector<int>{0});
  EXPECT_TRUE(Idle(pager, 0));

  ASSERT_TRUE(ui_.TapObject("Root/Pager/Right"));
  EXPECT_EQ(Clicks(), 1);
  // Checked with no further stepping by the test: the counter, the dots and the left arrow follow
  // the new index while the content is still sliding.
  EXPECT_EQ(Count(), "2/3");
  EXPECT_EQ(OnDots(pager), std::vector<int>{1});
  EXPECT_TRUE(Shown(pager->leftBtn));
  EXPECT_FALSE(Idle(pager, 0));
  EXPECT_FALSE(Idle(pager, 1));  // its clip waits for the slide to end
  // A press during the slide clicks but does not turn.
  ASSERT_TRUE(ui_.TapObject("Root/Pager/Right"));
  EXPECT_EQ(Clicks(), 2);
  // The first press already set the index to 1, so a second turn would show as 2 here.
  EXPECT_EQ(pager->curIndex, 1);
  StepSeconds(0.35);
  // The content moves left by one stride for each page, so page 1 is in view at -650 and page 2 at
  // -1300.
  EXPECT_FLOAT_EQ(ContentX(pager), -kStride);
  EXPECT_TRUE(Idle(pager, 1));
  EXPECT_FALSE(pager->isTweening);

  ASSERT_TRUE(ui_.TapObject("Root/Pager/Right"));
  StepSeconds(0.35);
  EXPECT_EQ(Count(), "3/3");
  EXPECT_FLOAT_EQ(ContentX(pager), -2 * kStride);
  EXPECT_FALSE(Shown(pager->rightBtn));
  EXPECT_TRUE(Shown(pager->leftBtn));

  ASSERT_TRUE(ui_.TapObject("Root/Pager/Left"));
  StepSeconds(0.35);
  EXPECT_EQ(Count(), "2/3");
  EXPECT_TRUE(Shown(pager->rightBtn));
}

TEST_F(PageSwitchViewTest, LeavingAPageRewindsItsClipAndEmptiesItsParticles) {
  PageSwitchView* pager = MakePager(2);
  engine::Transform* page0 = pager->pages[0].Get()->transform();
  // The particle system sits on a child of the page, so the pager has to look below the page
  // object to find it.
  auto* sparks = MakeRect("Sparks", page0, {10, 10})->gameObject()->AddComponent<engine::ParticleSystem>();
  sparks->Play();
  sparks->Emit(5);
  StepSeconds(0.5);
  EXPECT_NE(page0->localScale().x, 1.0f);  // mid-clip
  // There is no Step between this call and the checks, so the page being left must be reset within
  // ShowNext itself and not when the slide ends.
  pager->ShowNext();
  EXPECT_EQ(sparks->particleCount(), 0);
  EXPECT_FALSE(sparks->isEmitting());
  EXPECT_FLOAT_EQ(page0->localScale().x, 1.0f);  // the clip's first frame
}

TEST_F(PageSwitchViewTest, ShowPageJumpsAndClamps) {
  PageSwitchView* pager = MakePager(3);
  // 7 is clamped to the last index, 2. The content is at -1300 with no time stepped, so ShowPage
  // jumps where the arrows slide.
  pager->ShowPage(7);
  EXPECT_EQ(pager->curIndex, 2);
  EXPECT_FLOAT_EQ(ContentX(pager), -2 * kStride);
  EXPECT_EQ(Count(), "3/3");
  EXPECT_TRUE(Idle(pager, 2));
  // At the last page no slide may start. A tween left running here would block the next turn, as a
  // press during a slide is ignored.
  pager->ShowNext();  // already last
  EXPECT_FALSE(pager->isTweening);
  // -1 is clamped to 0, so the counter reads 1/3 and the content returns to x 0.
  pager->ShowPage(-1);
  EXPECT_EQ(Count(), "1/3");
  EXPECT_FLOAT_EQ(ContentX(pager), 0);
}

TEST_F(PageSwitchViewTest, ASwipeTurnsAtMostOnePageOnceItPassesTheLimit) {
  PageSwitchView* pager = MakePager(3);
  // 80 units stay below the swipe limit, while the 130 units of the next swipe pass it. The page
  // is still 0 after the release.
  ui_.Drag({{0, 0}, {-40, 0}, {-80, 0}});
  StepSeconds(0.35);
  EXPECT_EQ(pager->curIndex, 0);

  ui_.Press({0, 0});
  ui_.MoveTo({-60, 0});
  ui_.MoveTo({-130, 0});
  // The page turns during the move, before the finger is lifted.
  EXPECT_EQ(pager->curIndex, 1);
  StepSeconds(0.35);  // the slide ends while the finger is still down
  // The same touch goes on for another 270 units after the slide has ended. It must not turn a
  // second page, so one press gives one turn at most.
  ui_.MoveTo({-400, 0});
  ui_.Release({-400, 0});
  StepSeconds(0.35);
  EXPECT_EQ(pager->curIndex, 1);
  EXPECT_EQ(Count(), "2/3");

  // A swipe to the right goes back.
  ui_.Drag({{0, 0}, {60, 0}, {130, 0}});
  StepSeconds(0.35);
  EXPECT_EQ(pager->curIndex, 0);
  // Arrows count a click even when they don't turn the page; swipes count none.
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(PageSwitchViewTest, PagerDestroyedMidSlideEndsQuietly) {
  PageSwitchView* pager = MakePager(3);
  ASSERT_TRUE(ui_.TapObject("Root/Pager/Right"));
  // The slide is still under way here. Stepping 0.5 seconds goes past its normal end, so a tween
  // that still reached for the destroyed content would show up.
  engine::Destroy(pager->gameObject());
  StepSeconds(0.5);
  EXPECT_EQ(engine::GameObject::Find("Pager"), nullptr);
}

TEST_F(PageSwitchViewTest, APagerWithoutPagesOrDotsStaysPut) {
  // This pager has no pages, mask, arrows or dots, only content and a counter. The first Step and
  // both turns have to cope with the empty list and leave the index at 0.
  engine::RectTransform* view = MakeRect("Empty", root(), {800, 600});
  auto* pager = view->gameObject()->AddComponent<PageSwitchView>();
  pager->content = MakeRect("Content", view, {10, 10});
  pager->pageText = MakeRect("Count", view, {200, 50})->gameObject()->AddComponent<engine::Text>();
  Step();
  pager->ShowNext();
  pager->ShowPrev();
  EXPECT_EQ(pager->curIndex, 0);
}

}  // namespace
