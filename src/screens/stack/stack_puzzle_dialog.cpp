/*
 * Builds and runs the board of a Stack level: it registers the templates, creates the model, then
 * fills the answer area and the letter desk from the puzzle data. Two maps keyed by the block's
 * raw pointer lead from the data to its desk view and its answer cell. The grid and scales worked
 * out while building are used again by the entry fall and the background fit. The state field
 * gates input: Init becomes Play once initialising completes, WaitAnim holds input off while views
 * move, and Finish is set when the puzzle data is missing.
 */
#include "screens/stack/stack_puzzle_dialog.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/reusable_game_object_type.h"
#include "screens/stack/linked_area_view.h"
#include "screens/stack/puzzle_frame_templates.h"
#include "screens/stack/stack_answer_view.h"
#include "screens/stack/stack_hint_views.h"
#include "screens/stack/stack_letter_fly_view.h"
#include "screens/stack/stack_letter_select_view.h"
#include "screens/stack/stack_letter_target_view.h"

namespace {
constexpr const char* TAG = "StackPuzzle";
}  // namespace

// The cast gives null when there is no data or it is of another puzzle type, which is why the
// methods here test the result before using it.
StackPuzzleData* BaseStackPuzzleDialog::PuzzleData() const { return dynamic_cast<StackPuzzleData*>(puzzleData.get()); }

StackPuzzleModel* BaseStackPuzzleDialog::Model() const { return dynamic_cast<StackPuzzleModel*>(model.get()); }

bool BaseStackPuzzleDialog::IsOperable() const { return state == State::Play && BasePuzzleDialog::IsOperable(); }

void BaseStackPuzzleDialog::Init(int lv, engine::Color theme, int squareColor) {
  // The kinds have to be in the pool before a view is fetched from it, so this comes ahead of the
  // base Init.
  RegisterBoardTemplates();
  BasePuzzleDialog::Init(lv, theme, squareColor);
  PlaySound("e_crush_game_start");
}

void BaseStackPuzzleDialog::RegisterBoardTemplates() {
  BaseStackPuzzleView* v = PuzzleView();
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  if (!v || !pool) return;
  // The pool keeps the first registration of a kind: a later screen's changes nothing.
  const std::pair<ReusableGameObjectType, const engine::Template*> kinds[] = {
      {ReusableGameObjectType::StackLetterSelectView, v->stackLetterSelectPrefab},
      {ReusableGameObjectType::StackLetterTargetView, v->stackLetterTargetPrefab},
      {ReusableGameObjectType::StackAnswerView, v->stackAnswerPrefab},
      {ReusableGameObjectType::StackHint1View, v->stackHint1ViewPrefab},
      {ReusableGameObjectType::StackHint2View, v->stackHint2ViewPrefab},
      {ReusableGameObjectType::StackLetterFly, v->letterFlyPrefab},
  };
  for (const auto& [kind, prefab] : kinds) {
    // Everything is registered under sub-type 0, and InitLetterDesk must ask for its blocks with
    // that same number.
    if (prefab) pool->RegisterReusable(kind, 0, prefab);
  }
}

void BaseStackPuzzleDialog::InitModel() {
  // Without Stack data the model stays unset.
  if (!PuzzleData()) return;
  auto stackModel = std::make_unique<StackPuzzleModel>();
  stackModel->Init(puzzleData.get());
  model = std::move(stackModel);
}

void BaseStackPuzzleDialog::InitDesk(bool) {
  if (!PuzzleData()) return;
  InitLinkedArea();
  InitAnswerArea();
  InitLetterDesk();
}

// ---- answer area ----------------------------------------------------------------------------

void BaseStackPuzzleDialog::InitAnswerArea() {
  BaseStackPuzzleView* v = PuzzleView();
  StackPuzzleData* data = PuzzleData();
  if (!v || !data || !v->targetAreaRoot) return;
  blockToTargetLetterViewMap.clear();
  // The loop variable has to be a reference: the row keeps its address, and a copy would be gone
  // after this pass.
  for (const auto& answer : data->GetDeskData().GetAnswersData()) {
    StackAnswerView* row = StackAnswerView::Create(v->targetAreaRoot.Get(), {0, 0, 0});
    if (!row) {
      engine::Log::Error(TAG, "no answer row template: the answer area stays empty");
      return;
    }
    row->Init(&answer, themeColor, squareColorIndex);
    answerViews.push_back(row);
    // The rows' maps are merged into one, so a block finds its cell without anyone knowing which
    // row it is in.
    for (const auto& [block, cell] : row->GetBlockToLetterTargetViewMap()) blockToTargetLetterViewMap[block] = cell;
  }
  LayOutAnswerArea();
  RefreshAnswerViewsOutline();
}

void BaseStackPuzzleDialog::LayOutAnswerArea() {
  BaseStackPuzzleView* v = PuzzleView();
  std::vector<engine::Vector2> sizes;
  // A row that is gone still adds a zero size, which keeps the indexes of sizes, centres and
  // answerViews in step.
  for (const auto& row : answerViews) sizes.push_back(row ? row->GetSize() : engine::Vector2{});
  StackPuzzleLayout::AnswerLayout layout = StackPuzzleLayout::LayOutAnswers(sizes);
  for (std::size_t i = 0; i < answerViews.size(); ++i) {
    if (StackAnswerView* row = answerViews[i].Get()) {
      row->gameObject()->transformAs<engine::RectTransform>()->SetAnchoredPosition(layout.centres[i]);
    }
  }
  // The scale must be stored before the background is fitted, because FitAnswerBackground
  // multiplies by it.
  targetScale = layout.scale;
  if (v && v->targetAreaRoot) v->targetAreaRoot->SetLocalScale({targetScale, targetScale, 1});
  FitAnswerBackground(layout.centres, sizes);
}

void BaseStackPuzzleDialog::FitAnswerBackground(const std::vector<engine::Vector2>& centres,
                                                const std::vector<engine::Vector2>& sizes) {
  BaseStackPuzzleView* v = PuzzleView();
  engine::RectTransform* bg = v ? v->answerBgTrans.Get() : nullptr;
  engine::RectTransform* area = v ? v->targetAreaRoot.Get() : nullptr;
  if (!bg || !area) return;
  const std::size_t n = std::min(centres.size(), sizes.size());
  bg->gameObject()->SetActive(n > 0);
  if (n == 0) return;
  // The box around all rows is kept in the unscaled units of the answer area. It starts from the
  // first row rather than from zero, so the origin is not drawn into it.
  engine::Vector2 lo = centres[0] - sizes[0] * 0.5f;
  engine::Vector2 hi = centres[0] + sizes[0] * 0.5f;
  for (std::size_t i = 1; i < n; ++i) {
    lo = {std::min(lo.x, centres[i].x - sizes[i].x * 0.5f), std::min(lo.y, centres[i].y - sizes[i].y * 0.5f)};
    hi = {std::max(hi.x, centres[i].x + sizes[i].x * 0.5f), std::max(hi.y, centres[i].y + sizes[i].y * 0.5f)};
  }
  // A margin of a little under half a cell keeps the frame's rounded corners clear of the cells.
  constexpr float MARGIN_X = StackPuzzleLayout::ANSWER_FRAME_MARGIN_X;
  constexpr float MARGIN_Y = StackPuzzleLayout::ANSWER_FRAME_MARGIN_Y;
  // The box is scaled by hand to match the area, and the margins are added after that, so they
  // stay the same at every scale. A single 228 by 44 row centred at (0, -22) with scale 0.5 puts
  // the frame 11 below the area's position, 114 by 22 plus the margins.
  bg->SetAnchoredPosition(area->anchoredPosition() + (lo + hi) * (0.5f * targetScale));
  bg->SetSizeDelta({(hi.x - lo.x) * targetScale + 2 * MARGIN_X, (hi.y - lo.y) * targetScale + 2 * MARGIN_Y});
}

void BaseStackPuzzleDialog::RefreshAnswerViewsOutline() {
  StackPuzzleData* data = PuzzleData();
  if (!data) return;
  const StackPuzzleDeskData& desk = data->GetDeskData();
  for (const auto& ref : answerViews) {
    StackAnswerView* row = ref.Get();
    if (!row || !row->GetAnswerData()) continue;
    const auto* answer = row->GetAnswerData();
    // All three conditions must hold, and the other branch takes down an outline that no longer
    // applies, so this can be called again after any change to the desk.
    if (!answer->IsSpelled() && answer->IsSolved() && desk.CanSpellAnswer(answer->Answer())) {
      row->ShowOutline();
    } else {
      row->HideOutline();
    }
  }
}

// ---- desk -----------------------------------------------------------------------------------

engine::Vector3 BaseStackPuzzleDialog::CalcBlockPosition(int x, int y) const {
  const engine::Vector2 p = grid.BlockPosition(x, y);
  return {p.x, p.y, 0};
}

StackLetterSelectView* BaseStackPuzzleDialog::GetLetterBlockView(const LetterBlock* block) const {
  // The result is null both for a block that was never given a view and for one whose view no
  // longer exists.
  auto it = blockToSelectLetterViewMap.find(block);
  return it == blockToSelectLetterViewMap.end() ? nullptr : it->second.Get();
}

void BaseStackPuzzleDialog::InitLetterDesk() {
  BaseStackPuzzleView* v = PuzzleView();
  StackPuzzleData* data = PuzzleData();
  if (!v || !data || !v->lettersRootTrans) return;
  const StackPuzzleDeskData& desk = data->GetDeskData();
  // The grid comes first, since both the block scale and CalcBlockPosition are worked out from it.
  grid = StackPuzzleLayout::MakeDeskGrid(desk.GetMaxCols());
  UIManager* ui = UIManager::InstanceIfExists();
  blockScale = StackPuzzleLayout::BlockScale(grid, ui ? ui->GetCanvasSize() : engine::Vector2{1080, 1920});
  v->lettersRootTrans->SetLocalScale({blockScale, blockScale, 1});

  // One block look for every level: the square colour set colours the answer cells only.
  constexpr int blockSubType = 0;
  const auto& columns = desk.GetStackList();
  for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
    for (int y = 0; y < static_cast<int>(columns[x].size()); ++y) {
      const LetterBlockPtr& block = columns[x][y];
      // An empty place is skipped but keeps its index, so the blocks after it still land on their
      // own grid position.
      if (!block) continue;
      StackLetterSelectView* view =
          StackLetterSelectView::Create(blockSubType, v->lettersRootTrans.Get(), CalcBlockPosition(x, y));
      if (!view) {
        engine::Log::Error(TAG, "no desk block template: the desk stays empty");
        return;
      }
      view->SetModel(block);
      // The faces take the pointer: a press or a drag finds its block by what it hits.
      if (view->releaseImg) view->releaseImg->SetRaycastTarget(true);
      if (view->selectedImg) view->selectedImg->SetRaycastTarget(true);
      view->BeReleased();
      view->SetThemeColor(themeColor, squareColorIndex);
      // The key is a raw pointer that owns nothing; the view itself holds the block through
      // SetModel.
      blockToSelectLetterViewMap[block.get()] = view;
      selectLetterViews.push_back(view);
    }
  }
  ResetSelectedState(false);
  // Blocks already hinted in the desk data get their look last, over the released face given to
  // every block above.
  for (const auto& block : desk.GetHintedBlocks()) {
    if (StackLetterSelectView* view = GetLetterBlockView(block.get())) view->BeHinted();
  }
}

// ---- entry, states and clean-up ---------------------------------------------------------------

void BaseStackPuzzleDialog::PlayPuzzleEnterAnim(bool, Action onComplete) {
  StackPuzzleData* data = PuzzleData();
  if (!data) {
    // onComplete is not called on this path; the screen leaves for the hall instead.
    OnPuzzleMissing();
    return;
  }
  UIManager* ui = UIManager::InstanceIfExists();
  const float canvasHeight = ui ? ui->GetCanvasSize().y : 1920.0f;
  // The fall is measured inside the scaled letters root, so the canvas height is divided by that
  // scale. At 1920 and scale 0.5 the blocks start 3840 local units up, a full canvas height on
  // screen.
  const float height = canvasHeight / blockScale;
  float wait = 0;
  const auto& columns = data->GetDeskData().GetStackList();
  for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
    for (int y = 0; y < static_cast<int>(columns[x].size()); ++y) {
      // The delay grows with column plus row, so the blocks come down in diagonal waves: (2, 1)
      // and (0, 3) both wait three steps.
      const float delay = ENTRY_FALL_DELAY + ENTRY_FALL_STEP * static_cast<float>(x + y);
      if (columns[x][y]) {
        if (StackLetterSelectView* view = GetLetterBlockView(columns[x][y].get())) view->FallDown(height, delay);
      }
      // The wait is built from ENTRY_FALL_DURATION, not from what FallDown returns, so the two
      // durations must agree for onComplete to follow the last landing. Empty places count too,
      // and a desk with no places waits 0.
      wait = std::max(wait, delay + ENTRY_FALL_DURATION);
    }
  }
  Delay(wait, [onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void BaseStackPuzzleDialog::OnInitCompleted(bool isFirst) {
  BasePuzzleDialog::OnInitCompleted(isFirst);
  // Only Init moves on to Play, so a Finish set by OnPuzzleMissing is not overwritten.
  if (state == State::Init) state = State::Play;
  SpellResumedHint1Line();
}

void BaseStackPuzzleDialog::OnPuzzleMissing() {
  engine::Log::Error(TAG, "level " + std::to_string(level) + " has no puzzle data: back to the hall");
  // Finish is set before the events go out, so IsOperable is already false while the screen
  // changes.
  state = State::Finish;
  EventManager::GlobalSend(
      UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate("TID_CODE_LEVEL_UNAVAILABLE")));
  EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, true));
}

void BaseStackPuzzleDialog::WaitAnimFor(float seconds) {
  state = State::WaitAnim;
  // A new call replaces the wait in progress, and the latest one decides even if it ends sooner: 1
  // s asked at 0 and 0.35 s asked at 0.1 end the wait at 0.45.
  waitAnimCoroutine.Cancel();
  waitAnimCoroutine = Delay(seconds, [this] {
    ResortLetterSelectViews();
    RefreshAnswerViewsOutline();
    // The state may have changed during the wait, for example to Finish, and must not be turned
    // back into Play.
    if (state == State::WaitAnim) state = State::Play;
  });
}

void BaseStackPuzzleDialog::RecycleAllReusable() {
  for (auto& ref : selectLetterViews) {
    if (StackLetterSelectView* view = ref.Get()) view->Recycle();
  }
  selectLetterViews.clear();
  // Once recycled, a view may be handed out for another block, so no old pointer may still lead to
  // it.
  blockToSelectLetterViewMap.clear();
  selectedLetterViews.clear();
  ClearHint1Views();
  ClearHint2Views();
}

engine::Vector3 BaseStackPuzzleDialog::WorldPositionOf(const engine::Component* component) {
  // A null component gives the origin, so callers that need a real place must check it themselves.
  return component ? component->transform()->position() : engine::Vector3{};
}

void BaseStackPuzzleDialog::ShowPrompt(const std::string& tid) {
  EventManager::GlobalSend(UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate(tid)));
}
