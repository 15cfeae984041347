// The Spell board's set-up: pools, the target row and the tile rows, the enter and exit waves, the
// pitch ladder of typed letters, the buttons' wiring and the clean-up.
#include "modes/spell/base_spell_puzzle_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/property_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/tables/table_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/spell/spell_hint_views.h"
#include "modes/spell/spell_letter_views.h"
#include "runtime/audio_manager.h"
#include "runtime/ad_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/reusable_game_object_manager.h"
#include "screens/stack/booster_view.h"

namespace {

constexpr const char* TAG = "SpellPuzzle";

// Gives nullptr when no game runtime exists; callers then fall back to a count of 0 or skip the
// step.
UserData* PlayerData() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  return runtime ? &runtime->GetUserData() : nullptr;
}

// Without a UI manager a canvas of 1080 by 1920 is assumed, so the layout sums still have a width
// to work with.
engine::Vector2 CanvasSize() {
  UIManager* ui = UIManager::InstanceIfExists();
  return ui ? ui->GetCanvasSize() : engine::Vector2{1080, 1920};
}

// The appear and leave waves: a delay proportional to x over the row's width, so every wave spans
// `span` seconds whatever the width (all at once for a single column).
float WaveDelay(float offset, float width, float span) { return width > 0 ? offset / width * span : 0.0f; }

}  // namespace

// Gives nullptr both when there is no data and when the data is of another kind, so one null test
// in the callers covers the two cases.
SpellPuzzleData* BaseSpellPuzzleDialog::PuzzleData() const { return dynamic_cast<SpellPuzzleData*>(puzzleData.get()); }

SpellPuzzleModel* BaseSpellPuzzleDialog::Model() const { return dynamic_cast<SpellPuzzleModel*>(model.get()); }

// ---- layout -----------------------------------------------------------------------------------

std::vector<int> BaseSpellPuzzleDialog::GetLetterNumEachLine(int count) {
  // Tiles per row, from top to bottom. Each list adds up to count and no row has more than 4
  // tiles: 7 gives 4 and 3, 13 gives 4, 4, 4 and 1. A count outside 3 to 16 gives an empty list,
  // for which InitSelectArea logs an error and lays no tiles.
  switch (count) {
    case 3: return {3};
    case 4: return {2, 2};
    case 5: return {3, 2};
    case 6: return {3, 3};
    case 7: return {4, 3};
    case 8: return {4, 4};
    case 9: return {3, 3, 3};
    case 10: return {4, 3, 3};
    case 11: return {4, 4, 3};
    case 12: return {4, 4, 4};
    case 13: return {4, 4, 4, 1};
    case 14: return {4, 4, 4, 2};
    case 15: return {4, 4, 4, 3};
    case 16: return {4, 4, 4, 4};
    default: return {};
  }
}

engine::Vector2 BaseSpellPuzzleDialog::CalcSelectAreaSize(const std::vector<int>& rows, float w, float h) {
  // The widest row sets the width. Rows of 4 and 3 need four tile widths and three gaps across,
  // and two tile heights and one gap down; the margin is then added on all four sides.
  const int m = rows.empty() ? 0 : *std::max_element(rows.begin(), rows.end());
  const int l = static_cast<int>(rows.size());
  const float width = m > 0 ? m * w + TILE_SPACE_X * (m - 1) : 0.0f;
  const float height = l > 0 ? l * h + TILE_SPACE_Y * (l - 1) : 0.0f;
  return {width + 2 * TILE_MARGIN, height + 2 * TILE_MARGIN};
}

std::vector<engine::Vector3> BaseSpellPuzzleDialog::CalcSelectAreaLetterPostions(const std::vector<int>& rows, float w,
                                                                                 float h) {
  std::vector<engine::Vector3> positions;
  const int l = static_cast<int>(rows.size());
  // Positions are tile centres around the middle of the block, row by row from the top left, and
  // each row is centred by itself. With rows of 3 and 2, tiles of 100 by 100 and gaps of, say, 10,
  // the block is 210 high: the rows lie at y 55 and -55, the first at x -110, 0 and 110, the
  // second at x -55 and 55.
  const float blockHeight = l * h + TILE_SPACE_Y * (l - 1);
  for (int r = 0; r < l; ++r) {
    const int b = rows[static_cast<std::size_t>(r)];
    const float rowWidth = b * w + TILE_SPACE_X * (b - 1);
    const float y = blockHeight / 2 - (h + TILE_SPACE_Y) * r - h / 2;
    for (int j = 0; j < b; ++j) positions.push_back({w / 2 + (w + TILE_SPACE_X) * j - rowWidth / 2, y, 0});
  }
  return positions;
}

float BaseSpellPuzzleDialog::CalcTargetWidth(float& minX, float& maxX) const {
  // Starting both ends at 0 is harmless because the row is centred on 0. The width runs between
  // the outer slot centres, not their edges, so a single slot gives 0 and WaveDelay then gives no
  // delay.
  minX = 0;
  maxX = 0;
  for (const auto& ref : targetViews) {
    if (const SpellLetterTargetView* v = ref.Get()) {
      const float x = v->transform()->localPosition().x;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  }
  return maxX - minX;
}

float BaseSpellPuzzleDialog::CalcSelectWidth(float& minX, float& maxX) const {
  minX = 0;
  maxX = 0;
  // Reads the stored places rather than the tiles, so the result does not depend on how the tiles
  // were shuffled. Like the target width, it is measured between centres.
  for (const engine::Vector3& p : selectLetterPositions) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  return maxX - minX;
}

// ---- set-up -----------------------------------------------------------------------------------

void BaseSpellPuzzleDialog::Init(int lv, engine::Color theme, int squareColor) {
  // The pool kinds must be known before the board is laid out, since the two areas measure and
  // create their views through them.
  RegisterBoardTemplates();
  BasePuzzleDialog::Init(lv, theme, squareColor);
}

void BaseSpellPuzzleDialog::RegisterBoardTemplates() {
  BaseSpellPuzzleView* v = PuzzleView();
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  if (!v || !pool) return;
  const std::pair<ReusableGameObjectType, const engine::Template*> kinds[] = {
      {ReusableGameObjectType::SpellSelectLetterView, v->selectLetterPrefab},
      {ReusableGameObjectType::SpellTargetLetterView, v->targetLetterPrefab},
      {ReusableGameObjectType::SpellHint1View, v->hint1ViewPrefab},
      {ReusableGameObjectType::SpellHint2View, v->hint2ViewPrefab},
      {ReusableGameObjectType::SpellHint3View, v->hint3ViewPrefab},
      {ReusableGameObjectType::SpellExtraFly, v->extraFlyPrefab},
  };
  for (const auto& [kind, prefab] : kinds) {
    // The view may leave a template unset; that kind is then not registered from here.
    if (prefab) pool->RegisterReusable(kind, 0, prefab);
  }
}

// Borrows one pooled object to read its unscaled size and gives it straight back. The size is zero
// when there is no pool, no object or no RectTransform.
engine::Vector2 BaseSpellPuzzleDialog::MeasurePooled(ReusableGameObjectType kind) const {
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  engine::GameObject* go = pool ? pool->Fetch(kind, 0) : nullptr;
  if (!go) return {};
  auto* rt = go->transformAs<engine::RectTransform>();
  const engine::Vector2 size = rt ? rt->rect().size() : engine::Vector2{};
  pool->Recycle(kind, go, 0);
  return size;
}

void BaseSpellPuzzleDialog::InitModel() {
  BasePuzzleDialog::InitModel();
  // Without Spell data no Spell model is made; Model() then gives nullptr unless a Spell model is
  // already in place, and InitDesk leaves the board empty.
  if (!PuzzleData()) return;
  auto spellModel = std::make_unique<SpellPuzzleModel>();
  spellModel->Init(puzzleData.get());
  model = std::move(spellModel);
}

void BaseSpellPuzzleDialog::InitDesk(bool) {
  // The state stays Init through the building and the enter wave; OnInitCompleted moves it to
  // Play.
  state = State::Init;
  if (!Model()) {
    engine::Log::Error(TAG, "level " + std::to_string(level) + " small level " + std::to_string(smallLevel) +
                                " has no play state: the board stays empty");
    return;
  }
  InitTargetArea();
  InitSelectArea();
}

void BaseSpellPuzzleDialog::InitTargetArea() {
  BaseSpellPuzzleView* v = PuzzleView();
  SpellPuzzleModel* m = Model();
  if (!v || !m || !v->targetRoot) return;
  const float w = MeasurePooled(ReusableGameObjectType::SpellTargetLetterView).x;
  const int n = static_cast<int>(m->TargetLetters().size());
  // The full row: n slots, the n - 1 gaps between them and a margin at either end.
  const float a = w * n + SLOT_SPACE * (n - 1) + 2 * TARGET_MARGIN;
  const float canvasWidth = CanvasSize().x;
  // The row is only ever shrunk: one of 1350 on a canvas of 1080 gets the scale 0.8, while a
  // narrower one keeps 1. The root carries the scale, so the slot positions below stay in unscaled
  // units.
  targetScale = a > canvasWidth ? canvasWidth / a : 1.0f;
  v->targetRoot->SetLocalScale({targetScale, targetScale, 1});
  for (int i = 0; i < n; ++i) {
    // Slot centres run from left to right around 0. With 3 slots of 100, gaps of, say, 10 and
    // margins of 20, the row is 360 wide and the centres are -110, 0 and 110.
    const float x = -a / 2 + TARGET_MARGIN + w / 2 + i * (w + SLOT_SPACE);
    SpellLetterTargetView* slot = SpellLetterTargetView::Create(v->targetRoot.Get(), {x, 0, 0});
    if (!slot) {
      engine::Log::Error(TAG, "no slot template: the target row stays empty");
      return;
    }
    slot->SetThemeColor(themeColor, squareColorIndex);
    slot->Reset();
    const SpellLetterModelPtr& shown = m->TargetLetters()[static_cast<std::size_t>(i)];
    // The hint is tested apart from the fixed and filled states, and its letter comes from the
    // answer, so a slot can hold a hint and a different typed letter at once.
    if (m->IsBlankHinted(i)) {
      slot->SetHintLetter(std::make_shared<SpellLetterModel>(m->GetTargetChar(i), -1));
      slot->BeHinted(false);
    }
    const bool filled = m->IsBlankFilled(i);
    // Letters are shown for fixed and filled slots; any other slot is given nullptr so that a
    // pooled view shows no letter from before.
    slot->SetLetter(m->IsBlankFixed(i) || filled ? shown : nullptr);
    // Fixed is tested first, so a slot that counts as both fixed and filled is shown as fixed.
    if (m->IsBlankFixed(i)) {
      slot->BeFixed();
    } else if (filled) {
      slot->BeSpelled(false);
    } else {
      slot->BeEmpty();
    }
    // Slots are added in letter order, so an index into targetViews is also the model's index.
    // UpdateCursor and TargetViewAt rely on this.
    targetViews.push_back(slot);
  }
  // Both read the finished row or the model's letters, so they run after the loop, when a resumed
  // board already shows its typed letters.
  UpdateCursor();
  UpdateBackspaceButton();
}

void BaseSpellPuzzleDialog::InitSelectArea() {
  BaseSpellPuzzleView* v = PuzzleView();
  SpellPuzzleModel* m = Model();
  if (!v || !m || !v->selectRoot) return;
  const engine::Vector2 size = MeasurePooled(ReusableGameObjectType::SpellSelectLetterView);
  const int count = static_cast<int>(m->SelectLetters().size());
  const std::vector<int> rows = GetLetterNumEachLine(count);
  if (rows.empty()) engine::Log::Error(TAG, "no tile layout for " + std::to_string(count) + " tiles");
  selectLetterPositions = CalcSelectAreaLetterPostions(rows, size.x, size.y);
  const engine::Vector2 area = CalcSelectAreaSize(rows, size.x, size.y);
  v->selectRoot->SetSizeDelta(area);
  const float room = CanvasSize().x - SELECT_SIDE_ROOM;
  // As with the target row, the rack is only shrunk, here to the canvas width less the side room.
  // Its size delta keeps the unscaled area.
  selectScale = area.x > room ? room / area.x : 1.0f;
  v->selectRoot->SetLocalScale({selectScale, selectScale, 1});

  // A copy is shuffled: the tiles land in random places, while selectLetterPositions keeps its
  // order from the top left.
  std::vector<engine::Vector3> places = selectLetterPositions;
  GameUtils::Shuffle(places);
  // The second bound matters when no layout fits the count: places is then empty and no tile is
  // made.
  for (int i = 0; i < count && i < static_cast<int>(places.size()); ++i) {
    SpellLetterSelectView* tile =
        SpellLetterSelectView::Create(v->selectRoot.Get(), places[static_cast<std::size_t>(i)]);
    if (!tile) {
      engine::Log::Error(TAG, "no tile template: the rack stays empty");
      return;
    }
    const SpellLetterModelPtr& letter = m->SelectLetters()[static_cast<std::size_t>(i)];
    tile->SetLetter(letter);
    // Brings a resumed board back to where it stood: each tile takes the look of its letter's
    // state, and any state but the two named counts as free.
    switch (letter->GetState()) {
      case SpellLetterModel::State::Exclusion: tile->BeExcluded(true); break;
      case SpellLetterModel::State::Selected: tile->BeSpelled(); break;
      default: tile->BeReleased(); break;
    }
    selectViews.push_back(tile);
  }
}

void BaseSpellPuzzleDialog::InitSounds() {
  BasePuzzleDialog::InitSounds();
  SpellPuzzleModel* m = Model();
  // Sets the start so that the word's last letter reaches the top sound. With 10 sounds and 6
  // slots it is 4, and six letters in a row play 4 to 9. A word longer than the ladder gives a
  // negative start, which PlayLetterSelectSound clamps.
  soundStartIndex = static_cast<int>(LetterSelectSounds.size()) - (m ? static_cast<int>(m->TargetLetters().size()) : 0);
  soundDeltaIndex = 0;
}

void BaseSpellPuzzleDialog::PlayLetterSelectSound() {
  // Clamping repeats an end sound instead of leaving the list: with a start of -2 the first three
  // letters all play sound 0, and letters past the top repeat the last one.
  const int k = std::clamp(soundStartIndex + soundDeltaIndex, 0, static_cast<int>(LetterSelectSounds.size()) - 1);
  PlaySound(LetterSelectSounds[static_cast<std::size_t>(k)]);
  ++soundDeltaIndex;
}

void BaseSpellPuzzleDialog::RestoreSoundDeltaIndex() {
  SpellPuzzleModel* m = Model();
  // Puts the ladder back in step with the board: the next letter sounds as if the filled slots had
  // just been typed. With a start of 4 and 2 filled slots it plays sound 6.
  int filled = 0;
  if (m) {
    for (int i = 0; i < static_cast<int>(m->TargetLetters().size()); ++i) {
      if (m->IsBlankFilled(i)) ++filled;
    }
  }
  soundDeltaIndex = filled;
}

// ---- entering and leaving ------------------------------------------------------------------------

void BaseSpellPuzzleDialog::PlayPuzzleEnterAnim(bool, Action onCompleted) {
  BaseSpellPuzzleView* v = PuzzleView();
  if (v && v->targetGroup) {
    // The group is made invisible first so that the fade has its full range to run through.
    v->targetGroup->SetAlpha(0.0f);
    engine::Tweens::Fade(v->targetGroup.Get(), 1.0f, WAVE_TIME);
  }
  float minX = 0;
  float maxX = 0;
  // The wave runs from left to right: with slots at -110, 0 and 110 the delays are 0, half of
  // WAVE_TIME and WAVE_TIME.
  float width = CalcTargetWidth(minX, maxX);
  for (const auto& ref : targetViews) {
    if (SpellLetterTargetView* slot = ref.Get()) {
      slot->DoAppearAnim(WaveDelay(slot->transform()->localPosition().x - minX, width, WAVE_TIME));
    }
  }
  // minX, maxX and width are now those of the rack, so the tiles' wave has its own span and starts
  // together with the slots' wave.
  width = CalcSelectWidth(minX, maxX);
  for (const auto& ref : selectViews) {
    if (SpellLetterSelectView* tile = ref.Get()) {
      tile->DoAppearAnim(WaveDelay(tile->transform()->localPosition().x - minX, width, WAVE_TIME));
    }
  }
  // One handle serves both the enter and the exit wait. Cancelling it first keeps an earlier
  // callback from firing into the new phase.
  stateWait_.Cancel();
  // The callback hangs on the fixed ENTER_TIME, not on the views' animations, so it also comes
  // when the board has no views.
  stateWait_ = Delay(ENTER_TIME, [done = std::move(onCompleted)] {
    if (done) done();
  });
}

void BaseSpellPuzzleDialog::OnInitCompleted(bool isFirst) {
  BasePuzzleDialog::OnInitCompleted(isFirst);
  // A board that could not be built never opens for play.
  if (!Model() || state == State::Finish) return;
  // The state is set before touch is switched on, so the first tap already meets a board in play.
  state = State::Play;
  SetTouchEnabledAll(true);
}

void BaseSpellPuzzleDialog::PlayPuzzleExitAnim(Action onComplete) {
  float minX = 0;
  float maxX = 0;
  float width = CalcTargetWidth(minX, maxX);
  std::set<int> soundedDelays;
  for (const auto& ref : targetViews) {
    if (SpellLetterTargetView* slot = ref.Get()) {
      // Delays are measured from the right end, so the rightmost slot leaves first, the reverse of
      // the enter wave.
      const float delay = WaveDelay(maxX - slot->transform()->localPosition().x, width, WAVE_TIME);
      // Slots that leave together make one sound.
      const bool withSound = soundedDelays.insert(static_cast<int>(std::lround(delay * 100.0f))).second;
      slot->DoDisappearAnim(delay, withSound);
    }
  }
  width = CalcSelectWidth(minX, maxX);
  for (const auto& ref : selectViews) {
    if (SpellLetterSelectView* tile = ref.Get()) {
      tile->DoDisappearAnim(WaveDelay(maxX - tile->transform()->localPosition().x, width, WAVE_TIME));
    }
  }
  // Without a callback the wave still plays, and a wait that is already running is left alone.
  if (!onComplete) return;
  stateWait_.Cancel();
  stateWait_ = Delay(EXIT_TIME, [done = std::move(onComplete)] { done(); });
}

void BaseSpellPuzzleDialog::PlayDialogExitAnim(Action onCompleted) {
  // The callback runs EXIT_TIME later, when the dialog may already be destroyed. The weak
  // reference is checked then, and onCompleted is passed on to PopDialog rather than called here.
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  PlayPuzzleExitAnim([self, done = std::move(onCompleted)] {
    if (BaseSpellPuzzleDialog* d = self.Get()) {
      if (UIManager* ui = UIManager::InstanceIfExists()) ui->PopDialog(d, done);
    }
  });
}

void BaseSpellPuzzleDialog::ClearPuzzle() {
  BasePuzzleDialog::ClearPuzzle();
  // Views that still exist go back to the pool before the lists are emptied. A reference kept
  // after that could point to a view in use on the next board.
  for (auto& ref : targetViews) {
    if (SpellLetterTargetView* slot = ref.Get()) slot->Recycle();
  }
  targetViews.clear();
  for (auto& ref : selectViews) {
    if (SpellLetterSelectView* tile = ref.Get()) tile->Recycle();
  }
  selectViews.clear();
  pressedLetterViews.clear();
  RecycleExtraFlyView();
  ClearHint1Views();
  ClearHint2Views();
  ClearHint3Views();
}

void BaseSpellPuzzleDialog::OnPuzzleClear() { SetTouchEnabledAll(false); }

// ---- buttons ----------------------------------------------------------------------------------------

void BaseSpellPuzzleDialog::InitButtons() {
  BasePuzzleDialog::InitButtons();
  EventRegistrar events = GetEventComp();
  events->Listen<UIEvents::UpdateHint1UI>([this](const UIEvents::UpdateHint1UI& e) { UpdateHint1View(e.count); });
  events->Listen<UIEvents::UpdateHint2UI>([this](const UIEvents::UpdateHint2UI& e) { UpdateHint2View(e.count); });
  // -1 stands for "look up the count", which fills the labels before the first event comes in.
  UpdateHint1View(-1);
  UpdateHint2View(-1);

  BaseSpellPuzzleView* v = PuzzleView();
  if (!v) return;
  auto wire = [this](engine::Button* button, void (BaseSpellPuzzleDialog::*handler)()) {
    if (!button) return;
    // Drops handlers left from an earlier call, so that wiring the buttons again does not make one
    // click act twice.
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener(this, [this, handler] { (this->*handler)(); });
  };
  wire(v->shuffleButton.Get(), &BaseSpellPuzzleDialog::OnShuffleButtonClick);
  wire(v->backspaceButton.Get(), &BaseSpellPuzzleDialog::OnBackspaceButtonClick);
  wire(v->extraWordButton.Get(), &BaseSpellPuzzleDialog::OnExtraWordButtonClick);
  // The hint views are optional; wire skips a null button, so a layout without them needs no case
  // of its own.
  wire(v->hint1 ? v->hint1->boosterButton.Get() : nullptr, &BaseSpellPuzzleDialog::OnHint1ButtonClick);
  wire(v->hint2 ? v->hint2->boosterButton.Get() : nullptr, &BaseSpellPuzzleDialog::OnHint2ButtonClick);
  wire(v->rewardedAdButton.Get(), &BaseSpellPuzzleDialog::OnRewardedAdButtonClick);
  wire(v->dictionaryButton.Get(), &BaseSpellPuzzleDialog::OnDictionaryButtonClick);
  if (engine::Text* text = v->rewardedAdCountText.Get()) {
    auto row = TableManager::Instance().GetGameConfigByID(1);
    // A missing configuration row shows a reward of 0.
    text->SetText(
        LocalizationManager::Instance()->TranslateFormat("TID_CODE_PLUS_NUM", {row ? row->LevelRvCoin() : 0}));
  }
  events->Listen<PropertyEvents::RewardedAdAvaliable>(
      [this](const PropertyEvents::RewardedAdAvaliable& e) { UpdateRewardedAd(e.avaliable); });
  // The availability is sticky: the screen starts from the current answer.
  AdManager* ads = AdManager::InstanceIfExists();
  UpdateRewardedAd(ads && ads->RewardedAdAvaliable());
  SpellPuzzleData* data = PuzzleData();
  // The dictionary button is shown once at least one word has been found; without Spell data it
  // stays hidden.
  if (v->dictionaryButton) v->dictionaryButton->gameObject()->SetActive(data && !data->WordFound().empty());
  UpdateExtraWordCount();
}

void BaseSpellPuzzleDialog::UpdateHint1View(int count) {
  UserData* data = PlayerData();
  // A negative count is a request to read the player's own number, while 0 is a real count and is
  // shown as it is.
  if (count < 0) count = data ? data->BoosterCount(BoosterType::SpellHint1) : 0;
  auto row = TableManager::Instance().GetGameConfigByID(1);
  BaseSpellPuzzleView* v = PuzzleView();
  if (v && v->hint1) v->hint1->RefreshView(row ? row->SpellHint1Cost() : 0, count);
}

void BaseSpellPuzzleDialog::UpdateHint2View(int count) {
  UserData* data = PlayerData();
  // Follows the same rule as the first hint: a negative count is looked up, and gives 0 when there
  // is no player data.
  if (count < 0) count = data ? data->BoosterCount(BoosterType::SpellHint2) : 0;
  auto row = TableManager::Instance().GetGameConfigByID(1);
  BaseSpellPuzzleView* v = PuzzleView();
  if (v && v->hint2) v->hint2->RefreshView(row ? row->SpellHint2Cost() : 0, count);
}

void BaseSpellPuzzleDialog::UpdateRewardedAd(bool avaliable) {
  BaseSpellPuzzleView* v = PuzzleView();
  if (v && v->rewardedAdButton) v->rewardedAdButton->SetInteractable(avaliable);
}

void BaseSpellPuzzleDialog::UpdateCursor() {
  SpellPuzzleModel* m = Model();
  bool placed = false;
  for (int i = 0; i < static_cast<int>(targetViews.size()); ++i) {
    SpellLetterTargetView* slot = targetViews[static_cast<std::size_t>(i)].Get();
    if (!slot) continue;
    const bool blank = m && !m->IsBlankFixed(i);
    // A slot takes the cursor when it is not fixed and is either empty or filled with its view
    // still waiting for the letter.
    const bool open = blank && (!m->IsBlankFilled(i) || slot->IsWaitingSpell());
    // The loop goes on after the first open slot so that the cursor is switched off everywhere
    // else. For fixed, filled, empty, empty it lands on index 2; with no open slot none shows it.
    slot->SetCursor(!placed && open);
    if (open) placed = true;
  }
}

void BaseSpellPuzzleDialog::UpdateBackspaceButton() {
  BaseSpellPuzzleView* v = PuzzleView();
  SpellPuzzleModel* m = Model();
  if (!v || !v->backspaceButton) return;
  bool any = false;
  if (m) {
    for (int i = 0; i < static_cast<int>(m->TargetLetters().size()); ++i) {
      // Fixed letters cannot be taken back, so they do not count: the button works once at least
      // one other slot is filled.
      if (!m->IsBlankFixed(i) && m->IsBlankFilled(i)) any = true;
    }
  }
  v->backspaceButton->SetInteractable(any);
}

void BaseSpellPuzzleDialog::DoAIStep(const std::string&) {
  SpellPuzzleModel* m = Model();
  if (state != State::Play || !m || !m->CanUseHint(HintType::Hint1, -1)) return;
  // The coins are added before the click, so they are already in the balance when the hint handler
  // runs.
  if (UserData* data = PlayerData()) data->AddCoin(100, "debug");
  OnHint1ButtonClick();
}

// ---- lookups -----------------------------------------------------------------------------------------

SpellLetterTargetView* BaseSpellPuzzleDialog::TargetViewAt(int i) const {
  // An index outside the row gives nullptr, as does a slot whose view was destroyed, so callers
  // must test the result.
  if (i < 0 || i >= static_cast<int>(targetViews.size())) return nullptr;
  return targetViews[static_cast<std::size_t>(i)].Get();
}

SpellLetterSelectView* BaseSpellPuzzleDialog::SelectViewOf(const SpellLetterModel* letter) const {
  if (!letter) return nullptr;
  for (const auto& ref : selectViews) {
    SpellLetterSelectView* tile = ref.Get();
    // Compares the model object itself, not its character, so two tiles with the same letter are
    // told apart.
    if (tile && tile->GetLetter().get() == letter) return tile;
  }
  return nullptr;
}

engine::Vector3 BaseSpellPuzzleDialog::WorldPositionOf(const engine::Component* component) {
  // A null component gives the zero vector, which cannot be told from a component that really
  // stands at the origin.
  return component ? component->transform()->position() : engine::Vector3{};
}

void BaseSpellPuzzleDialog::ShowPrompt(const std::string& tid) const {
  // tid is a text key: it is translated here, and the finished text is sent out as a global event.
  EventManager::GlobalSend(UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate(tid)));
}
