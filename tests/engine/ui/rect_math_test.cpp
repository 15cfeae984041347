/*
 * Checks the arithmetic that turns anchors, pivot, anchored position and size delta into a rect
 * inside a parent, and the way back. A test fills a RectAnchoring, directly or through a setter,
 * then compares AnchoredRect and AnchoredPivotPosition with fixed numbers. No scene or canvas
 * takes part, so a failure points at the formulas alone.
 */
#include "engine/ui/rect_math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct RectCase {
  const char* name;
  RectAnchoring a;
  Rect parent;
  // Measured from the pivot as its origin, whereas pivotPosition is in the parent's space; the sum
  // of the two places the child in the parent.
  Rect rect;
  Vector2 pivotPosition;
};

TEST(RectMath, ResolvesStretchedAnchoredAndPivotedRects) {
  const Rect small(-540, -960, 1080, 1920);
  const Rect wide(-720, -960, 1440, 1920);
  RectAnchoring centred;  // 100 x 100 at the centre
  RectAnchoring stretched;
  stretched.anchorMin = {0, 0};
  stretched.anchorMax = {1, 1};
  stretched.sizeDelta = {-40, -100};  // 20 in on each side, 50 top and bottom
  RectAnchoring topLeft;
  topLeft.anchorMin = topLeft.anchorMax = {0, 1};
  topLeft.pivot = {0, 1};
  // The anchor is the parent's top-left corner, so in the small parent the pivot lands at (-540 +
  // 10, 960 - 20) = (-530, 940).
  topLeft.anchoredPosition = {10, -20};
  topLeft.sizeDelta = {200, 50};
  RectAnchoring bottomRow;  // stretched across, pinned to the bottom, pivot at its bottom centre
  bottomRow.anchorMin = {0, 0};
  bottomRow.anchorMax = {1, 0};
  bottomRow.pivot = {0.5f, 0};
  bottomRow.sizeDelta = {0, 150};

  const RectCase cases[] = {
      {"centred", centred, small, Rect(-50, -50, 100, 100), {0, 0}},
      {"centred wide", centred, wide, Rect(-50, -50, 100, 100), {0, 0}},
      {"stretched", stretched, small, Rect(-520, -910, 1040, 1820), {0, 0}},
      {"stretched wide", stretched, wide, Rect(-700, -910, 1400, 1820), {0, 0}},
      {"top left", topLeft, small, Rect(0, -50, 200, 50), {-530, 940}},
      {"top left wide", topLeft, wide, Rect(0, -50, 200, 50), {-710, 940}},
      {"bottom row", bottomRow, small, Rect(-540, 0, 1080, 150), {0, -960}},
      {"bottom row wide", bottomRow, wide, Rect(-720, 0, 1440, 150), {0, -960}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnchoredRect(c.a, c.parent), c.rect);
    EXPECT_EQ(AnchoredPivotPosition(c.a, c.parent), c.pivotPosition);
    // The inverse must give back the anchored position that led to this pivot position.
    EXPECT_EQ(AnchoredPositionFor(c.a, c.parent, c.pivotPosition), c.a.anchoredPosition);
  }
}

TEST(RectMath, OffsetsMoveOneCornerOnly) {
  RectAnchoring a;
  a.anchorMin = {0, 0};
  a.anchorMax = {1, 1};
  a.sizeDelta = {0, 0};
  SetOffsetMin(a, {10, 20});
  SetOffsetMax(a, {-30, -40});
  EXPECT_EQ(OffsetMin(a), Vector2(10, 20));
  EXPECT_EQ(OffsetMax(a), Vector2(-30, -40));
  // With the anchors on the parent's corners the offsets come straight off its size: 200 - 10 - 30
  // = 160 and 100 - 20 - 40 = 40.
  EXPECT_EQ(AnchoredRect(a, Rect(0, 0, 200, 100)).size(), Vector2(160, 40));
  // The pivot sits at the centre of what is left.
  EXPECT_EQ(AnchoredPivotPosition(a, Rect(0, 0, 200, 100)), Vector2(90, 40));
}

TEST(RectMath, InsetFromEachParentEdge) {
  const Rect parent(-100, -50, 200, 100);
  struct EdgeCase {
    RectEdge edge;
    float expectedMin;  // of the child's rect along the edge's axis, in parent space
  };
  for (auto c : {EdgeCase{RectEdge::Left, -90}, EdgeCase{RectEdge::Right, 60}, EdgeCase{RectEdge::Bottom, -40},
                 EdgeCase{RectEdge::Top, 10}}) {
    RectAnchoring a;
    // Off centre and different on each axis, so a pivot that is left out or taken from the wrong
    // axis shows up in the result.
    a.pivot = {0.3f, 0.7f};
    SetInsetAndSizeFromParentEdge(a, c.edge, 10, 30);
    Rect r = AnchoredRect(a, parent);
    Vector2 p = AnchoredPivotPosition(a, parent);
    bool vertical = c.edge == RectEdge::Top || c.edge == RectEdge::Bottom;
    // For the right edge the minimum is 100 - 10 - 30 = 60.
    EXPECT_NEAR(vertical ? p.y + r.y : p.x + r.x, c.expectedMin, 1e-4) << static_cast<int>(c.edge);
    EXPECT_NEAR(vertical ? r.height : r.width, 30, 1e-4);
  }
}

TEST(RectMath, SizeWithCurrentAnchorsKeepsStretch) {
  RectAnchoring a;
  a.anchorMin = {0.25f, 0};
  a.anchorMax = {0.75f, 1};
  SetSizeWithCurrentAnchors(a, RectAxis::Horizontal, 300, Rect(0, 0, 400, 100));
  // The anchors already span half of 400, so only 300 - 200 = 100 is left for the size delta.
  EXPECT_FLOAT_EQ(a.sizeDelta.x, 100);
  EXPECT_FLOAT_EQ(AnchoredRect(a, Rect(0, 0, 400, 100)).width, 300);
}

}  // namespace
}  // namespace engine
