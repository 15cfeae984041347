// Judging a released line on the Stack puzzle screen: the five outcomes, and the crush sequence of
// a right answer (letters flying into its row, the blocks vanishing, the rest falling, the
// automatic reshuffle).
#include <algorithm>
#include <string>

#include "core/event_manager.h"
#include "core/game_utils.h"
#include "core/ui_events.h"
#include "engine/animation/animation.h"
#include "engine/ascii.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/rect_transform.h"
#include "screens/stack/linked_area_view.h"
#include "screens/stack/stack_answer_view.h"
#include "screens/stack/stack_letter_fly_view.h"
#include "screens/stack/stack_letter_select_view.h"
#include "screens/stack/stack_letter_target_view.h"
#include "screens/stack/stack_puzzle_dialog.h"

namespace {

// Plays the model's verdict on a line as sounds, flights and falls. CheckResult passes the verdict
// to one of the OnLink handlers; a right word goes on to SpellAnswer, which a completed Hint1 line
// also enters directly. The model has already changed its data when a handler runs, so the views
// here catch up with a finished result. Handlers read selectedAnswerPosition and
// selectedLetterViews before they call ResetSelectedState. SpellAnswer adds up the fall and
// reshuffle times to decide how long the screen waits before play resumes.
constexpr const char* TAG = "StackPuzzle";
constexpr float RIGHT_FLY_TO_SCALE = 0.2f;
constexpr float EXTRA_FLY_TO_SCALE = 0.1f;

}  // namespace

void BaseStackPuzzleDialog::CheckResult(const AnswerPosition& position) {
  StackPuzzleModel* m = Model();
  if (!m) return;
  // The model decides the outcome; the handlers below do not judge the word again.
  const StackPuzzleModel::LinkResult result = m->CheckResult(position);
  switch (result.type) {
    case StackPuzzleModel::LinkResultType::Right: OnLinkRight(result); break;
    case StackPuzzleModel::LinkResultType::Extra: OnLinkExtra(result); break;
    case StackPuzzleModel::LinkResultType::DuplicateExtra: OnLinkDuplicateExtra(result); break;
    case StackPuzzleModel::LinkResultType::Error: OnLinkError(result); break;
    case StackPuzzleModel::LinkResultType::LengthError: OnLinkLengthError(result); break;
  }
}

void BaseStackPuzzleDialog::OnLinkRight(const StackPuzzleModel::LinkResult& result) {
  engine::Log::Info(TAG, "Found Right Word: " + engine::AsciiUpper(result.word));
  PlaySound("e_crush_clear");
  // The blocks keep their selected look until they vanish.
  ResetSelectedState(false);
  SpellAnswer(result.word, result.answerPosition);
}

// Sends a copy of the block's letter to a world position. If no flyer can be made, onArrived runs
// at once, so a caller that counts arrivals, as SpellAnswer does, still gets them all. It is not
// run once the screen is gone.
void BaseStackPuzzleDialog::FlyLetter(const LetterBlockPtr& block, engine::Vector3 to, float toScale,
                                      std::function<void()> onArrived) {
  BaseStackPuzzleView* v = PuzzleView();
  if (!v || !v->flyRoot || !block) {
    if (onArrived) onArrived();
    return;
  }
  StackLetterFlyView* fly = StackLetterFlyView::Create(v->flyRoot.Get());
  if (!fly) {
    if (onArrived) onArrived();
    return;
  }
  fly->SetLetter(block->Char);
  fly->transform()->SetLocalScale({LETTER_FLY_SCALE, LETTER_FLY_SCALE, 1});
  StackLetterSelectView* from = GetLetterBlockView(block.get());
  // The start is the block's position on the desk now, so the flight must be started before the
  // block vanishes or moves.
  if (from) fly->transform()->SetPosition(from->transform()->position());
  flyViews.push_back(fly);
  engine::Ref<StackLetterFlyView> flyRef(fly);
  engine::Ref<BaseStackPuzzleDialog> self(this);
  fly->FlyTo(
      to, LETTER_FLY_TIME,
      [self, flyRef, onArrived = std::move(onArrived)] {
        if (!self) return;
        if (StackLetterFlyView* f = flyRef.Get()) {
          auto& list = self->flyViews;
          // Taken off the list before it is recycled, so ClearFlyViews cannot recycle the same
          // flyer a second time.
          list.erase(std::remove(list.begin(), list.end(), flyRef), list.end());
          f->Recycle();
        }
        if (onArrived) onArrived();
      },
      toScale);
}

// The model's SpellAnswer removes the blocks and works out every later move in one call; the rest
// of this method shows that result in order: flights, vanishing, fall, then reshuffle.
void BaseStackPuzzleDialog::SpellAnswer(const std::string& word, const AnswerPosition& position) {
  StackPuzzleModel* m = Model();
  StackPuzzleData* data = PuzzleData();
  if (!m || !data) return;
  const StackPuzzleModel::SpellResult result = m->SpellAnswer(word, position);
  if (!result.answerData) {
    // Nothing was spelled and nothing moved: the screen does not wait for a crush that never comes.
    engine::Log::Warning(TAG, "no answer to spell for " + engine::AsciiUpper(word));
    ResetSelectedState(true);
    // A Hint1 line arrives here in WaitAnim, and without this the screen would stay locked.
    if (state == State::WaitAnim) state = State::Play;
    return;
  }

  const auto& answers = data->GetDeskData().GetAnswersData();
  // The row index is the distance of answerData from the start of the answers, so the third answer
  // gives 2. This relies on answerData pointing into that vector and on answerViews having the
  // same order.
  const auto index = static_cast<std::size_t>(result.answerData - answers.data());
  StackAnswerView* row = index < answerViews.size() ? answerViews[index].Get() : nullptr;

  // Letters fly into the row's cells in reading order; the last one opens the row.
  const int letters = static_cast<int>(result.spelledBlocks.size());
  // Shared by all the callbacks, which outlive this call. With three letters it goes 2, 1, 0, and
  // the arrival that reaches 0 opens the row, whichever letter that is.
  auto remaining = std::make_shared<int>(letters);
  engine::Ref<StackAnswerView> rowRef(row);
  engine::Ref<BaseStackPuzzleDialog> self(this);
  for (int i = 0; i < letters; ++i) {
    const LetterBlockPtr& block = result.spelledBlocks[i];
    StackLetterTargetView* cell = nullptr;
    if (i < result.answerData->GetLettersCount()) {
      // The cell is found by the answer's own block at place i, not by the desk block that flies
      // there.
      auto it = blockToTargetLetterViewMap.find(result.answerData->GetLetterBlock(i).get());
      if (it != blockToTargetLetterViewMap.end()) cell = it->second.Get();
    }
    engine::Ref<StackLetterTargetView> cellRef(cell);
    const engine::Vector3 to = cell ? cell->transform()->position() : engine::Vector3{};
    FlyLetter(block, to, RIGHT_FLY_TO_SCALE, [self, cellRef, rowRef, remaining] {
      if (StackLetterTargetView* c = cellRef.Get()) c->BeSpelled();
      // The cell above is filled in on every arrival; the row and outlines wait for the last one.
      if (--*remaining > 0 || !self) return;
      if (StackAnswerView* r = rowRef.Get()) r->Refresh(true);
      self->RefreshAnswerViewsOutline();
    });
  }

  if (result.resumeHintedBlocks) {
    for (const auto& block : *result.resumeHintedBlocks) {
      StackLetterSelectView* view = GetLetterBlockView(block.get());
      if (!view) continue;
      view->CancelHint();
      const bool spelled =
          std::find(result.spelledBlocks.begin(), result.spelledBlocks.end(), block) != result.spelledBlocks.end();
      // A spelled block loses its hint mark but is not released, because it vanishes in the next
      // loop and should not return to its idle look first.
      if (!spelled) view->BeReleased();
    }
  }
  for (const auto& block : result.spelledBlocks) {
    // After the flights have started, since FlyLetter takes its start position from these views.
    if (StackLetterSelectView* view = GetLetterBlockView(block.get())) view->BeSpelled();
  }

  float t = 0;
  for (const auto& move : result.gravityAdjustPositionsData) {
    if (StackLetterSelectView* view = GetLetterBlockView(move.block.get())) {
      t = std::max(t, view->MoveToByGravity(CalcBlockPosition(move.toX, move.toY)));
    }
  }
  if (result.shuffleAdjustPositionsData) {
    auto moves = *result.shuffleAdjustPositionsData;
    // The reshuffle waits for the slowest fall, because both move the same views. The moves are
    // copied, as result is gone by the time the call runs.
    Delay(t, [this, moves] {
      for (const auto& move : moves) {
        if (StackLetterSelectView* view = GetLetterBlockView(move.block.get())) {
          view->MoveToByGravity(CalcBlockPosition(move.toX, move.toY));
        }
      }
    });
    // A fixed allowance, not the measured move times: a fall of 0.5 seconds gives a total wait of
    // 1.2.
    t += RESHUFFLE_TIME;
  }

  // A finished puzzle does not return to Play here; control passes to OnPuzzleClear.
  if (result.complete) {
    OnPuzzleClear();
    return;
  }
  if (t > 0) {
    WaitAnimFor(t);
  } else {
    // Nothing moves, so there is no wait to end. The state is set directly because a Hint1 line
    // may have left it in WaitAnim.
    state = State::Play;
  }
}

void BaseStackPuzzleDialog::OnLinkExtra(const StackPuzzleModel::LinkResult& result) {
  engine::Log::Info(TAG, "Found Extra Word: " + engine::AsciiUpper(result.word));
  PlaySound("e_crush_bonus_correct");
  BaseStackPuzzleView* v = PuzzleView();
  StackPuzzleData* data = PuzzleData();
  if (data) {
    const engine::Vector3 to = WorldPositionOf(v ? v->extraWordButton.Get() : nullptr);
    engine::Ref<BaseStackPuzzleDialog> self(this);
    for (const auto& block : data->GetDeskData().GetLetterBlocks(selectedAnswerPosition, false)) {
      // Each arrival refreshes the badge. The count is read from the data, not increased by one,
      // so several arrivals for one word still show the right number.
      FlyLetter(block, to, EXTRA_FLY_TO_SCALE, [self] {
        if (self) self->UpdateExtraWordButtonCount();
      });
    }
  }
  if (v && v->linkedAreaView) v->linkedAreaView->DoExtraAnim();
  ResetSelectedState(true);
}

void BaseStackPuzzleDialog::OnLinkDuplicateExtra(const StackPuzzleModel::LinkResult& result) {
  engine::Log::Info(TAG, "Found Duplicate Extra Word: " + engine::AsciiUpper(result.word));
  PlaySound("e_crush_bonus_repeat");
  BaseStackPuzzleView* v = PuzzleView();
  if (v && v->linkedAreaView) v->linkedAreaView->DoDuplicateExtraAnim();
  // Runs before ResetSelectedState, while the list still holds the blocks of the line.
  for (auto& ref : selectedLetterViews) {
    if (StackLetterSelectView* view = ref.Get()) view->DoDupExtraAnim();
  }
  if (v && v->extraButtonShakeAnim) v->extraButtonShakeAnim->Play();
  // The flag keeps the prompt to the first repeated word; later ones get just the sound and
  // animations.
  if (!isAlreadyShowDuplicateExtraTip) {
    ShowPrompt("TID_UI_BONUS_WORD_FOUND");
    isAlreadyShowDuplicateExtraTip = true;
  }
  ResetSelectedState(true);
}

void BaseStackPuzzleDialog::OnLinkError(const StackPuzzleModel::LinkResult& result) {
  engine::Log::Info(TAG, "Error Word: " + engine::AsciiUpper(result.word));
  BaseStackPuzzleView* v = PuzzleView();
  if (v && v->linkedAreaView) v->linkedAreaView->DoErrorAnim();
  PlaySound("e_crush_fail");
  // The animation is told whether the line runs along a column; all other directions count as not
  // vertical.
  const bool vertical =
      selectedAnswerPosition.dir == AnswerDir::TopToBottom || selectedAnswerPosition.dir == AnswerDir::BottomToTop;
  for (auto& ref : selectedLetterViews) {
    if (StackLetterSelectView* view = ref.Get()) view->DoWringAnim(vertical);
  }
  ResetSelectedState(true);
}

void BaseStackPuzzleDialog::OnLinkLengthError(const StackPuzzleModel::LinkResult& result) { OnLinkError(result); }

// Orders siblings by height, lowest first: views at y 100, 0 and 50 get indexes 2, 0 and 1. The
// stable sort keeps views of equal height in their present order, so a row is not rearranged.
void BaseStackPuzzleDialog::ResortLetterSelectViews() {
  std::vector<StackLetterSelectView*> sorted;
  for (auto& ref : selectLetterViews) {
    if (StackLetterSelectView* view = ref.Get()) sorted.push_back(view);
  }
  auto y = [](StackLetterSelectView* v) {
    return v->gameObject()->transformAs<engine::RectTransform>()->anchoredPosition().y;
  };
  std::stable_sort(sorted.begin(), sorted.end(), [&](auto* a, auto* b) { return y(a) < y(b); });
  for (int i = 0; i < static_cast<int>(sorted.size()); ++i) sorted[i]->transform()->SetSiblingIndex(i);
}

// Drops the flyers without running their arrival callbacks from here. Refs that have become empty
// are skipped.
void BaseStackPuzzleDialog::ClearFlyViews() {
  for (auto& ref : flyViews) {
    if (StackLetterFlyView* fly = ref.Get()) fly->Recycle();
  }
  flyViews.clear();
}
