#include "screens/stack/stack_puzzle_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace StackPuzzleLayout;
using engine::Vector2;

std::vector<Vector2> Answers(const std::vector<int>& letters) {
  std::vector<Vector2> sizes;
  for (int n : letters) sizes.push_back(AnswerSize(n));
  return sizes;
}

TEST(StackPuzzleLayout, OneShortAnswerIsOneRowCentredAtScaleOne) {
  AnswerLayout layout = LayOutAnswers(Answers({3}));
  EXPECT_FLOAT_EQ(layout.scale, 1.0f);
  ASSERT_EQ(layout.centres.size(), 1u);
  EXPECT_FLOAT_EQ(layout.centres[0].x, 0.0f);
  EXPECT_FLOAT_EQ(layout.centres[0].y, 7.5f);
}

TEST(StackPuzzleLayout, RowsPackLeftToRightAndCentre) {
  // 6 letters = 274 wide: two fit a row of 700 with the 44 gap (592), a third does not.
  AnswerLayout layout = LayOutAnswers(Answers({6, 6, 6}));
  EXPECT_FLOAT_EQ(layout.scale, 1.0f);
  EXPECT_EQ(layout.rows, 2);
  EXPECT_FLOAT_EQ(layout.centres[0].x, -159.0f);
  EXPECT_FLOAT_EQ(layout.centres[1].x, 159.0f);
  EXPECT_FLOAT_EQ(layout.centres[2].x, 0.0f);
  // Rows 59 apart, moved up by half of 2 x 59.
  EXPECT_FLOAT_EQ(layout.centres[0].y, 37.0f);
  EXPECT_FLOAT_EQ(layout.centres[1].y, 37.0f);
  EXPECT_FLOAT_EQ(layout.centres[2].y, -22.0f);
}

TEST(StackPuzzleLayout, TooManyRowsShrinkInStepsOfFifty) {
  struct Case {
    std::vector<int> letters;
    float scale;
    int rows;
  };
  const Case cases[] = {
      // Four rows of one 15-letter answer pass at scale 1 (3 x 59 = 177 <= 180).
      {{15, 15, 15, 15}, 1.0f, 4},
      // Five rows fail (4 x 59 = 236 > 180) and stay five rows until the width passes 1420; the first
      // width whose height (180 x width / 700) takes them is 950.
      {{15, 15, 15, 15, 15}, 700.0f / 950.0f, 5},
  };
  for (const Case& c : cases) {
    AnswerLayout layout = LayOutAnswers(Answers(c.letters));
    EXPECT_FLOAT_EQ(layout.scale, c.scale) << c.letters.size();
    EXPECT_EQ(layout.rows, c.rows) << c.letters.size();
  }
}

TEST(StackPuzzleLayout, AnswerWiderThanTheAreaIsPlacedAloneAtASmallerScale) {
  // 20 letters are 918 wide: the first width that takes it is 950.
  AnswerLayout layout = LayOutAnswers(Answers({20, 3}));
  EXPECT_FLOAT_EQ(layout.scale, 700.0f / 950.0f);
  ASSERT_EQ(layout.centres.size(), 2u);
  EXPECT_EQ(layout.rows, 2);
  EXPECT_FLOAT_EQ(layout.centres[0].x, 0.0f);
  // Scaled, every row stays inside the 700-unit area.
  EXPECT_LE(AnswerSize(20).x * layout.scale, ANSWER_AREA_WIDTH);
}

TEST(StackPuzzleLayout, RowBoxBordersNarrowTheRowsAndLowerThem) {
  // Two items of 328 and the 44 gap fill 700 exactly: one row without side borders, two with them.
  const std::vector<Vector2> pair = {{328, 44}, {328, 44}};
  EXPECT_EQ(LayOutRows(pair, RowBox{}).rows, 1);
  RowBox bordered;
  bordered.hBorder = 1;
  EXPECT_EQ(LayOutRows(pair, bordered).rows, 2);

  // A top border moves every row down by itself; a start scale below 1 widens the first try.
  RowBox lowered;
  lowered.vBorder = 20;
  EXPECT_FLOAT_EQ(LayOutRows(Answers({3}), lowered).centres[0].y, 7.5f - 20.0f);
  RowBox small;
  small.scale = 0.5f;
  const AnswerLayout wide = LayOutRows(Answers({6, 6, 6}), small);
  EXPECT_EQ(wide.rows, 1);
  EXPECT_FLOAT_EQ(wide.scale, 0.5f);
  EXPECT_EQ(wide.rowSizes, std::vector<int>{3});
}

TEST(StackPuzzleLayout, DeskGridCentresTheColumns) {
  DeskGrid grid = MakeDeskGrid(5);
  EXPECT_FLOAT_EQ(grid.initX, -356.0f);
  EXPECT_FLOAT_EQ(grid.initY, 88.0f);
  EXPECT_FLOAT_EQ(grid.BlockPosition(2, 0).x, 0.0f);
  EXPECT_FLOAT_EQ(grid.BlockPosition(4, 3).x, 356.0f);
  EXPECT_FLOAT_EQ(grid.BlockPosition(4, 3).y, 88.0f + 3 * 178.0f);
  EXPECT_FLOAT_EQ(grid.layoutWidth, 4 * 178.0f + 176.0f);
  EXPECT_FLOAT_EQ(grid.layoutHeight, 5 * 178.0f + 176.0f);  // ceil(6.0) = 6 rows
}

TEST(StackPuzzleLayout, BlockScaleFollowsTheTighterSideAndNeverReachesZero) {
  DeskGrid grid = MakeDeskGrid(5);
  EXPECT_FLOAT_EQ(BlockScale(grid, {1080, 1920}), std::min(1040.0f / grid.layoutWidth, 1050.0f / grid.layoutHeight));
  for (float h : {554.0f, 400.0f, 0.0f}) {
    EXPECT_GE(BlockScale(grid, {1080, h}), MIN_BLOCK_SCALE) << h;
  }
}

// A desk given as columns of letters from the floor up.
struct Desk {
  std::vector<std::string> cols;
  int Rows() const {
    int r = 0;
    for (const auto& c : cols) r = std::max(r, static_cast<int>(c.size()));
    return r;
  }
  bool Has(int x, int y) const {
    return x >= 0 && x < static_cast<int>(cols.size()) && y >= 0 && y < static_cast<int>(cols[x].size());
  }
};

TEST(StackPuzzleLayout, ClosestBlockInLineFollowsTheAxisAndStopsAtGaps) {
  // Column 2 is one block high: row 1 has a gap there.
  const Desk desk{{"ABC", "DEF", "G", "HIJ"}};
  const DeskGrid grid = MakeDeskGrid(4);
  auto cell = [&](float x, float y) { return grid.BlockPosition(0, 0) + Vector2{x * 178.0f, y * 178.0f}; };
  auto has = [&](int x, int y) { return desk.Has(x, y); };
  struct Case {
    const char* what;
    int sx, sy;
    AnswerDir dir;
    Vector2 pointer;
    LineEnd want;
  };
  const Case cases[] = {
      {"right along row 0", 0, 0, AnswerDir::NotDetermined, cell(3, 0), {3, 0, AnswerDir::LeftToRight}},
      {"up column 0", 0, 0, AnswerDir::NotDetermined, cell(0, 2), {0, 2, AnswerDir::BottomToTop}},
      {"larger offset wins: mostly right",
       0,
       0,
       AnswerDir::NotDetermined,
       cell(2, 0.8f),
       {2, 0, AnswerDir::LeftToRight}},
      {"larger offset wins: mostly up", 0, 0, AnswerDir::NotDetermined, cell(0.8f, 2), {0, 2, AnswerDir::BottomToTop}},
      {"no block to the left: vertical though x is larger",
       0,
       1,
       AnswerDir::NotDetermined,
       cell(-2, 1.3f),
       {0, 1, AnswerDir::NotDetermined}},
      {"a horizontal line stays horizontal",
       0,
       0,
       AnswerDir::LeftToRight,
       cell(1, 2.4f),
       {1, 0, AnswerDir::LeftToRight}},
      {"back over the start", 0, 0, AnswerDir::LeftToRight, cell(0, 2.4f), {0, 0, AnswerDir::LeftToRight}},
      {"stops before the gap in row 1", 0, 1, AnswerDir::NotDetermined, cell(3, 1), {1, 1, AnswerDir::LeftToRight}},
      {"reverses past the start", 1, 0, AnswerDir::LeftToRight, cell(0, 0), {0, 0, AnswerDir::RightToLeft}},
      {"down a column", 3, 2, AnswerDir::NotDetermined, cell(3, -1), {3, 0, AnswerDir::TopToBottom}},
      {"stops at the top of a column", 2, 0, AnswerDir::NotDetermined, cell(2, 3), {2, 0, AnswerDir::NotDetermined}},
      {"far off the desk", 0, 0, AnswerDir::NotDetermined, cell(40, 0), {3, 0, AnswerDir::LeftToRight}},
  };
  for (const Case& c : cases) {
    LineEnd got = ClosestBlockInLine(grid, c.pointer, c.sx, c.sy, c.dir, 4, desk.Rows(), has);
    EXPECT_EQ(got, c.want) << c.what << ": got (" << got.x << ", " << got.y << ", " << static_cast<int>(got.dir) << ")";
  }
}

}  // namespace
