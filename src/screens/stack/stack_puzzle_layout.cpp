#include "screens/stack/stack_puzzle_layout.h"

#include <algorithm>
#include <cmath>

namespace StackPuzzleLayout {

namespace {

struct PackedRow {
  std::vector<int> answers;
  float width = 0;
  float height = 0;
};

std::vector<PackedRow> Pack(const std::vector<engine::Vector2>& sizes, float availableWidth) {
  std::vector<PackedRow> rows;
  PackedRow row;
  for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
    const engine::Vector2 size = sizes[i];
    const float gap = row.answers.empty() ? 0.0f : ANSWER_GAP;
    // An answer wider than an empty row still takes that row alone: nothing waits for a row it
    // can never fit.
    if (!row.answers.empty() && row.width + gap + size.x > availableWidth) {
      rows.push_back(row);
      row = PackedRow{};
    }
    row.width += (row.answers.empty() ? 0.0f : ANSWER_GAP) + size.x;
    row.height = std::max(row.height, size.y);
    row.answers.push_back(i);
  }
  if (!row.answers.empty()) rows.push_back(row);
  return rows;
}

}  // namespace

engine::Vector2 AnswerSize(int letters) {
  const int n = std::max(letters, 0);
  return {ANSWER_CELL * n + ANSWER_CELL_GAP * std::max(n - 1, 0), ANSWER_CELL};
}

AnswerLayout LayOutAnswers(const std::vector<engine::Vector2>& sizes) {
  AnswerLayout out;
  if (sizes.empty()) return out;

  float widest = 0;
  for (const auto& s : sizes) widest = std::max(widest, s.x);
  // The first width that takes the widest answer, then one step of 50 at a time.
  int k = widest > ANSWER_AREA_WIDTH ? static_cast<int>(std::ceil((widest - ANSWER_AREA_WIDTH) / ANSWER_WIDTH_STEP)) : 0;

  std::vector<PackedRow> rows;
  for (;; ++k) {
    const float available = ANSWER_AREA_WIDTH + ANSWER_WIDTH_STEP * static_cast<float>(k);
    const float scale = ANSWER_AREA_WIDTH / available;
    rows = Pack(sizes, available);
    float above = 0;
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) above += rows[r].height + ANSWER_ROW_GAP;
    // One row per answer at most, so a width past the sum of all answers packs them into one row
    // and passes: the search ends.
    if (above <= ANSWER_AREA_HEIGHT / scale) {
      out.scale = scale;
      break;
    }
  }

  out.rows = static_cast<int>(rows.size());
  out.centres.resize(sizes.size());
  float y = 0;
  for (const PackedRow& row : rows) {
    float left = 0;
    for (int index : row.answers) {
      const engine::Vector2 size = sizes[index];
      out.centres[index] = {left + size.x / 2 - row.width / 2, -(y + row.height / 2)};
      left += size.x + ANSWER_GAP;
    }
    y += ANSWER_ROW_GAP + sizes[row.answers.front()].y;
  }
  for (auto& c : out.centres) c.y += y / 2;
  return out;
}

DeskGrid MakeDeskGrid(int maxCols) {
  DeskGrid grid;
  grid.initX = static_cast<float>(1 - maxCols) * BLOCK_PITCH * 0.5f;
  grid.layoutWidth = static_cast<float>(maxCols - 1) * BLOCK_PITCH + BLOCK_SIZE;
  grid.layoutHeight = static_cast<float>(StackPuzzleDeskData::LimitRow(maxCols) - 1) * BLOCK_PITCH + BLOCK_SIZE;
  return grid;
}

float BlockScale(const DeskGrid& grid, engine::Vector2 canvasSize) {
  if (grid.layoutWidth <= 0 || grid.layoutHeight <= 0) return 1.0f;
  const float scale = std::min((canvasSize.x - DESK_SIDE_MARGIN) / grid.layoutWidth,
                               (canvasSize.y - DESK_TOP_BAR_AND_ANSWERS) / grid.layoutHeight);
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
  const int a = static_cast<int>(std::floor((local.x - grid.initX) / grid.deltaX + 0.5f));
  const int b = static_cast<int>(std::floor((local.y - grid.initY) / grid.deltaY + 0.5f));
  LineEnd end{sx, sy, dir};

  const bool neighbourTowardPointer = (a > sx && hasBlock(sx + 1, sy)) || (a < sx && hasBlock(sx - 1, sy));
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
