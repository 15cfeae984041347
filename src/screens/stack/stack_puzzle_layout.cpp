/*
 * Computes the geometry of the answer rows, the desk grid and the drag line from its arguments,
 * with no state kept between calls. For the answers, a search tries ever wider rows at matching
 * smaller scales, packs the items greedily for each try and turns the first packing that fits into
 * centres. For the desk, the grid comes first: its extents give the scale, and its origin and
 * pitch turn a pointer position into a cell. Desk rows count upwards, while answer rows are laid
 * from the top down.
 */
#include "screens/stack/stack_puzzle_layout.h"

#include <algorithm>
#include <cmath>

namespace StackPuzzleLayout {

namespace {

// Items are indices into the size list. The width includes the gaps between items but not the
// borders, which the fit test adds itself.
struct PackedRow {
  std::vector<int> items;
  float width = 0;
  float height = 0;
};

std::vector<PackedRow> Pack(const std::vector<engine::Vector2>& sizes, const RowBox& box, float availableWidth) {
  std::vector<PackedRow> rows;
  PackedRow row;
  for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
    const engine::Vector2 size = sizes[i];
    const float gap = row.items.empty() ? 0.0f : box.hSpace;
    // An item wider than an empty row still takes that row alone: nothing waits for a row it can
    // never fit.
    if (!row.items.empty() && 2 * box.hBorder + row.width + gap + size.x > availableWidth) {
      rows.push_back(row);
      row = PackedRow{};
    }
    row.width += (row.items.empty() ? 0.0f : box.hSpace) + size.x;
    row.height = std::max(row.height, size.y);
    row.items.push_back(i);
  }
  if (!row.items.empty()) rows.push_back(row);
  return rows;
}

}  // namespace

// Five letters give 5 * 44 + 4 * 2 = 228 wide; zero or fewer give width 0 but still the full cell
// height.
engine::Vector2 AnswerSize(int letters) {
  const int n = std::max(letters, 0);
  return {ANSWER_CELL * n + ANSWER_CELL_GAP * std::max(n - 1, 0), ANSWER_CELL};
}

AnswerLayout LayOutRows(const std::vector<engine::Vector2>& sizes, const RowBox& box) {
  AnswerLayout out;
  out.scale = box.scale;
  if (sizes.empty()) return out;

  float widest = 0;
  for (const auto& s : sizes) widest = std::max(widest, s.x + 2 * box.hBorder);
  // Widths are compared in unscaled units. With a 700 box at scale 1 and a widest item of 800, k
  // starts at ceil(100 / 50) = 2, so the first try has 800 units at scale 700 / 800 = 0.875.
  const float firstWidth = box.preferredWidth / box.scale;
  // The first width that takes the widest item, then one step of 50 at a time.
  int k = widest > firstWidth ? static_cast<int>(std::ceil((widest - firstWidth) / ANSWER_WIDTH_STEP)) : 0;

  std::vector<PackedRow> rows;
  for (;; ++k) {
    const float available = firstWidth + ANSWER_WIDTH_STEP * static_cast<float>(k);
    const float scale = k == 0 ? box.scale : box.preferredWidth / available;
    rows = Pack(sizes, box, available);
    // With 44-high rows 15 apart in a 180 box at scale 1, four rows count 3 * 59 = 177 and pass,
    // while five count 236 and force a wider, smaller try.
    float above = 0;
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) above += rows[r].height + box.vSpace;
    // One row per item at most, so a width past the sum of all items packs them into one row and
    // passes: the search ends.
    if (2 * box.vBorder + above <= box.preferredHeight / scale) {
      out.scale = scale;
      break;
    }
  }

  out.rows = static_cast<int>(rows.size());
  out.centres.resize(sizes.size());
  float y = 0;
  for (const PackedRow& row : rows) {
    float left = 0;
    for (int index : row.items) {
      const engine::Vector2 size = sizes[index];
      // Items 44 and 90 wide with a gap of 44 make a row of 178: their centres fall at 22 - 89 =
      // -67 and 88 + 45 - 89 = 44, so the row spans -89 to 89.
      out.centres[index] = {left + size.x / 2 - row.width / 2, -(y + row.height / 2 + box.vBorder)};
      left += size.x + box.hSpace;
    }
    out.rowSizes.push_back(static_cast<int>(row.items.size()));
    y += box.vSpace + sizes[row.items.front()].y;
  }
  for (auto& c : out.centres) c.y += y / 2;
  return out;
}

AnswerLayout LayOutAnswers(const std::vector<engine::Vector2>& sizes) { return LayOutRows(sizes, RowBox{}); }

DeskGrid MakeDeskGrid(int maxCols) {
  DeskGrid grid;
  // Five columns start at -4 * 178 / 2 = -356 and end at 356, which puts the middle one on 0.
  grid.initX = static_cast<float>(1 - maxCols) * BLOCK_PITCH * 0.5f;
  grid.layoutWidth = static_cast<float>(maxCols - 1) * BLOCK_PITCH + BLOCK_SIZE;
  grid.layoutHeight = static_cast<float>(StackPuzzleDeskData::LimitRow(maxCols) - 1) * BLOCK_PITCH + BLOCK_SIZE;
  return grid;
}

float BlockScale(const DeskGrid& grid, engine::Vector2 canvasSize) {
  // A grid that was never filled in has zero extents, and these would be divisors below.
  if (grid.layoutWidth <= 0 || grid.layoutHeight <= 0) return 1.0f;
  const float scale = std::min((canvasSize.x - DESK_SIDE_MARGIN) / grid.layoutWidth,
                               (canvasSize.y - DESK_ABOVE - DESK_UNDER_FLOOR) / grid.layoutHeight);
  // A canvas smaller than the reserved margins makes the quotient zero or negative, which would
  // collapse or mirror the blocks.
  return std::max(scale, MIN_BLOCK_SCALE);
}

void DirStep(AnswerDir dir, int& dx, int& dy) {
  dx = dy = 0;
  switch (dir) {
    case AnswerDir::LeftToRight: dx = 1; break;
    case AnswerDir::RightToLeft: dx = -1; break;
    case AnswerDir::TopToBottom: dy = -1; break;
    case AnswerDir::BottomToTop: dy = 1; break;
    case AnswerDir::NotDetermined: break;
  }
}

// Counts both ends, so columns 2 to 5 left to right give 4. A cell on the wrong side of the start
// gives zero or less, which the caller has to reject.
int LineLength(AnswerDir dir, int sx, int sy, int x, int y) {
  switch (dir) {
    case AnswerDir::LeftToRight: return x - sx + 1;
    case AnswerDir::RightToLeft: return sx - x + 1;
    case AnswerDir::TopToBottom: return sy - y + 1;
    case AnswerDir::BottomToTop: return y - sy + 1;
    case AnswerDir::NotDetermined: return 0;
  }
  return 0;
}

LineEnd ClosestBlockInLine(const DeskGrid& grid, engine::Vector2 local, int sx, int sy, AnswerDir dir, int cols,
                           int rows, const std::function<bool(int x, int y)>& hasBlock) {
  // Rounds to the nearest cell centre; floor keeps this right for negative values, where a cast
  // alone would round towards zero. The result may lie outside the desk, since the walks below do
  // the bounding.
  const int a = static_cast<int>(std::floor((local.x - grid.initX) / grid.deltaX + 0.5f));
  const int b = static_cast<int>(std::floor((local.y - grid.initY) / grid.deltaY + 0.5f));
  LineEnd end{sx, sy, dir};

  // This asks hasBlock before any bounds test, so the callback has to accept a column just outside
  // the desk.
  const bool neighbourTowardPointer = (a > sx && hasBlock(sx + 1, sy)) || (a < sx && hasBlock(sx - 1, sy));
  // A line with a direction keeps its axis, though it may flip to the other side of the start. An
  // undecided one goes horizontal only when that offset is strictly larger and a block stands
  // there; otherwise it is treated as vertical.
  const bool horizontal =
      dir == AnswerDir::LeftToRight || dir == AnswerDir::RightToLeft ||
      (dir == AnswerDir::NotDetermined &&
       std::abs(local.x - (grid.deltaX * sx + grid.initX)) > std::abs(local.y - (grid.deltaY * sy + grid.initY)) &&
       neighbourTowardPointer);

  if (horizontal) {
    if (a == sx) return end;
    const int step = a > sx ? 1 : -1;
    int col = sx;
    while (col != a && col + step >= 0 && col + step < cols && hasBlock(col + step, sy)) col += step;
    end.x = col;
    // When the first step is blocked, the end stays on the start cell and the direction passed in
    // is kept.
    if (col != sx) end.dir = step > 0 ? AnswerDir::LeftToRight : AnswerDir::RightToLeft;
    return end;
  }
  if (b == sy) return end;
  const int step = b > sy ? 1 : -1;
  int row = sy;
  while (row != b && row + step >= 0 && row + step < rows && hasBlock(sx, row + step)) row += step;
  end.y = row;
  if (row != sy) end.dir = step > 0 ? AnswerDir::BottomToTop : AnswerDir::TopToBottom;
  return end;
}

}  // namespace StackPuzzleLayout
