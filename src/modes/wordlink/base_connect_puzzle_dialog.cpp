/*
 * Runs the board of a Connect level: it lays the answers out as rows of letter slots, sends linked
 * words to the shared judging code and shows the outcome. The model holds which letters are
 * filled, and ConnectLetterTargetViews holds the slots, found by the answer and letter index a
 * letter model carries. Solving goes in two steps, first the model in ChangeSolvedAnswerModel and
 * then the views in PlayAnswerSolved. The shared state field gates input: the buttons here act
 * only in Play, and a shuffle holds the board in WaitAnim until it ends. The model must exist
 * before InitDesk, or no slots are made.
 */
#include "modes/wordlink/base_connect_puzzle_dialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/property_events.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/ui/graphic.h"
#include "runtime/game_runtime.h"

namespace {
constexpr const char* TAG = "ConnectPuzzle";
}  // namespace

// The pools come before the base Init, so that any view created while the level is set up finds
// its kind registered. Without a view component the registration is skipped and the base still
// runs.
void BaseConnectPuzzleDialog::Init(int lv, engine::Color theme, int squareColor) {
  if (BaseConnectPuzzleView* v = PuzzleView()) {
    RegisterPool(ReusableGameObjectType::ConnectLetterTargetView, v->letterTargetPrefab);
    RegisterPool(ReusableGameObjectType::ConnectLetterSelectView, v->letterSelectPrefab);
    RegisterPool(ReusableGameObjectType::ConnectLetterFlyView, v->letterFlyPrefab);
    RegisterPool(ReusableGameObjectType::ConnectHint1View, v->hint1Prefab);
    RegisterPool(ReusableGameObjectType::ConnectHint2View, v->hint2Prefab);
    RegisterPool(ReusableGameObjectType::ConnectHint3View, v->hint3Prefab);
    RegisterPool(ReusableGameObjectType::StarView, v->hint3StarPrefab);
  }
  BasePuzzleDialog::Init(lv, theme, squareColor);
}

// The model gets a plain pointer to the level data, which stays owned by puzzleData, so the data
// has to outlive the model's use of it.
void BaseConnectPuzzleDialog::InitModel() {
  model = std::make_unique<ConnectPuzzleModel>();
  model->Init(puzzleData.get());
}

void BaseConnectPuzzleDialog::InitDesk(bool) {
  InitTargetArea();
  InitLinkedArea();
  InitSelectArea();
  InitEncourageArea();
}

// Each group is a column of answers: first is its number of rows, second the letter count of its
// longest answer. For groups (3, 5) and (2, 4), answers 0 to 2 fill the left column and 3 to 4 the
// right one, and the width is 9 slots plus one GROUP_GAP.
void BaseConnectPuzzleDialog::InitTargetArea() {
  BaseConnectPuzzleView* v = PuzzleView();
  ConnectPuzzleModel* m = Model();
  if (!v || !v->targetAreaContentTrans || !m) return;
  int rows = 0;
  const std::vector<std::pair<int, int>> groups = m->GetLayout(rows);
  if (groups.empty()) {
    engine::Log::Error(TAG, "no rows to lay out for level " + std::to_string(level));
    return;
  }
  engine::RectTransform* content = v->targetAreaContentTrans.Get();
  const float W = content->rect().width;
  const float H = content->rect().height;
  int letterSum = 0;
  for (const auto& g : groups) letterSum += g.second;
  const float wc = SLOT * letterSum + GROUP_GAP * (static_cast<int>(groups.size()) - 1);
  const float hc = SLOT * rows + ROW_GAP * (rows - 1);
  // The board shrinks to fit but never grows. With H 400 and hc 500 the scale is 0.8; with W 600
  // and wc 1000 the width would still be 800, so it drops to 0.6. The width test uses the already
  // scaled width, so the tighter limit wins.
  float scale = 1.0f;
  if (H < hc) scale = H / hc;
  if (W < wc * scale) scale = W / wc;
  content->SetLocalScale({scale, scale, scale});
  targetLetterScale = scale;

  // Slot positions are in the content's unscaled units around its centre. left is the left edge of
  // the current group, while top is the centre of the first row, hence the half slot taken off.
  float left = -wc / 2.0f;
  const float top = hc / 2.0f - SLOT / 2.0f;
  const bool oneGroup = groups.size() == 1;
  std::size_t group = 0;
  int row = 0;
  const auto& rowsData = m->GetMapData();
  // The loop ends with the answers or the groups, whichever run out first, so an answer the layout
  // has no place for gets no slots.
  for (std::size_t answer = 0; answer < rowsData.size() && group < groups.size(); ++answer) {
    const int longest = groups[group].second;
    const ConnectPuzzleModel::Row& letters = rowsData[answer];
    const int n = static_cast<int>(letters.size());
    std::vector<engine::Ref<ConnectLetterTargetView>> slots;
    for (int k = 0; k < n; ++k) {
      const float y = top - (SLOT + ROW_GAP) * row;
      // With a single group, a shorter answer moves right by one GROUP_GAP per letter it lacks: 3
      // letters under a longest of 5 start two gaps in. With several groups, every answer starts
      // at its group's left edge.
      const float x =
          oneGroup ? left + GROUP_GAP * (longest - n) + SLOT / 2.0f + SLOT * k : left + SLOT / 2.0f + SLOT * k;
      ConnectLetterTargetView* view = ConnectLetterTargetView::Create(content, {x, y, 0}, themeColor, squareColorIndex);
      if (!view) continue;
      const ConnectPuzzleModel::LetterModelPtr& letter = letters[static_cast<std::size_t>(k)];
      view->SetLetterModel(letter);
      // A level may be resumed, so each slot takes the state its letter already has, without
      // animation. The hint mark is applied after BeEmpty and only to unfilled slots; a filled
      // letter shows itself.
      if (letter->GetState() == ConnectPuzzleModel::LetterModel::State::Filled) {
        view->BeSpelled(false, false);
      } else {
        view->BeEmpty();
        if (letter->IsHinted()) view->BeHinted(false);
      }
      slots.emplace_back(view);
    }
    ConnectLetterTargetViews.push_back(std::move(slots));
    // Once the group has all its rows, the next one starts at the top row, one longest answer plus
    // a GROUP_GAP further right.
    if (++row >= groups[group].first) {
      left += SLOT * longest + GROUP_GAP;
      ++group;
      row = 0;
    }
  }
}

void BaseConnectPuzzleDialog::InitLinkedArea() {
  if (BaseConnectPuzzleView* v = PuzzleView(); v && v->linkedAreaView) v->linkedAreaView->Init(themeColor);
}

void BaseConnectPuzzleDialog::InitEncourageArea() {
  encIndex = 0;
  if (BaseConnectPuzzleView* v = PuzzleView(); v && v->screenEdgeEncourageDisplay)
    v->screenEdgeEncourageDisplay->Init();
}

void BaseConnectPuzzleDialog::InitSelectArea() {
  BaseConnectPuzzleView* v = PuzzleView();
  ConnectPuzzleData* data = PuzzleData();
  if (!v || !v->selectAreaView || !data) return;
  v->selectAreaView->Init<ConnectLetterSelectView>(data->Letters(), ReusableGameObjectType::ConnectLetterSelectView,
                                                   themeColor, this);
}

void BaseConnectPuzzleDialog::InitUI() { UpdateExtraWordCount(); }

void BaseConnectPuzzleDialog::InitButtons() {
  BaseConnectPuzzleView* v = PuzzleView();
  if (!v) return;
  BindClick(v->shuffleButton.Get(), &BaseConnectPuzzleDialog::OnShuffleButtonClick);
  BindClick(v->extraWordButton.Get(), &BaseConnectPuzzleDialog::OnExtraButtonClick);
  BindClick(v->dictionaryButton.Get(), &BaseConnectPuzzleDialog::OnDictionaryButtonClick);
  BindClick(v->rvButton.Get(), &BaseConnectPuzzleDialog::OnRvButtonClick);
  InitRewardedAdCountText();
  // The immediate call gets past the early return in ShowRvSlot and HideRvSlot whatever the flag
  // holds, so the flag, the animation and the touch setting start in agreement. Later events pass
  // false and act only on a change.
  UpdateRvSlotState(true);
  GetEventComp()->Listen<PropertyEvents::RewardedAdAvaliable>(
      [this](const PropertyEvents::RewardedAdAvaliable&) { UpdateRvSlotState(false); });
  InitHintButtons(v->hint1Button.Get(), v->hint2Button.Get(), v->hint3Button.Get(), false);
  UpdateDictionaryButtonState(true);
}

// onComplete is called at once and does not wait for the tiles, whose entrance starts 0.2 s later.
// The dialog may be gone by then, so the callback checks its reference first.
void BaseConnectPuzzleDialog::PlayPuzzleEnterAnim(bool, Action onComplete) {
  engine::Ref<BaseConnectPuzzleDialog> self(this);
  Delay(0.2, [self] {
    BaseConnectPuzzleDialog* d = self.Get();
    if (d && d->PuzzleView() && d->PuzzleView()->selectAreaView) d->PuzzleView()->selectAreaView->PlayEnterAnim();
  });
  if (onComplete) onComplete();
}

bool BaseConnectPuzzleDialog::HasBoard() const {
  const ConnectPuzzleModel* m = Model();
  return m && !m->GetMapData().empty();
}

int BaseConnectPuzzleDialog::ReceivedCoinLetters() const {
  const ConnectPuzzleModel* m = Model();
  int n = 0;
  if (!m) return n;
  for (const ConnectPuzzleModel::Row& row : m->GetMapData()) {
    // The && chain is evaluated before the conditional, so a letter adds 1 only if it exists,
    // carries a coin and that coin was received.
    for (const auto& letter : row) n += letter && letter->HasCoin() && letter->IsCoinReceived() ? 1 : 0;
  }
  return n;
}

// These are the states in which the player has control. During WaitAnim or after Finish no
// snapshot is taken.
bool BaseConnectPuzzleDialog::CanSaveSnapshot() {
  return state == State::Play || state == State::WaitSelectTarget || state == State::Linking;
}

// The slots are recycled before the list is cleared, because the list is how this dialog reaches
// them; clearing it first would leave them on the board.
void BaseConnectPuzzleDialog::ClearPuzzle() {
  for (auto& row : ConnectLetterTargetViews) {
    for (const auto& ref : row)
      if (ConnectLetterTargetView* view = ref.Get()) view->Recycle();
    row.clear();
  }
  ConnectLetterTargetViews.clear();
  if (BaseConnectPuzzleView* v = PuzzleView(); v && v->selectAreaView) v->selectAreaView->Clear();
}

// ClearPuzzle handles only slots and tiles, so hint views and letters in flight are cleared
// separately.
void BaseConnectPuzzleDialog::RecycleAllReusable() {
  ClearPuzzle();
  ClearHintViews();
  ClearFlyLetters();
}

// Returns null for an index out of range and for a slot that no longer exists, so callers test the
// result. Negative indexes are refused before the cast, which would turn them into huge values.
ConnectLetterTargetView* BaseConnectPuzzleDialog::GetLetterTargetView(int answerIndex, int letterIndex) const {
  if (answerIndex < 0 || answerIndex >= static_cast<int>(ConnectLetterTargetViews.size())) return nullptr;
  const auto& row = ConnectLetterTargetViews[static_cast<std::size_t>(answerIndex)];
  if (letterIndex < 0 || letterIndex >= static_cast<int>(row.size())) return nullptr;
  return row[static_cast<std::size_t>(letterIndex)].Get();
}

// ---- judging ----

void BaseConnectPuzzleDialog::CheckResult(const std::string& word) { JudgeLinkedWord(this, word); }

ConnectLetterTargetView* BaseConnectPuzzleDialog::GetCurrentHitLetterView(
    const engine::PointerEventData& eventData) const {
  return HitView<ConnectLetterTargetView>(eventData);
}

void BaseConnectPuzzleDialog::OnPointerDown(engine::PointerEventData& eventData) {
  // The last argument is true only while the player is choosing a target, which sets that tap
  // apart from an ordinary one.
  TapBoardCell(this, GetCurrentHitLetterView(eventData), state == State::WaitSelectTarget);
}

std::vector<ConnectPuzzleData::AnswerData> BaseConnectPuzzleDialog::AnswersThrough(
    const ConnectLetterTargetView& slot) const {
  const ConnectPuzzleModel* m = Model();
  if (!m || !slot.GetLetterModel()) return {};
  return m->GetPassPositionAnswers(*slot.GetLetterModel());
}

// ---- answers ----

void BaseConnectPuzzleDialog::OnLinkRight(const ConnectPuzzleData::AnswerData& answer) {
  if (ConnectPuzzleModel* m = Model()) PlayLinkRight(this, answer, m->GetAnswerLetterModels(answer));
}

// Updates the model only and returns the letters whose slots must then change. Letters are
// compared by pointer, so one shared by two answers appears once: two 4-letter answers with a
// common letter give 7 entries, and its slot plays its animation once.
std::vector<ConnectPuzzleModel::LetterModelPtr> BaseConnectPuzzleDialog::ChangeSolvedAnswerModel(
    const std::vector<ConnectPuzzleData::AnswerData>& answers) {
  std::vector<ConnectPuzzleModel::LetterModelPtr> out;
  ConnectPuzzleModel* m = Model();
  if (!m) return out;
  for (const auto& answer : answers) {
    m->SpellAnswer(answer);
    for (const auto& letter : m->GetAnswerLetterModels(answer)) {
      if (std::find(out.begin(), out.end(), letter) == out.end()) out.push_back(letter);
    }
  }
  return out;
}

void BaseConnectPuzzleDialog::PlayAnswerSolved(const std::vector<ConnectPuzzleModel::LetterModelPtr>& letters,
                                               bool fromHint) {
  for (const auto& letter : letters) {
    if (ConnectLetterTargetView* view = GetLetterTargetView(letter->AnswerIndex(), letter->LetterIndex())) {
      view->BeSpelled(true, fromHint);
    }
  }
}

void BaseConnectPuzzleDialog::HighLightLastAnswer(const ConnectPuzzleData::AnswerData& answer) {
  StartCoroutine(AutoHighLightAnim(answer));
}

// The answer is taken by value because the coroutine runs on after its caller's reference may have
// ended. A 5-letter answer is swept in 0.5 s and rests 3 s, so the sweep repeats every 3.5 s. The
// state is tested between sweeps, so one already begun runs to its end. Slots are looked up again
// at each step, as they may be recycled during a wait.
engine::Task BaseConnectPuzzleDialog::AutoHighLightAnim(ConnectPuzzleData::AnswerData answer) {
  ConnectPuzzleModel* m = Model();
  if (!m) co_return;
  const auto letters = m->GetAnswerLetterModels(answer);
  co_await engine::WaitForSeconds(0.5);
  while (state != State::Finish) {
    for (const auto& letter : letters) {
      if (ConnectLetterTargetView* view = GetLetterTargetView(letter->AnswerIndex(), letter->LetterIndex())) {
        view->BeLast();
      }
      co_await engine::WaitForSeconds(0.1);
    }
    co_await engine::WaitForSeconds(3.0);
  }
}

// Nothing in the model changes for a word already found; the slots, the linked area and a sound
// only point it out.
void BaseConnectPuzzleDialog::OnLinkDuplicate(const ConnectPuzzleData::AnswerData& answer) {
  if (ConnectPuzzleModel* m = Model()) {
    for (const auto& letter : m->GetAnswerLetterModels(answer)) {
      if (ConnectLetterTargetView* view = GetLetterTargetView(letter->AnswerIndex(), letter->LetterIndex())) {
        view->DoDuplicateSpelledAnim();
      }
    }
  }
  if (BaseConnectPuzzleView* v = PuzzleView(); v && v->linkedAreaView) v->linkedAreaView->DoDuplicateExtraAnim();
  PlayWordLinkSound("e_game_word_repeat");
}

// ---- completion ----

bool BaseConnectPuzzleDialog::CheckLevelComplete(float delay) {
  ConnectPuzzleModel* m = Model();
  // Refusing in Finish keeps a second check, such as one from an animation that ends late, from
  // finishing the level again.
  if (!m || !m->IsFillCompleted() || state == State::Finish) return false;
  FinishLevel(delay);
  return true;
}

void BaseConnectPuzzleDialog::OnPuzzleClear() { PlayClearSequence(this); }

void BaseConnectPuzzleDialog::PlayDialogExitAnim(std::function<void()> onCompleted) {
  UIManager::Instance()->PopDialog(this, std::move(onCompleted), ShiftDir::None);
}

// ---- buttons ----

void BaseConnectPuzzleDialog::OnShuffleButtonClick() {
  BaseConnectPuzzleView* v = PuzzleView();
  if (state != State::Play || !v || !v->selectAreaView) return;
  PlayWordLinkSound("click");
  // The state changes before Shuffle is called: if the callback came at once, setting it
  // afterwards would leave the board stuck in WaitAnim. Until the callback restores Play, the
  // other buttons ignore taps.
  state = State::WaitAnim;
  engine::Ref<BaseConnectPuzzleDialog> self(this);
  v->selectAreaView->Shuffle([self] {
    if (BaseConnectPuzzleDialog* d = self.Get()) d->state = State::Play;
  });
}

void BaseConnectPuzzleDialog::OnExtraButtonClick() {
  if (state != State::Play || !puzzleData) return;
  PlayWordLinkSound("click");
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::EXTRA_BTN));
  EventManager::GlobalSend(SceneEvents::OpenExtraWordDialog::Create(puzzleData->ExtraFound()));
}

void BaseConnectPuzzleDialog::OnDictionaryButtonClick() {
  if (state != State::Play || !puzzleData) return;
  PlayWordLinkSound("click");
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::DIC));
  EventManager::GlobalSend(SceneEvents::OpenDictionaryDialog::Create(puzzleData->WordFound(), DictionaryType::Multi));
}

void BaseConnectPuzzleDialog::UpdateRvSlotState(bool immediately) {
  if (RewardedVideoReady()) {
    ShowRvSlot(immediately);
  } else {
    HideRvSlot(immediately);
  }
}

void BaseConnectPuzzleDialog::ShowRvSlot(bool immediately) {
  // A repeated event for a slot already showing stops here, so the animation does not restart;
  // immediately overrides that. The flag is set before the view is checked, so it follows the
  // request even with no view.
  if (isRvSlotShowing && !immediately) return;
  isRvSlotShowing = true;
  BaseConnectPuzzleView* v = PuzzleView();
  if (!v) return;
  GameUtils::PlayAnim(v->rvSlotGo.Get(), "anim_RvSlot_appear", false, immediately);
  if (v->rvButton && v->rvButton->targetGraphic()) v->rvButton->targetGraphic()->SetRaycastTarget(true);
}

void BaseConnectPuzzleDialog::HideRvSlot(bool immediately) {
  if (!isRvSlotShowing && !immediately) return;
  isRvSlotShowing = false;
  BaseConnectPuzzleView* v = PuzzleView();
  if (!v) return;
  GameUtils::PlayAnim(v->rvSlotGo.Get(), "anim_RvSlot_disappear", false, immediately);
  // The slot is animated away and not deactivated here, so its graphic must stop taking touches,
  // or the hidden button could still be pressed. ShowRvSlot turns this back on.
  if (v->rvButton && v->rvButton->targetGraphic()) v->rvButton->targetGraphic()->SetRaycastTarget(false);
}

void BaseConnectPuzzleDialog::OnRvButtonClick() {
  // In any other state, such as a running shuffle or a finished level, the tap is dropped and no
  // ad starts.
  if (state != State::Play) return;
  WatchRewardedAdForCoins();
}
