#include "screens/stack/main_stack_settlement_dialog.h"

#include <algorithm>
#include <string>

#include "core/ui_manager.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/reusable_game_object_type.h"
#include "engine/ui/canvas_group.h"
#include "screens/stack/stack_answer_view.h"

MainStackSettlementDialog::Layout MainStackSettlementDialog::CalcPositions(const std::vector<engine::Vector2>& sizes,
                                                                         float hBorder, float vBorder, float hSpace,
                                                                         float vSpace, float preferredWidth,
                                                                         float preferredHeight, float scale) {
  std::vector<std::vector<std::size_t>> rows;
  while (true) {
    const float width = preferredWidth / scale;
    rows.assign(1, {});
    float rw = 0.0f, rh = 0.0f, closedHeight = 0.0f;
    bool overflow = false;
    for (std::size_t i = 0; i < sizes.size();) {
      const float w = sizes[i].x;
      const float gap = rows.back().empty() ? 0.0f : hSpace;
      if (2 * hBorder + rw + w + gap <= width || rows.back().empty()) {
        // An empty row takes the item even when it is too wide: it could fit no other row either.
        overflow = overflow || 2 * hBorder + w > width;
        rows.back().push_back(i);
        rw += gap + w;
        rh = std::max(rh, sizes[i].y);
        ++i;
      } else {
        closedHeight += vSpace + rh;
        rw = rh = 0.0f;
        rows.emplace_back();
      }
    }
    if (!overflow && 2 * vBorder + closedHeight <= preferredHeight / scale) break;
    scale = preferredWidth / (width + 50.0f);
  }

  Layout layout;
  layout.bestFitScale = scale;
  float top = 0.0f;
  for (const auto& row : rows) {
    if (row.empty()) continue;
    std::vector<engine::Vector2> centres;
    float x = 0.0f;
    for (std::size_t k = 0; k < row.size(); ++k) {
      const engine::Vector2 size = sizes[row[k]];
      if (k > 0) x += hSpace;
      centres.push_back({x + size.x / 2, -top - size.y / 2 - vBorder});
      x += size.x;
    }
    for (auto& c : centres) c.x -= x / 2;
    top += vSpace + sizes[row.front()].y;
    layout.rows.push_back(std::move(centres));
  }
  for (auto& row : layout.rows) {
    for (auto& c : row) c.y += top / 2;
  }
  return layout;
}

void MainStackSettlementDialog::Init(PuzzleType type, int clearedLevel, bool isFirstPass, int combo) {
  MainStackSettlementView* v = View();
  if (v && v->stackAnswerPrefab) {
    ReusableGameObjectManager::Instance()->RegisterReusable(ReusableGameObjectType::StackAnswerView, 0,
                                                             v->stackAnswerPrefab);
  }
  if (v && v->answersRoot) {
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
  std::stable_sort(answers.begin(), answers.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  for (const std::string& answer : answers) {
    StackAnswerView* view = StackAnswerView::Create(v->answersRoot.Get(), {0, 0, 0});
    if (!view) continue;
    view->ShowAnswer(answer);
    answerViews.emplace_back(view);
  }
  AdjustTargetLetterPositions();
  return GameUtils::PlayAnimWithSuffix(v->answersRoot ? v->answersRoot->gameObject() : nullptr, ENTER_OPEN_SUFFIX);
}

void MainStackSettlementDialog::AdjustTargetLetterPositions() {
  MainStackSettlementView* v = View();
  std::vector<StackAnswerView*> shown;
  std::vector<engine::Vector2> sizes;
  for (const auto& ref : answerViews) {
    if (StackAnswerView* view = ref.Get()) {
      shown.push_back(view);
      sizes.push_back(view->GetSize());
    }
  }
  const Layout layout = CalcPositions(sizes, 0, 20, 44, 20, 700, 180, 1);
  std::size_t i = 0;
  for (const auto& row : layout.rows) {
    for (const engine::Vector2& centre : row) {
      if (auto* rt = shown[i]->rectTransfrom()) rt->SetAnchoredPosition(centre);
      ++i;
    }
  }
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
          if (MainStackSettlementDialog* d = self.Get()) d->TryEnterGame();
        });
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
  if (entering) return;
  entering = true;
  const std::shared_ptr<BGInfo> bg = StackScreenServices::CurrentBgInfo();
  const engine::Color theme = bg ? bg->themeColor : engine::Color{};
  const int square = bg ? bg->squareColorIndex : 0;
  const int next = nextLevel;
  UIManager* ui = UIManager::InstanceIfExists();
  if (!ui) return;
  ui->PopDialog(this, [next, theme, square] {
    EventManager::GlobalSend(SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainStack, next, theme, square));
  });
}

void MainStackSettlementDialog::OnDialogDestroy() {
  for (auto& ref : answerViews) {
    if (StackAnswerView* view = ref.Get()) view->Recycle();
  }
  answerViews.clear();
}
