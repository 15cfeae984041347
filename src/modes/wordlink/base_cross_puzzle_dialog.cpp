/*
 * Runs the Cross puzzle screen, a grid of letter cells filled by words linked on a letter wheel or
 * by hints. The prefabs are registered in the object pool first; then the model is built, the
 * cells are laid out from it and the buttons are bound. From then on the model holds the truth and
 * the cells show it: a solved or repeated word becomes a list of letter models, and each model's
 * column and row lead to its cell. One state value gates saving and several buttons, while
 * coroutines keep pulsing the coin word and the last answer.
 */
#include "modes/wordlink/base_cross_puzzle_dialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/property_events.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/tables/table_manager.h"
#include "data/user_data.h"
#include "engine/animation/animation.h"
#include "engine/log.h"
#include "runtime/ad_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/reusable_game_object_manager.h"
#include "ui/dynamic_mask.h"
#include "ui/guide_layer.h"
#include "ui/guider.h"

namespace {
constexpr const char* TAG = "CrossPuzzle";
constexpr const char* COIN_GUIDE = "guide_coin_letter_target";
}  // namespace

void BaseCrossPuzzleDialog::Init(int lv, engine::Color theme, int squareColor) {
  // The pools have to be registered before the base Init, because the layout steps fetch cells and
  // wheel letters from them.
  if (BaseCrossPuzzleView* v = PuzzleView()) {
    RegisterPool(ReusableGameObjectType::CrossLetterSelectView, v->letterSelectPrefab);
    RegisterPool(ReusableGameObjectType::CrossTargetLetterView, v->letterTargetPrefab);
    RegisterPool(ReusableGameObjectType::CrossLetterFlyView, v->letterFlyPrefab);
    RegisterPool(ReusableGameObjectType::CrossHint1View, v->hint1Prefab);
    RegisterPool(ReusableGameObjectType::CrossHint2View, v->hint2Prefab);
    RegisterPool(ReusableGameObjectType::CrossHint3View, v->hint3Prefab);
    RegisterPool(ReusableGameObjectType::StarView, v->hint3StarPrefab);
  }
  BasePuzzleDialog::Init(lv, theme, squareColor);
}

void BaseCrossPuzzleDialog::InitModel() {
  model = std::make_unique<CrossPuzzleModel>();
  model->Init(puzzleData.get());
}

// The target display comes first because InitGuider reads the cell size, the scale and the cells
// it sets up.
void BaseCrossPuzzleDialog::InitDesk(bool) {
  InitTargetDisplay();
  InitLinkedDisplay();
  InitEncourageDisplay();
  InitSelectArea();
  InitGuider();
  StartCoroutine(DoCheckPlayCoinAnswerAnim());
}

// Creates a cell view for each grid position that holds a letter, scales the grid to fit its root,
// and restores filled, hinted and coin cells from the model, so a fresh and a resumed board take
// the same path.
void BaseCrossPuzzleDialog::InitTargetDisplay() {
  BaseCrossPuzzleView* v = PuzzleView();
  CrossPuzzleModel* m = Model();
  CrossPuzzleModel::MapModel* map = m ? m->GetMapModel() : nullptr;
  if (!v || !v->targetDisplayRoot || !map) {
    engine::Log::Error(TAG, "no grid to lay out for level " + std::to_string(level));
    return;
  }
  gridWidth = map->Width();
  gridHeight = map->Height();
  // One entry per grid position, column by column, at x * gridHeight + y. On a grid 4 high, x = 2
  // and y = 3 is entry 11. Positions without a letter keep an empty Ref, so a lookup there gives
  // null.
  letterTargetViewsMap.assign(static_cast<std::size_t>(gridWidth) * static_cast<std::size_t>(gridHeight), {});

  // The cell size is read on a pooled cell handed back at once.
  if (engine::GameObject* probe =
          ReusableGameObjectManager::Instance()->Fetch(ReusableGameObjectType::CrossTargetLetterView)) {
    auto* rt = dynamic_cast<engine::RectTransform*>(probe->transform());
    targetLetterSize = rt ? rt->rect().width : 0.0f;
    ReusableGameObjectManager::Instance()->Recycle(ReusableGameObjectType::CrossTargetLetterView, probe);
  }
  const float s = targetLetterSize;
  engine::RectTransform* root = v->targetDisplayRoot.Get();
  const float W = root->rect().width;
  const float H = root->rect().height;
  float scale = 1.0f;
  // Height is fitted first, then width at the scale found so far, so the result suits both and
  // never exceeds 1. With cells of 100, a grid 10 wide and 8 high and a root of 600 by 600, height
  // gives 600 / 800 = 0.75; the width is then 750, too wide, and gives 600 / 1000 = 0.6. A cell
  // size of 0 skips both divisions.
  if (s * gridHeight > H && s > 0) scale = H / (s * gridHeight);
  if (s * gridWidth * scale > W && s > 0) scale = W / (s * gridWidth);
  // The root carries the scale, so the cells below keep scale one and are placed in unscaled
  // units.
  root->SetLocalScale({scale, scale, scale});
  targetLetterScale = scale;

  for (int x = 0; x < gridWidth; ++x) {
    for (int y = 0; y < gridHeight; ++y) {
      CrossPuzzleModel::LetterModelPtr cell = map->GetLetterModel(x, y);
      if (!cell) continue;
      engine::GameObject* go =
          ReusableGameObjectManager::Instance()->Fetch(ReusableGameObjectType::CrossTargetLetterView);
      auto* view = go ? go->GetComponent<CrossLetterTargetView>() : nullptr;
      if (!view) continue;
      engine::Transform* t = go->transform();
      t->SetParent(root, false);
      // A pooled cell may come back with the scale, turn and look of its last use, so all of these
      // are set again before the new letter is shown.
      t->SetLocalScale(engine::Vector3::One());
      t->SetLocalRotationZ(0.0f);
      // Places the grid evenly around the root's origin, with y growing downwards. With cells of
      // 100 on a grid 5 wide and 3 high, cell (0, 0) lands at (-200, 100) and cell (2, 1) at the
      // origin.
      t->SetLocalPosition({s * (x + 0.5f - gridWidth / 2.0f), -s * (y + 0.5f - gridHeight / 2.0f), 0});
      view->Reset();
      view->SetThemeColor(themeColor, squareColorIndex);
      view->SetLetterModel(cell);
      view->ResetAnimState();
      // Filled wins over hinted, and hinted over a coin, so a hinted cell shows no coin here even
      // if its coin has not been received.
      if (cell->GetState() == CrossPuzzleModel::LetterModel::State::Filled) {
        view->BeSpelled(false);
      } else {
        view->BeEmpty();
        if (cell->IsHinted()) {
          view->BeHinted(false);
        } else if (canShowCoin && cell->HasCoin() && !cell->IsCoinReceived()) {
          view->ShowCoin();
        }
      }
      // Each view is kept twice: in creation order for recycling and the exit animation, and by
      // position for lookups.
      allTargetLetters.emplace_back(view);
      letterTargetViewsMap[static_cast<std::size_t>(x * gridHeight + y)] = view;
    }
  }
  // The model may already have a last answer when the board opens, so its highlight can start here
  // without waiting for a linked word.
  std::optional<CrossAnswerData> last;
  if (m->GetLastAnswer(last) && last) HighLightLastAnswer(*last);
}

void BaseCrossPuzzleDialog::InitLinkedDisplay() {
  BaseCrossPuzzleView* v = PuzzleView();
  if (!v || !v->linkedAreaView) return;
  v->linkedAreaView->Init(themeColor);
  v->linkedAreaView->gameObject()->SetActive(false);
}

void BaseCrossPuzzleDialog::InitEncourageDisplay() {
  encIndex = 0;
  if (BaseCrossPuzzleView* v = PuzzleView(); v && v->screenEdgeEncourageDisplay) v->screenEdgeEncourageDisplay->Init();
}

void BaseCrossPuzzleDialog::InitSelectArea() {
  BaseCrossPuzzleView* v = PuzzleView();
  CrossPuzzleData* data = PuzzleData();
  if (!v || !v->selectAreaView || !data) return;
  v->selectAreaView->Init<CrossLetterSelectView>(data->Letters(), ReusableGameObjectType::CrossLetterSelectView,
                                                 themeColor, this);
}

void BaseCrossPuzzleDialog::InitUI() { UpdateExtraWordCount(); }

void BaseCrossPuzzleDialog::InitButtons() {
  BaseCrossPuzzleView* v = PuzzleView();
  if (!v) return;
  InitHintButtons(v->hint1 ? v->hint1->boosterButton.Get() : nullptr,
                  v->hint2 ? v->hint2->boosterButton.Get() : nullptr,
                  v->hint3 ? v->hint3->boosterButton.Get() : nullptr, true);
  BindClick(v->shuffleButton.Get(), &BaseCrossPuzzleDialog::OnShuffleButtonClick);
  BindClick(v->extraWordButton.Get(), &BaseCrossPuzzleDialog::OnExtraWordButtonClick);
  BindClick(v->rewardedAdButton.Get(), &BaseCrossPuzzleDialog::OnRewardedAdButtonClick);
  InitRewardedAdCountText();
  GetEventComp()->Listen<PropertyEvents::RewardedAdAvaliable>(
      [this](const PropertyEvents::RewardedAdAvaliable& e) { UpdateRewardedAd(e.avaliable); });
  // Before the ad service has started nobody answers the listen: no video is ready then.
  if (!AdManager::InstanceIfExists()) UpdateRewardedAd(false);
  BindClick(v->dictionaryButton.Get(), &BaseCrossPuzzleDialog::OnDictionaryButtonClick);
  UpdateDictionaryButtonState(false);
}

bool BaseCrossPuzzleDialog::HasBoard() const {
  const CrossPuzzleModel* m = Model();
  return m && m->GetMapModel();
}

// Play, linking and choosing a hint target may be saved. In any other state, Finish among them,
// the snapshot is refused.
bool BaseCrossPuzzleDialog::CanSaveSnapshot() {
  return state == State::Play || state == State::Linking || state == State::WaitSelectTarget;
}

// Views go back to the pool, then both containers are emptied together, so no later lookup can
// return a cell that has been recycled.
void BaseCrossPuzzleDialog::ClearPuzzle() {
  for (const auto& ref : allTargetLetters)
    if (CrossLetterTargetView* view = ref.Get()) view->Recycle();
  allTargetLetters.clear();
  letterTargetViewsMap.clear();
  if (BaseCrossPuzzleView* v = PuzzleView(); v && v->selectAreaView) v->selectAreaView->Clear();
}

void BaseCrossPuzzleDialog::RecycleAllReusable() {
  ClearPuzzle();
  ClearFlyLetters();
  ClearHintViews();
}

CrossLetterTargetView* BaseCrossPuzzleDialog::GetLetterTargetView(int x, int y) const {
  // Testing x and y separately matters: on a grid 4 high, (1, -1) would give index 3, a real cell
  // of column 0. The size test below covers calls after ClearPuzzle, which empties the map but
  // leaves width and height as they were.
  if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight) return nullptr;
  const std::size_t i = static_cast<std::size_t>(x * gridHeight + y);
  return i < letterTargetViewsMap.size() ? letterTargetViewsMap[i].Get() : nullptr;
}

// ---- judging ----

void BaseCrossPuzzleDialog::CheckResult(const std::string& word) { JudgeLinkedWord(this, word); }

CrossLetterTargetView* BaseCrossPuzzleDialog::GetCurrentHitLetterView(const engine::PointerEventData& eventData) const {
  return HitView<CrossLetterTargetView>(eventData);
}

void BaseCrossPuzzleDialog::OnPointerDown(engine::PointerEventData& eventData) {
  // The flag tells the shared handler whether the tap is choosing a cell for a hint or is an
  // ordinary tap on the board.
  TapBoardCell(this, GetCurrentHitLetterView(eventData), state == State::WaitSelectTarget);
}

// Answers are looked up by the cell's position, so a cell where two words cross can give more than
// one.
std::vector<CrossAnswerData> BaseCrossPuzzleDialog::AnswersThrough(const CrossLetterTargetView& cell) const {
  const CrossPuzzleModel* m = Model();
  if (!m || !cell.Model()) return {};
  return m->GetPassPositionAnswers(cell.Model()->X(), cell.Model()->Y());
}

// ---- answers ----

void BaseCrossPuzzleDialog::OnLinkRight(const CrossAnswerData& answer) {
  CrossPuzzleModel* m = Model();
  if (!m || !m->GetMapModel()) return;
  PlayLinkRight(this, answer, m->GetMapModel()->GetAnswerLetterModels(answer));
}

// The coin log is sent after the cells are played, and it sends nothing if no coins have been
// gathered.
void BaseCrossPuzzleDialog::ShowSolvedByHints(const std::vector<CrossPuzzleModel::LetterModelPtr>& letters) {
  PlayAnswerSolved(letters);
  LogCharCoinGet();
}

// Marks the answers as spelled in the model and returns the letters to animate, in the order first
// met. A letter where two of the answers cross is listed once, so its cell is not played twice.
std::vector<CrossPuzzleModel::LetterModelPtr> BaseCrossPuzzleDialog::ChangeSolvedAnswerModel(
    const std::vector<CrossAnswerData>& answers) {
  std::vector<CrossPuzzleModel::LetterModelPtr> out;
  CrossPuzzleModel* m = Model();
  if (!m) return out;
  for (const CrossAnswerData& answer : answers) {
    m->SpellAnswer(answer);
    for (const auto& letter : m->GetMapModel()->GetAnswerLetterModels(answer)) {
      if (std::find(out.begin(), out.end(), letter) == out.end()) out.push_back(letter);
    }
  }
  return out;
}

void BaseCrossPuzzleDialog::PlayAnswerSolved(const std::vector<CrossPuzzleModel::LetterModelPtr>& letters) {
  for (const auto& letter : letters) {
    if (CrossLetterTargetView* view = GetLetterTargetView(letter->X(), letter->Y())) view->BeSpelled(true);
  }
}

int BaseCrossPuzzleDialog::ReceivedCoinLetters() const {
  const CrossPuzzleModel* m = Model();
  const CrossPuzzleModel::MapModel* map = m ? m->GetMapModel() : nullptr;
  int n = 0;
  if (!map) return n;
  // Null entries are grid positions without a letter and count as zero.
  for (const auto& cell : map->GetMapData()) n += cell && cell->HasCoin() && cell->IsCoinReceived() ? 1 : 0;
  return n;
}

// The amount comes from config row 1, and a missing row makes a coin letter worth 0.
int BaseCrossPuzzleDialog::LetterCoinValue() const {
  auto row = TableManager::Instance().GetGameConfigByID(1);
  return row ? row->LevelRewardCoinGp() : 0;
}

// Reports the gathered letter coins as one entry and clears the tally, so a second call without
// new coins sends nothing.
void BaseCrossPuzzleDialog::LogCharCoinGet() {
  if (cachedCharCoin <= 0) return;
  EventManager::GlobalSend(BIEvents::LogCoinGet::Create(cachedCharCoin, BIEvents::LogCoinGet::Reason::COIN_CHAR));
  cachedCharCoin = 0;
}

void BaseCrossPuzzleDialog::HighLightLastAnswer(const CrossAnswerData& answer) {
  StartCoroutine(AutoHighLightAnim(answer));
}

// After half a second it sweeps along the answer, one letter every 0.1 s, rests 3 s and starts
// again; five letters make a round of 3.5 s. The state is tested once per round, so a sweep
// already begun runs to its end after Finish. The answer is a copy because the coroutine outlives
// the call that starts it.
engine::Task BaseCrossPuzzleDialog::AutoHighLightAnim(CrossAnswerData answer) {
  CrossPuzzleModel* m = Model();
  if (!m || !m->GetMapModel()) co_return;
  const auto letters = m->GetMapModel()->GetAnswerLetterModels(answer);
  co_await engine::WaitForSeconds(0.5);
  while (state != State::Finish) {
    for (const auto& letter : letters) {
      // The cell is looked up anew at every step, since the board may have been cleared during a
      // wait; a missing one is skipped.
      if (CrossLetterTargetView* view = GetLetterTargetView(letter->X(), letter->Y())) view->BeLast();
      co_await engine::WaitForSeconds(0.1);
    }
    co_await engine::WaitForSeconds(3.0);
  }
}

// A repeated word leaves the model as it is. Its cells play an animation along the word's
// direction, the linked area plays its own, and a sound follows.
void BaseCrossPuzzleDialog::OnLinkDuplicate(const CrossAnswerData& answer) {
  CrossPuzzleModel* m = Model();
  if (m && m->GetMapModel()) {
    for (const auto& letter : m->GetMapModel()->GetAnswerLetterModels(answer)) {
      if (CrossLetterTargetView* view = GetLetterTargetView(letter->X(), letter->Y())) {
        view->DoDuplicateSpelledAnim(answer.IsVertical());
      }
    }
  }
  if (BaseCrossPuzzleView* v = PuzzleView(); v && v->linkedAreaView) v->linkedAreaView->DoDuplicateExtraAnim();
  PlayWordLinkSound("e_game_word_repeat");
}

void BaseCrossPuzzleDialog::PlayExtraWordSounds() {
  WordLinkPuzzleDialog::PlayExtraWordSounds();
  PlayWordLinkSound("e_game_word_piggybank");
}

// ---- completion ----

bool BaseCrossPuzzleDialog::CheckLevelComplete(float delay) {
  CrossPuzzleModel* m = Model();
  // A level already in Finish is not finished again, although its board is still full. True means
  // that this call ended the level.
  if (!m || !m->IsFillCompleted() || state == State::Finish) return false;
  FinishLevel(delay);
  return true;
}

void BaseCrossPuzzleDialog::OnPuzzleClear() { PlayClearSequence(this); }

// Touch is switched off first, then sounds and cell animations are spread out by delays and the
// dialog is popped after 0.5 s. The callbacks hold Refs because the dialog or a cell may be gone
// when they run.
void BaseCrossPuzzleDialog::PlayDialogExitAnim(std::function<void()> onCompleted) {
  SetTouchEnabled(false);
  engine::Ref<BaseCrossPuzzleDialog> self(this);
  for (int i = 0; i < 7; ++i) {
    // The seven sounds start 0.16 s apart, the last at 0.96 s. One that falls due after the dialog
    // is gone is dropped by the Ref test.
    Delay(i * 0.08 * 2, [self] {
      if (BaseCrossPuzzleDialog* d = self.Get()) d->PlayWordLinkSound("close");
    });
  }
  const int count = static_cast<int>(allTargetLetters.size());
  for (int j = 0; j < count; ++j) {
    engine::Ref<CrossLetterTargetView> cell = allTargetLetters[static_cast<std::size_t>(count - 1 - j)];
    // Starts are spread evenly over half a second, from the last cell created to the first: three
    // cells start at 0, 0.25 and 0.5 s. A single cell takes 0, as the formula would divide by
    // zero.
    const double at = count > 1 ? j * 0.5 / (count - 1) : 0.0;
    Delay(at, [cell] {
      if (CrossLetterTargetView* view = cell.Get()) GameUtils::PlayDefaultAnim(view->gameObject());
    });
  }
  Delay(0.5, [self, done = std::move(onCompleted)] {
    if (BaseCrossPuzzleDialog* d = self.Get()) UIManager::Instance()->PopDialog(d, done, ShiftDir::None);
  });
}

// ---- buttons ----

void BaseCrossPuzzleDialog::OnShuffleButtonClick() {
  BaseCrossPuzzleView* v = PuzzleView();
  if (!v || !v->selectAreaView) return;
  // Touch stays off until the wheel reports the shuffle done. The missing-wheel return stands
  // above this line, so it cannot leave touch off with no callback to restore it.
  SetTouchEnabled(false);
  engine::Ref<BaseCrossPuzzleDialog> self(this);
  v->selectAreaView->Shuffle([self] {
    if (BaseCrossPuzzleDialog* d = self.Get()) d->SetTouchEnabled(true);
  });
  PlayWordLinkSound("e_game_shuffle");
}

void BaseCrossPuzzleDialog::OnExtraWordButtonClick() {
  // Accepted in Play alone, so the extra word window does not open during a link or while a hint
  // waits for its cell.
  if (state != State::Play || !puzzleData) return;
  PlayWordLinkSound("click");
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::EXTRA_BTN));
  EventManager::GlobalSend(SceneEvents::OpenExtraWordDialog::Create(puzzleData->ExtraFound()));
}

// Needs the puzzle data but tests no state, unlike the extra word and setting buttons. It passes
// the words found so far to the page type that lists several.
void BaseCrossPuzzleDialog::OnDictionaryButtonClick() {
  if (!puzzleData) return;
  PlayWordLinkSound("click");
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::DIC));
  EventManager::GlobalSend(SceneEvents::OpenDictionaryDialog::Create(puzzleData->WordFound(), DictionaryType::Multi));
}

void BaseCrossPuzzleDialog::OnSettingButtonClick() {
  if (state != State::Play) return;
  PlayWordLinkSound("click");
  // Sent through the dialog's own event component, whereas the extra word and dictionary buttons
  // send globally.
  GetEventComp()->Send(SceneEvents::OpenSettingDialog::Create());
}

void BaseCrossPuzzleDialog::UpdateRewardedAd(bool avaliable) {
  if (BaseCrossPuzzleView* v = PuzzleView(); v && v->rewardedAdButton) v->rewardedAdButton->SetInteractable(avaliable);
}

void BaseCrossPuzzleDialog::OnRewardedAdButtonClick() { WatchRewardedAdForCoins(); }

// ---- the coin answer's pulse and guide ----

void BaseCrossPuzzleDialog::InitGuider() {
  CrossPuzzleData* data = PuzzleData();
  // A full board resumed has no coin left to spell: it goes straight to its clear.
  if (!canShowCoin || !data || resumedFull) return;
  const std::optional<CrossAnswerData> coinAnswer = data->CoinAnswers();
  if (!coinAnswer) return;
  const float s = targetLetterSize;
  const float k = targetLetterScale;
  const int n = coinAnswer->Length();
  const bool vertical = coinAnswer->IsVertical();
  // Size of the opening in the mask: the word's length by one cell, with 40 added to each side
  // before scaling, and swapped for a vertical word. For four letters across, with cells of 100 at
  // scale 0.5, it is (400 + 40) * 0.5 = 220 by (100 + 40) * 0.5 = 70.
  const float width = vertical ? (s + 40) * k : (s * n + 40) * k;
  const float height = vertical ? (s * n + 40) * k : (s + 40) * k;
  CrossLetterTargetView* first = GetLetterTargetView(coinAnswer->X(), coinAnswer->Y());
  CrossLetterTargetView* last = vertical ? GetLetterTargetView(coinAnswer->X(), coinAnswer->Y() + n - 1)
                                         : GetLetterTargetView(coinAnswer->X() + n - 1, coinAnswer->Y());
  // The opening is centred between the two end cells, so without both of them there is no guide
  // and the level goes on without it.
  if (!first || !last) {
    engine::Log::Warning(TAG, "the coin answer has no cells on the grid; no coin guide");
    return;
  }
  const engine::Vector3 centre = (first->transform()->position() + last->transform()->position()) * 0.5f;
  constexpr float CORNER = 20.0f;

  guider = std::make_unique<Guider>();
  engine::Ref<BaseCrossPuzzleDialog> self(this);
  // The first handler opens the step, the second closes it. The centre is captured as a world
  // position and turned into the mask's space when the step begins. The button triggers the step's
  // end, which fades the layer out over 0.25 s and hides it once the fade is done.
  guider->CreateGuideStep(
      COIN_GUIDE,
      [self, centre, width, height](GuideStep&) {
        GuideLayer::Show();
        if (DynamicMask* mask = GuideLayer::GetDynamicMask()) {
          mask->Show();
          mask->SetAlpha(1);
          const engine::Vector3 local = mask->WorldToLocalPos(centre);
          mask->SetRoundedRectMask(local.x, local.y, width, height, CORNER, false);
        }
        GuideLayer::ShowMsgBox(0, 0, "Spell bonus word to collect coin!");
        // Alpha is set to 0 before the fade, so the mask and message come in together from nothing
        // over 0.5 s.
        GuideLayer::SetAlpha(0);
        GuideLayer::FadeTo(1, 0.5f, nullptr);
        GuideLayer::ShowContinueButton(0, -400, "Got It", [self] {
          // The dialog owns the guider, so both are tested: the button may be pressed after either
          // has gone.
          if (BaseCrossPuzzleDialog* d = self.Get(); d && d->guider) d->guider->TriggerGuideEnd(COIN_GUIDE);
        });
      },
      [](GuideStep&) { GuideLayer::FadeTo(0, 0.25f, [] { GuideLayer::Hide(); }); });
  guider->TriggerGuideBegin(COIN_GUIDE);
}

// The first pulse comes after 1 s and the next ones 5 s apart. The loop has no end condition of
// its own; PlayCoinAnswerAnim decides on each round whether there is anything to pulse.
engine::Task BaseCrossPuzzleDialog::DoCheckPlayCoinAnswerAnim() {
  co_await engine::WaitForSeconds(1.0);
  while (true) {
    PlayCoinAnswerAnim();
    co_await engine::WaitForSeconds(5.0);
  }
}

void BaseCrossPuzzleDialog::PlayCoinAnswerAnim() {
  CrossPuzzleData* data = PuzzleData();
  CrossPuzzleModel* m = Model();
  if (!data || !m || !m->GetMapModel()) return;
  const std::optional<CrossAnswerData> coinAnswer = data->CoinAnswers();
  if (!coinAnswer) return;
  int k = 0;
  for (const auto& letter : m->GetMapModel()->GetAnswerLetterModels(*coinAnswer)) {
    // Letters without a coin to collect are skipped before k moves on, so the rest start 0.1 s
    // apart without gaps. If two of five coins have been received, the other three start at 0, 0.1
    // and 0.2 s; once all are received, nothing plays.
    if (!letter->HasCoin() || letter->IsCoinReceived()) continue;
    if (CrossLetterTargetView* view = GetLetterTargetView(letter->X(), letter->Y())) view->PlayCoinAnim(0.1f * k);
    ++k;
  }
}
