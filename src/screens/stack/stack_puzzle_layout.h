#pragma once

#include <functional>
#include <vector>

#include "data/stack_puzzle_desk_data.h"
#include "engine/math.h"

// The Stack puzzle screen's geometry as free functions: where the answer rows go and at which scale,
// where the desk's blocks stand, and which block a drag ends at. Units are those of the answer
// area's root and of the desk's root (the 1080 x 1920 reference canvas before their scales).
namespace StackPuzzleLayout {

// ---- Answer rows ----------------------------------------------------------------------------
constexpr float ANSWER_CELL = 44.0f;
constexpr float ANSWER_CELL_GAP = 2.0f;
constexpr float ANSWER_GAP = 44.0f;
constexpr float ANSWER_ROW_GAP = 15.0f;
constexpr float ANSWER_AREA_WIDTH = 700.0f;
constexpr float ANSWER_AREA_HEIGHT = 180.0f;
constexpr float ANSWER_WIDTH_STEP = 50.0f;

// The size of an answer row of n letters: 44-unit cells 2 units apart.
engine::Vector2 AnswerSize(int letters);

struct AnswerLayout {
  float scale = 1.0f;
  // One centre per answer, in the order given (which is row order).
  std::vector<engine::Vector2> centres;
  // How many answers each row holds, top row first.
  std::vector<int> rowSizes;
  int rows = 0;
};

// The box the answer rows are fitted into and their spacing: borders on each side and at top and
// bottom, gaps between answers in a row and between rows, the box's size and the scale tried first.
struct RowBox {
  float hBorder = 0;
  float vBorder = 0;
  float hSpace = ANSWER_GAP;
  float vSpace = ANSWER_ROW_GAP;
  float preferredWidth = ANSWER_AREA_WIDTH;
  float preferredHeight = ANSWER_AREA_HEIGHT;
  float scale = 1.0f;
};

// Packs items into rows, in order, left to right, each row centred on x = 0 and the rows centred on
// y = 0 (moved down by vBorder), and shrinks them until the rows above the last fit the box's
// height: retry k packs into a width of preferredWidth / scale + 50k at the scale that makes that
// width preferredWidth. The first try is already wide enough for the widest item, and an item that
// finds its row full starts a row of its own, so every item is placed and the search ends.
AnswerLayout LayOutRows(const std::vector<engine::Vector2>& sizes, const RowBox& box);

// The puzzle screen's answer rows: LayOutRows in the 700 x 180 box, 44 apart in a row, rows 15 apart.
AnswerLayout LayOutAnswers(const std::vector<engine::Vector2>& sizes);

// ---- Desk -----------------------------------------------------------------------------------
constexpr float BLOCK_PITCH = 178.0f;
constexpr float BLOCK_SIZE = 176.0f;
constexpr float DESK_INIT_Y = 88.0f;
constexpr float DESK_SIDE_MARGIN = 40.0f;
// The screen's column from the top, in canvas units from its centre: the top bar (190 tall), the title
// line beside the level pill (whose bottom is at 655), the answer frame, the word preview, the desk. The
// fit test leaves the last row out, so the rows stand at most the box's height and a row more; with the
// frame's margins that is the tallest frame, and the desk's room is what the frame and the preview
// leave under it, whatever the level.
constexpr float ANSWER_FRAME_MARGIN_X = 26.0f;
constexpr float ANSWER_FRAME_MARGIN_Y = 18.0f;
constexpr float TALLEST_ANSWER_FRAME = ANSWER_AREA_HEIGHT + ANSWER_CELL + 2 * ANSWER_FRAME_MARGIN_Y;
constexpr float ANSWER_FRAME_TOP_Y = 650.0f;
constexpr float ANSWER_AREA_Y = ANSWER_FRAME_TOP_Y - TALLEST_ANSWER_FRAME / 2;
constexpr float PREVIEW_HEIGHT = 130.0f;
constexpr float PREVIEW_Y = ANSWER_FRAME_TOP_Y - TALLEST_ANSWER_FRAME - PREVIEW_HEIGHT / 2;
constexpr float DESK_ABOVE = 960.0f - (PREVIEW_Y - PREVIEW_HEIGHT / 2);
// The hint buttons and their prices stand under the desk's floor: the desk's height leaves them out
// too, or the tallest desk climbs into the answers, the word preview and the side buttons.
constexpr float DESK_UNDER_FLOOR = 170.0f;
// The desk never shrinks below this scale, however short the canvas: a block stays a block.
constexpr float MIN_BLOCK_SCALE = 0.05f;

struct DeskGrid {
  float initX = 0;
  float initY = DESK_INIT_Y;
  float deltaX = BLOCK_PITCH;
  float deltaY = BLOCK_PITCH;
  float layoutWidth = 0;
  float layoutHeight = 0;

  // The centre of the block at column x, row y, in the desk root's units.
  engine::Vector2 BlockPosition(int x, int y) const { return {initX + deltaX * x, initY + deltaY * y}; }
};

// The grid of a desk planned for maxCols columns and ceil(1.2 maxCols) rows, centred on x = 0 with
// row 0's bottom edge on y = 0.
DeskGrid MakeDeskGrid(int maxCols);
// The desk's scale on a canvas of that size, clamped to MIN_BLOCK_SCALE.
float BlockScale(const DeskGrid& grid, engine::Vector2 canvasSize);

// ---- Line selection -------------------------------------------------------------------------
using AnswerDir = StackPuzzleDeskData::AnswerDir;

struct LineEnd {
  int x = 0;
  int y = 0;
  AnswerDir dir = AnswerDir::NotDetermined;
  bool operator==(const LineEnd&) const = default;
};

// Where a line started at (sx, sy) with direction dir should end for the pointer at `local` (desk
// root units): along the axis of the line (chosen by the first clear move away from the start when
// dir is NotDetermined), up to the pointer's cell, stopping at the last block before a gap.
// hasBlock tells whether the desk has a block at (x, y); cols and rows bound the walk.
LineEnd ClosestBlockInLine(const DeskGrid& grid, engine::Vector2 local, int sx, int sy, AnswerDir dir, int cols,
                           int rows, const std::function<bool(int x, int y)>& hasBlock);

// The step (dx, dy) of a direction; (0, 0) for NotDetermined.
void DirStep(AnswerDir dir, int& dx, int& dy);
// The length of the line from (sx, sy) to (x, y) in that direction; 0 for NotDetermined.
int LineLength(AnswerDir dir, int sx, int sy, int x, int y);

}  // namespace StackPuzzleLayout
