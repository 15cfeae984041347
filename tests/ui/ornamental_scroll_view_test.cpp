/*
 * Checks how a vertical scroll view slides a top and a bottom ornament into sight when its content
 * is pulled past an end. MakeView builds the view, content and ornaments, then runs one Step, and
 * the tests move the content either by setting the normalized position or by a simulated drag.
 * TopInView and BottomInView turn the ornament's place into a visible height, which the tests
 * compare with the length of the pull.
 */
#include "ui/ornamental_scroll_view.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "ui/widget_fixture.h"

namespace {

class OrnamentalScrollViewTest : public qmtest::WidgetTest {
 protected:
  // The content is 3000 - 1920 = 1080 taller than the view, so a change of 1 in the normalized
  // position stands for 1080 units of scrolling. The pull ratios in the tests are built on this.
  static constexpr float kContentHeight = 3000;
  static constexpr float kTopHeight = 200;
  static constexpr float kBottomHeight = 150;

  // A full-screen vertical list (the canvas is 1920 high) with a top and a bottom ornament.
  OrnamentalScrollView* MakeView(bool withData = true) {
    engine::RectTransform* rt = MakeRect("Scroll", root(), {1080, 1920});
    rt->gameObject()->AddComponent<engine::Image>();
    content_ = MakeRect("Content", rt, {1080, kContentHeight});
    content_->SetAnchors({0.5f, 1}, {0.5f, 1});
    content_->SetPivot({0.5f, 1});
    content_->SetAnchoredPosition({0, 0});
    top_ = MakeRect("Top", rt, {1080, kTopHeight});
    bottom_ = MakeRect("Bottom", rt, {1080, kBottomHeight});
    if (withData) {
      // The data and both ornaments are in place before the view is added and before the first
      // Step. Without the data the view has no link to the ornaments, which the last test relies
      // on.
      auto* data = rt->gameObject()->AddComponent<OrnamentalScrollViewData>();
      data->topOrnamentTrans = top_;
      data->bottomOrnamentTrans = bottom_;
    }
    auto* view = rt->gameObject()->AddComponent<OrnamentalScrollView>();
    view->SetContent(content_);
    view->SetHorizontal(false);
    // movement_ is read here, so a test that wants another movement type must set it before
    // calling MakeView.
    view->SetMovementType(movement_);
    Step();
    return view;
  }
  // How much of an ornament shows inside the view's top (bottom) edge.
  float TopInView() const {
    // Both edges are in the parent's space. With the parent's top at 960 and the ornament's bottom
    // edge at 860, 100 units show; 0 means the ornament sits just outside the edge.
    const float parentTop = top_->parentRect().yMax();
    const float ornamentBottom = top_->localPosition().y + top_->rect().yMin();
    return parentTop - ornamentBottom;
  }
  float BottomInView() const {
    const float parentBottom = bottom_->parentRect().yMin();
    const float ornamentTop = bottom_->localPosition().y + bottom_->rect().yMax();
    return ornamentTop - parentBottom;
  }

  engine::ScrollRect::MovementType movement_ = engine::ScrollRect::MovementType::Elastic;
  engine::RectTransform* content_ = nullptr;
  engine::RectTransform* top_ = nullptr;
  engine::RectTransform* bottom_ = nullptr;
};

TEST_F(OrnamentalScrollViewTest, OrnamentsWaitHiddenUntilThePullStarts) {
  OrnamentalScrollView* view = MakeView();
  EXPECT_FLOAT_EQ(view->SCREEN_HEIGHT, 1920);
  EXPECT_FALSE(top_->gameObject()->activeSelf());
  EXPECT_FALSE(bottom_->gameObject()->activeSelf());
  // Halfway down the list neither end is pulled, so both ornaments must stay inactive.
  view->SetVerticalNormalizedPosition(0.5f);
  Step();
  EXPECT_FALSE(top_->gameObject()->activeSelf());
  EXPECT_FALSE(bottom_->gameObject()->activeSelf());
}

TEST_F(OrnamentalScrollViewTest, APullOfHalfTheOrnamentsHeightShowsHalfOfIt) {
  movement_ = engine::ScrollRect::MovementType::Unrestricted;  // holds the pull without springing back
  OrnamentalScrollView* view = MakeView();
  // 200 / 1080 is about 0.185, the normalized distance that equals the ornament's full height.
  // Half of it past 1 is a pull of 100 units, so 100 of the 200 should show.
  const float rTop = kTopHeight / (kContentHeight - 1920);
  view->SetVerticalNormalizedPosition(1 + rTop / 2);
  Step();
  EXPECT_TRUE(top_->gameObject()->activeSelf());
  EXPECT_NEAR(TopInView(), kTopHeight / 2, 0.01f);
  // Pulled further than its height, it stays flush with the edge.
  view->SetVerticalNormalizedPosition(1 + rTop * 3);
  Step();
  EXPECT_NEAR(TopInView(), kTopHeight, 0.01f);

  const float rBottom = kBottomHeight / (kContentHeight - 1920);
  // Below 0 the list is pulled past its bottom: 150 / 1080 / 2 is about 0.069, or 75 units. The
  // jump from the top end must also put the top ornament away.
  view->SetVerticalNormalizedPosition(-rBottom / 2);
  Step();
  EXPECT_FALSE(top_->gameObject()->activeSelf());
  EXPECT_TRUE(bottom_->gameObject()->activeSelf());
  EXPECT_NEAR(BottomInView(), kBottomHeight / 2, 0.01f);
}

TEST_F(OrnamentalScrollViewTest, ADragPastTheTopSlidesItInAndLettingGoPutsItAway) {
  OrnamentalScrollView* view = MakeView();
  ui_.Press({0, 0});
  // Moving the finger down drags the content below its top position. The default Elastic type lets
  // it go past the end and pulls it back after the release.
  ui_.MoveTo({0, -200});
  ui_.MoveTo({0, -400});
  EXPECT_TRUE(top_->gameObject()->activeSelf());
  EXPECT_GT(TopInView(), 0);
  ui_.Release({0, -400});
  StepSeconds(2);
  EXPECT_NEAR(TopInView(), 0, 0.5f);
  // Scrolled into the list, it is put away.
  ui_.Drag({{0, 0}, {0, 100}, {0, 300}});
  StepSeconds(1);
  EXPECT_LT(view->verticalNormalizedPosition(), 1);
  EXPECT_FALSE(top_->gameObject()->activeSelf());
}

TEST_F(OrnamentalScrollViewTest, WithoutItsDataItIsAPlainScrollView) {
  OrnamentalScrollView* view = MakeView(false);
  view->SetVerticalNormalizedPosition(1.1f);
  Step();
  EXPECT_TRUE(top_->gameObject()->activeSelf());  // nobody touches it
  EXPECT_EQ(view->data.Get(), nullptr);
}

}  // namespace
