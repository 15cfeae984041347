/*
 * Shows one answer row: letter cells while the word is open, and the whole word in their place
 * once it is spelled. A row comes from the object pool through Create, is filled by Init from
 * puzzle data or by ShowAnswer from a bare word, follows the data through Refresh, and goes back
 * with its cells through Recycle. The row doesn't own the answer data but reads it on later
 * refreshes and clicks, so the data must stay alive until Recycle.
 */
#include "screens/stack/stack_answer_view.h"

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "core/scene_events.h"
#include "engine/ascii.h"
#include "runtime/audio_manager.h"
#include "runtime/reusable_game_object_manager.h"

namespace {

void PlayClick() {
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("click", 1.0f);
}

}  // namespace

// Returns null when the pool yields nothing or the object lacks the view, so callers must check.
// The parent is set before the position, which is local to it.
StackAnswerView* StackAnswerView::Create(engine::RectTransform* parent, engine::Vector3 localPosition) {
  engine::GameObject* go = ReusableGameObjectManager::Instance()->Fetch(ReusableGameObjectType::StackAnswerView);
  if (!go) return nullptr;
  auto* view = go->GetComponent<StackAnswerView>();
  if (!view) return nullptr;
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(localPosition);
  return view;
}

// Gaps lie only between cells: three letters take three widths and two spaces. The early return
// keeps an empty word from yielding a negative gap.
float StackAnswerView::RowWidth(int lettersCount) {
  if (lettersCount <= 0) return 0.0f;
  return StackLetterTargetView::WIDTH * static_cast<float>(lettersCount) + SPACE * static_cast<float>(lettersCount - 1);
}

void StackAnswerView::SetWidth(int lettersCount) {
  width = RowWidth(lettersCount);
  height = StackLetterTargetView::HEIGHT;
  if (engine::RectTransform* rt = rectTransfrom()) rt->SetSizeDelta({width, rt->sizeDelta().y});
}

// Returns the centre x of the first cell in a row centred on zero; one letter gives 0. It also
// updates width and height, but leaves the rect alone.
float StackAnswerView::CalcLettersPositions(int lettersCount) {
  width = RowWidth(lettersCount);
  height = StackLetterTargetView::HEIGHT;
  return -width / 2 + StackLetterTargetView::WIDTH / 2;
}

void StackAnswerView::BindButton() {
  if (!button) return;
  // Pooled rows are bound again on each use; without this, one tap would run the handler several
  // times.
  button->onClick().RemoveAllListeners();
  engine::Ref<StackAnswerView> self(this);
  button->onClick().AddListener(this, [self] {
    if (StackAnswerView* row = self.Get()) row->OnButtonClick();
  });
}

void StackAnswerView::Init(const StackPuzzleDeskData::AnswerData* data, engine::Color themeColor,
                           int squareColorIndex) {
  // Clears the mode a former ShowAnswer may have left on a reused row.
  onlyShowAnswer = false;
  answerData = data;
  this->themeColor = themeColor;
  const int n = data ? data->GetLettersCount() : 0;
  if (answerText) answerText->SetText(data ? engine::AsciiUpper(data->Answer()) : std::string());
  SetWidth(n);
  const float pitch = StackLetterTargetView::WIDTH + SPACE;
  for (int i = 0; i < n; ++i) {
    // Cells are centred on the row: with three letters they sit at minus one pitch, 0 and plus one
    // pitch.
    const engine::Vector3 at{-width / 2 + StackLetterTargetView::WIDTH / 2 + pitch * static_cast<float>(i), 0, 0};
    StackLetterTargetView* cell = StackLetterTargetView::Create(lettersRoot.Get(), at, themeColor, squareColorIndex);
    if (!cell) continue;
    cell->BeEmpty();
    cell->SetThemeColor(themeColor, squareColorIndex);
    cell->SetModel(data->GetLetterBlock(i));
    cell->Refresh();
    // Cells are appended, so a row filled before must pass through Recycle before Init is called
    // again.
    targetLetterViews.emplace_back(cell);
    blockToLetterTargetViewMap[data->GetLetterBlock(i).get()] = cell;
  }
  // Runs after the cells exist, so that their states are drawn too.
  Refresh(false);
  BindButton();
}

void StackAnswerView::ShowAnswer(const std::string& word) {
  answer = engine::AsciiUpper(word);
  onlyShowAnswer = true;
  // With no data, RefreshLetters does nothing and a click uses the stored word.
  answerData = nullptr;
  if (answerText) answerText->SetText(answer);
  // The width counts letter units rather than the string's bytes.
  SetWidth(static_cast<int>(ToLetterUnits(word).size()));
  BindButton();
  if (button) button->SetInteractable(true);
  if (answerGo) answerGo->SetActive(true);
  if (lettersRoot) lettersRoot->gameObject()->SetActive(false);
  if (outlineGo) outlineGo->SetActive(false);
}

void StackAnswerView::Refresh(bool withAnim) {
  // A pending hide must go first, or it could blank the letters of a row that has since been
  // refreshed as unspelled.
  MonoBehaviourExt::SafeKillCoroutine(this, hideLettersTask);
  const bool spelled = answerData && answerData->IsSpelled();
  if (spelled) {
    if (button) button->SetInteractable(true);
    if (answerGo) answerGo->SetActive(true);
    if (withAnim) {
      // The cells stay visible under the opening word and are hidden only when the clip's length
      // has passed.
      const float length = GameUtils::PlayAnimWithSuffix(answerGo.Get(), OPEN_ANIM_SUFFIX);
      engine::Ref<engine::RectTransform> letters = lettersRoot;
      hideLettersTask = MonoBehaviourExt::Delay(this, length, [letters] {
        if (engine::RectTransform* root = letters.Get()) root->gameObject()->SetActive(false);
      });
    } else {
      if (lettersRoot) lettersRoot->gameObject()->SetActive(false);
      GameUtils::PlayAnimWithSuffix(answerGo.Get(), OPEN_ANIM_SUFFIX, false, true);
    }
  } else {
    if (button) button->SetInteractable(false);
    if (answerGo) answerGo->SetActive(false);
    if (lettersRoot) lettersRoot->gameObject()->SetActive(true);
  }
  RefreshLetters();
}

void StackAnswerView::RefreshLetters() {
  if (!answerData) return;
  for (std::size_t i = 0; i < targetLetterViews.size(); ++i) {
    StackLetterTargetView* cell = targetLetterViews[i].Get();
    if (!cell || static_cast<int>(i) >= answerData->GetLettersCount()) continue;
    switch (answerData->GetLetterState(static_cast<int>(i))) {
      case StackPuzzleDeskData::LetterState::Spelled: cell->BeSpelled(); break;
      case StackPuzzleDeskData::LetterState::Hinted: cell->BeHinted(); break;
      default: cell->BeEmpty(); break;
    }
  }
}

void StackAnswerView::ShowOutline() {
  if (outlineGo) outlineGo->SetActive(true);
}

void StackAnswerView::HideOutline() {
  if (outlineGo) outlineGo->SetActive(false);
}

void StackAnswerView::OnButtonClick() {
  std::string word;
  if (onlyShowAnswer) {
    word = answer;
  } else {
    // A click on an unspelled row does nothing, so the answer isn't given away.
    if (!answerData || !answerData->IsSpelled()) return;
    word = answerData->Answer();
  }
  PlayClick();
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::WORD_DIC));
  EventManager::GlobalSend(SceneEvents::OpenDictionaryDialog::Create({word}, DictionaryType::One));
}

void StackAnswerView::Recycle() {
  // Stops the delayed hide before the row goes back, so it can't act on the row's next use.
  MonoBehaviourExt::SafeKillCoroutine(this, hideLettersTask);
  for (auto& cell : targetLetterViews) {
    if (StackLetterTargetView* view = cell.Get()) view->Recycle();
  }
  targetLetterViews.clear();
  letterPositions.clear();
  blockToLetterTargetViewMap.clear();
  answerData = nullptr;
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::StackAnswerView, gameObject());
}
