// Line selection of the Stack puzzle screen: pointer events to the held line, its hover sounds
// and the preview of its letters.
#include <string>

#include "engine/game_object.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/rect_transform.h"
#include "screens/stack/linked_area_view.h"
#include "screens/stack/stack_letter_select_view.h"
#include "screens/stack/stack_puzzle_dialog.h"

namespace {

// The count alone decides whether a line is held; it follows the size of selectedLetterViews.
bool Holding(const StackPuzzleDeskData::AnswerPosition& p) { return p.count > 0; }

}  // namespace

StackLetterSelectView* BaseStackPuzzleDialog::GetCurrentHitBlockView(const engine::PointerEventData& eventData) const {
  engine::GameObject* hit = eventData.currentRaycastObject();
  if (!hit) return nullptr;
  // The hit may be a face or a letter of the block: the view sits on the block's root.
  return hit->GetComponentInParent<StackLetterSelectView>();
}

// Converts into the letters root's own units, the ones the grid is expressed in, so the desk's
// scale needs no handling in the cell arithmetic.
engine::Vector2 BaseStackPuzzleDialog::GetCurrentHitPosition(const engine::PointerEventData& eventData) const {
  BaseStackPuzzleView* v = PuzzleView();
  if (!v || !v->lettersRootTrans) return {};
  const engine::Vector3 world = engine::ScreenToWorldPoint(eventData.position);
  const engine::Vector3 local = v->lettersRootTrans->InverseTransformPoint(world);
  return {local.x, local.y};
}

StackPuzzleLayout::LineEnd BaseStackPuzzleDialog::GetClosestBlockInLine(engine::Vector2 local) const {
  const StackPuzzleData* data = PuzzleData();
  const auto& p = selectedAnswerPosition;
  if (!data) return {p.x, p.y, p.dir};
  const StackPuzzleDeskData& desk = data->GetDeskData();
  // The lambda borrows the desk by reference, which is enough because it is called only while
  // ClosestBlockInLine runs.
  return StackPuzzleLayout::ClosestBlockInLine(grid, local, p.x, p.y, p.dir, desk.Cols(), desk.Rows(),
                                               [&desk](int x, int y) { return desk.HasLetterBlock(x, y); });
}

// Starts a line of one block. If a line is already held, a press on a block other than its start
// changes nothing, because an undetermined direction has length 0.
void BaseStackPuzzleDialog::OnPointerDown(engine::PointerEventData& eventData) {
  if (!IsOperable() || IsBoosterFlying() || !PuzzleData()) return;
  StackLetterSelectView* view = GetCurrentHitBlockView(eventData);
  if (!view) return;
  auto pos = PuzzleData()->GetDeskData().FindLetterBlockPosition(view->GetModel().get());
  if (!pos) return;
  UpdateSelectAnswerPosition(pos->x, pos->y, AnswerDir::NotDetermined);
}

void BaseStackPuzzleDialog::OnDrag(engine::PointerEventData& eventData) {
  if (!IsOperable() || IsBoosterFlying() || !PuzzleData()) return;
  // Once a line is held, the pointer's position drives it rather than the object under it, so the
  // line keeps following when the pointer strays off its row or column.
  if (Holding(selectedAnswerPosition)) {
    const StackPuzzleLayout::LineEnd end = GetClosestBlockInLine(GetCurrentHitPosition(eventData));
    UpdateSelectAnswerPosition(end.x, end.y, end.dir);
    return;
  }
  // A drag that starts off the blocks starts the line on the first block it reaches.
  StackLetterSelectView* view = GetCurrentHitBlockView(eventData);
  if (!view) return;
  auto pos = PuzzleData()->GetDeskData().FindLetterBlockPosition(view->GetModel().get());
  if (!pos) return;
  UpdateSelectAnswerPosition(pos->x, pos->y, AnswerDir::NotDetermined);
}

void BaseStackPuzzleDialog::OnPointerUp(engine::PointerEventData&) {
  if (!IsOperable() || IsBoosterFlying() || !Holding(selectedAnswerPosition)) return;
  // A single block is no answer: it is released without being checked.
  if (selectedAnswerPosition.count == 1) {
    ResetSelectedState(true);
    return;
  }
  CheckResult(selectedAnswerPosition);
}

bool BaseStackPuzzleDialog::IsFirstSelectedBlock(int x, int y) const {
  return selectedAnswerPosition.x == x && selectedAnswerPosition.y == y;
}

// The sound's number is the selection size less one, so the first block plays 0 and the fourth
// plays 3. Callers make sure at least one block is selected.
void BaseStackPuzzleDialog::PlayHover() {
  PlaySound("e_crush_word_hover_" + std::to_string(static_cast<int>(selectedLetterViews.size()) - 1));
}

// Appends nothing when the cell has no view. Callers notice this by the unchanged size of
// selectedLetterViews.
void BaseStackPuzzleDialog::SelectBlockAt(int x, int y) {
  const StackPuzzleData* data = PuzzleData();
  StackLetterSelectView* view = data ? GetLetterBlockView(data->GetDeskData().PeekLetterBlock(x, y)) : nullptr;
  if (!view) return;
  view->BeSelected();
  selectedLetterViews.push_back(view);
}

// Moves the held line to a new end. The views are kept in order from the start outwards, so index
// k is the block k steps from the start; growing appends and shrinking cuts the tail. The cases
// below are tested in order: no line yet, back on the start, a new direction, then longer or
// shorter in the same direction.
void BaseStackPuzzleDialog::UpdateSelectAnswerPosition(int x, int y, AnswerDir dir) {
  AnswerPosition& held = selectedAnswerPosition;
  if (!Holding(held)) {
    SelectBlockAt(x, y);
    if (selectedLetterViews.empty()) return;
    held = {AnswerDir::NotDetermined, x, y, 1};
    PlayHover();
    UpdateLinkedAreaText();
    return;
  }
  if (IsFirstSelectedBlock(x, y)) {
    // The line is already just its start, so a pointer resting there does not repeat the sound.
    if (held.dir == AnswerDir::NotDetermined) return;
    held.dir = AnswerDir::NotDetermined;
    ClearSelectedBlockTill(1);
    UpdateLinkedAreaText();
    PlayHover();
    return;
  }
  const int n = StackPuzzleLayout::LineLength(dir, held.x, held.y, x, y);
  int dx = 0, dy = 0;
  StackPuzzleLayout::DirStep(dir, dx, dy);
  // Turns away an undetermined direction and an end that lies behind the start for this direction.
  if (n <= 0) return;

  if (dir != held.dir) {
    // Only the start block survives a turn. From (2, 3), a line to the right that swings to (0, 3)
    // gets n = 3 and adds (1, 3) and (0, 3), with one sound for the whole change.
    ClearSelectedBlockTill(1);
    for (int k = 1; k < n; ++k) SelectBlockAt(held.x + k * dx, held.y + k * dy);
    held.dir = dir;
    held.count = static_cast<int>(selectedLetterViews.size());
    PlayHover();
    UpdateLinkedAreaText();
    return;
  }
  if (n > held.count) {
    // Growing from 2 to 4 adds steps 2 and 3 and sounds each in turn, so a fast drag still plays
    // the full run.
    for (int k = held.count; k < n; ++k) {
      const std::size_t before = selectedLetterViews.size();
      SelectBlockAt(held.x + k * dx, held.y + k * dy);
      // Stopping at the first cell that adds nothing keeps the index equal to the distance from
      // the start.
      if (selectedLetterViews.size() == before) break;
      PlayHover();
    }
    // Takes the number of blocks really added, which is below n after an early stop.
    held.count = static_cast<int>(selectedLetterViews.size());
    UpdateLinkedAreaText();
  } else if (n < held.count) {
    ClearSelectedBlockTill(n);
    UpdateLinkedAreaText();
    PlayHover();
  }
}

// Keeps the first index blocks and releases the rest, then brings the count into line. The start
// cell and direction are left to the caller.
void BaseStackPuzzleDialog::ClearSelectedBlockTill(int index) {
  if (index < 0) index = 0;
  for (std::size_t i = index; i < selectedLetterViews.size(); ++i) {
    if (StackLetterSelectView* view = selectedLetterViews[i].Get()) view->BeReleased();
  }
  // Resizes only downwards; a larger index would otherwise pad the list with empty references.
  if (static_cast<std::size_t>(index) < selectedLetterViews.size()) selectedLetterViews.resize(index);
  selectedAnswerPosition.count = static_cast<int>(selectedLetterViews.size());
}

// With false, the views are forgotten without being released, so their selected look stays for the
// caller to deal with.
void BaseStackPuzzleDialog::ResetSelectedState(bool resumeReleaseState) {
  if (resumeReleaseState) {
    for (auto& ref : selectedLetterViews) {
      if (StackLetterSelectView* view = ref.Get()) view->BeReleased();
    }
  }
  selectedLetterViews.clear();
  // The start of -1, -1 matches no desk cell, and the count of 0 is what marks the line as not
  // held.
  selectedAnswerPosition = {AnswerDir::NotDetermined, -1, -1, 0};
  BaseStackPuzzleView* v = PuzzleView();
  if (v && v->linkedAreaView) v->linkedAreaView->Hide();
}

void BaseStackPuzzleDialog::InitLinkedArea() {
  BaseStackPuzzleView* v = PuzzleView();
  if (v && v->linkedAreaView) v->linkedAreaView->Init(themeColor);
  UpdateLinkedAreaText();
}

void BaseStackPuzzleDialog::UpdateLinkedAreaText() {
  linkedChars.resize(selectedLetterViews.size());
  for (std::size_t i = 0; i < selectedLetterViews.size(); ++i) {
    StackLetterSelectView* view = selectedLetterViews[i].Get();
    // A view that is gone or has no model becomes a space, so the other letters keep their places.
    linkedChars[i] = view && view->GetModel() ? view->GetModel()->Char : u' ';
  }
  BaseStackPuzzleView* v = PuzzleView();
  if (!v || !v->linkedAreaView) return;
  v->linkedAreaView->SetChars(linkedChars);
  // An empty preview is not shown here; hiding it is left to ResetSelectedState.
  if (!linkedChars.empty()) v->linkedAreaView->Show();
}
