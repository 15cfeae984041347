/*
 * Shows the solved level's sentence and answers, and guards the way into the next level. Init
 * hides the answer block before the base class starts, and PlayPuzzleAnim later fills it from the
 * level data, lays it out and plays its opening clip. A click on continue goes through
 * TryEnterGame, which may ask for energy first, to EnterGame, which acts once. The answer views
 * are held in answerViews from PlayPuzzleAnim until OnDialogDestroy gives them back.
 */
#include "screens/stack/main_stack_settlement_dialog.h"

#include <algorithm>
#include <string>

#include "core/ui_manager.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/reusable_game_object_type.h"
#include "engine/ui/canvas_group.h"
#include "screens/stack/stack_answer_view.h"
#include "screens/stack/stack_puzzle_layout.h"

MainStackSettlementDialog::Layout MainStackSettlementDialog::CalcPositions(const std::vector<engine::Vector2>& sizes,
                                                                           float hBorder, float vBorder, float hSpace,
                                                                           float vSpace, float preferredWidth,
                                                                           float preferredHeight, float scale) {
  const StackPuzzleLayout::AnswerLayout laid =
      StackPuzzleLayout::LayOutRows(sizes, {hBorder, vBorder, hSpace, vSpace, preferredWidth, preferredHeight, scale});
  Layout layout;
  layout.bestFitScale = laid.scale;
  // LayOutRows returns one flat list of centres, cut here by row size. With rowSizes {3, 2}, the
  // first row takes centres 0 to 2, the second 3 and 4, and next ends at 5.
  std::size_t next = 0;
  for (int count : laid.rowSizes) {
    layout.rows.emplace_back(laid.centres.begin() + static_cast<std::ptrdiff_t>(next),
                             laid.centres.begin() + static_cast<std::ptrdiff_t>(next + count));
    next += static_cast<std::size_t>(count);
  }
  return layout;
}

void MainStackSettlementDialog::Init(PuzzleType type, int clearedLevel, bool isFirstPass, int combo) {
  MainStackSettlementView* v = View();
  // Registered ahead of the base Init, so the answer prefab is known before PlayPuzzleAnim creates
  // any view.
  if (v && v->stackAnswerPrefab) {
    ReusableGameObjectManager::Instance()->RegisterReusable(ReusableGameObjectType::StackAnswerView, 0,
                                                            v->stackAnswerPrefab);
  }
  if (v && v->answersRoot) {
    // Keeps the block invisible until its opening clip fades the group in.
    if (auto* group = v->answersRoot->gameObject()->GetComponent<engine::CanvasGroup>()) group->SetAlpha(0.0f);
  }
  BaseSettlementDialog::Init(type, clearedLevel, isFirstPass, combo);
}

float MainStackSettlementDialog::PlayPuzzleAnim() {
  MainStackSettlementView* v = View();
  if (!v) return 0.0f;
  // A level the bundle lacks shows what there is: no sentence and no answers.
  const StackBinaryLevelData* record = PuzzleManager::Instance()->GetBinaryLevelData(PuzzleType::MainStack, level);
  if (v->sentenceText) v->sentenceText->SetText(record ? GameUtils::UnicodeToString(record->sentence) : std::string());
  std::vector<std::string> answers = record ? record->answers : std::vector<std::string>{};
  // Shorter answers come first and equal lengths keep the level's order: stone, cat, dog becomes
  // cat, dog, stone. The list is a copy, so the level data keeps its own order.
  std::stable_sort(answers.begin(), answers.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  for (const std::string& answer : answers) {
    StackAnswerView* view = StackAnswerView::Create(v->answersRoot.Get(), {0, 0, 0});
    if (!view) continue;
    view->ShowAnswer(answer);
    answerViews.emplace_back(view);
  }
  // Runs after the loop because the row breaks and the scale depend on the sizes of all the
  // answers together.
  AdjustTargetLetterPositions();
  return GameUtils::PlayAnimWithSuffix(v->answersRoot ? v->answersRoot->gameObject() : nullptr, ENTER_OPEN_SUFFIX);
}

void MainStackSettlementDialog::AdjustTargetLetterPositions() {
  MainStackSettlementView* v = View();
  std::vector<StackAnswerView*> shown;
  std::vector<engine::Vector2> sizes;
  // Both lists grow together and skip views that are gone, so an index means the same answer in
  // each.
  for (const auto& ref : answerViews) {
    if (StackAnswerView* view = ref.Get()) {
      shown.push_back(view);
      sizes.push_back(view->GetSize());
    }
  }
  const Layout layout = CalcPositions(sizes, 0, 20, 44, 20, 700, 180, 1);
  // Counts across rows, relying on the layout to keep the input order: after a first row of 3, the
  // second row starts at shown[3].
  std::size_t i = 0;
  for (const auto& row : layout.rows) {
    for (const engine::Vector2& centre : row) {
      if (auto* rt = shown[i]->rectTransfrom()) rt->SetAnchoredPosition(centre);
      ++i;
    }
  }
  // Centres are set in unscaled units and the root is scaled instead, so words and gaps shrink
  // together.
  if (v && v->answersRoot) v->answersRoot->SetLocalScale({layout.bestFitScale, layout.bestFitScale, 1});
}

void MainStackSettlementDialog::OnContinueButtonClick() {
  PlaySound("click");
  TryEnterGame();
}

void MainStackSettlementDialog::TryEnterGame() {
  if (entering) return;
  GameRuntime* runtime = GameRuntime::Instance();
  const PuzzleRecord* record = runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack);
  // Energy is asked for only when the next level differs from the last one played. With
  // LastPlayLevel at 12, level 12 opens directly and level 13 goes through the gate.
  if (isEnergyMode && record && nextLevel != record->LastPlayLevel()) {
    SetTouchEnabled(true);
    MainStackSettlementView* v = View();
    const engine::Vector3 flyTo = v && v->energyOnGo ? v->energyOnGo->transform()->position() : engine::Vector3{};
    engine::Ref<MainStackSettlementDialog> self(this);
    const bool started = runtime->CheckAndConsumeEnergy(
        ENERGY_SOURCE, true, flyTo,
        [self](bool fly) {
          MainStackSettlementDialog* d = self.Get();
          if (!d) return;
          if (fly && d->View() && d->View()->energyOnGo) d->View()->energyOnGo->SetActive(true);
          d->EnterGame();
        },
        [self] {
          if (MainStackSettlementDialog* d = self.Get()) d->SetTouchEnabled(false);
        },
        [self] {
          // Runs the whole check again, so a record that has changed meanwhile is taken into
          // account.
          if (MainStackSettlementDialog* d = self.Get()) d->TryEnterGame();
        });
    // The handle is tested because a handler may already have run inside the call and closed the
    // screen; no member may be touched then.
    if (!started || !self) return;
    SetTouchEnabled(false);
    if (v && v->continueRootGo) {
      if (auto* clips = v->continueRootGo->GetComponent<engine::Animation>()) clips->Stop();
    }
    return;
  }
  SetTouchEnabled(false);
  EnterGame();
}

void MainStackSettlementDialog::EnterGame() {
  // Both the gate's handler and the direct path end here, so the flag keeps the next level from
  // being entered twice. It also makes later clicks on continue return early in TryEnterGame.
  if (entering) return;
  entering = true;
  PopThenEnterNextLevel();
}

void MainStackSettlementDialog::OnDialogDestroy() {
  for (auto& ref : answerViews) {
    if (StackAnswerView* view = ref.Get()) view->Recycle();
  }
  answerViews.clear();
}
