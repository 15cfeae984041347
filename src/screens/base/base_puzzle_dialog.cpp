/*
 * Builds a puzzle screen from a level and looks after it until it goes. Init runs the mode's hooks
 * in a fixed order, resuming saved play data or creating it fresh, and later steps read what
 * earlier ones set. Pausing writes a snapshot and clearing the level deletes it. Pooled board
 * objects go back through one guarded call, reached from both OnDisable and OnDialogDestroy.
 */
#include "screens/base/base_puzzle_dialog.h"

#include <algorithm>
#include <string>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "core/user_data_events.h"
#include "data/game_settings.h"
#include "data/puzzle_manager.h"
#include "engine/log.h"
#include "runtime/audio_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/grant_ledger.h"
#include "screens/base/puzzle_screen_links.h"
#include "ui/guider.h"

BasePuzzleDialog::BasePuzzleDialog() = default;
BasePuzzleDialog::~BasePuzzleDialog() = default;

void BasePuzzleDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* open = dynamic_cast<const SceneEvents::SwitchToPuzzleDialog*>(&request)) {
    Init(open->level, open->themeColor, open->squareColorIndex);
  }
}

void BasePuzzleDialog::Init(int level, engine::Color themeColor, int squareColorIndex) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  // Server time when the runtime exists, the device's UTC clock otherwise.
  enterTime = runtime ? runtime->GetServerTimeUTC() : DateTime::UtcNow();
  this->level = level;
  this->themeColor = themeColor;
  this->squareColorIndex = squareColorIndex;
  smallLevel = GetInitSmallLevel();
  // A mode that returns true must have filled puzzleData itself, as InitPuzzleData is then
  // skipped.
  const bool resumed = TryResumePuzzleData(level, smallLevel);
  if (!resumed) InitPuzzleData(level, smallLevel);
  InitModel();
  InitDesk(resumed);
  InitUI();
  InitButtons();
  InitSounds();
  InitComboSystem();
  // A mode's enter animation can outlast the screen, so its completion checks this handle first.
  engine::Ref<BasePuzzleDialog> self(this);
  PlayPuzzleEnterAnim(resumed, [self] {
    if (BasePuzzleDialog* dialog = self.Get()) dialog->OnInitCompleted(true);
  });
}

void BasePuzzleDialog::PlayPuzzleEnterAnim(bool resumed, Action onComplete) {
  if (onComplete) onComplete();
}

void BasePuzzleDialog::PlayPuzzleExitAnim(Action onComplete) {
  if (onComplete) onComplete();
}

bool BasePuzzleDialog::IsOperable() const { return IsTouchEnabled(); }

// ---- snapshots ----

void BasePuzzleDialog::TrySaveSnapshot() {
  // CanSaveSnapshot returns false by default, so a mode that does not override it saves nothing.
  if (!CanSaveSnapshot()) return;
  if (!puzzleData) {
    engine::Log::Warning("Puzzle", "no play state to save a snapshot of");
    return;
  }
  // A refused write is kept by the file layer and written again on the saving logic's next tick.
  if (!PuzzleManager::Instance()->SaveSnapshot(puzzleData->GetPuzzleType(), *puzzleData))
    engine::Log::Warning("Puzzle", "the level snapshot waits for the disk");
}

// The puzzle type comes from puzzleData, so a mode has to call this before it drops the data.
void BasePuzzleDialog::OnPuzzleClear() {
  if (!puzzleData) return;
  PuzzleManager::Instance()->ClearSnapshot(puzzleData->GetPuzzleType());
}

void BasePuzzleDialog::OnApplicationPause(bool pause) {
  if (pause) TrySaveSnapshot();
}

// ---- praise ----

int BasePuzzleDialog::EncourageSlot(int encIndex) {
  // Praise levels start at 1 and array entries at 0: level 3 gives entry 2, level 0 gives entry 0
  // and level 12 gives entry 7.
  return std::clamp(encIndex - 1, 0, static_cast<int>(AUDIO_NAMES.size()) - 1);
}

std::string BasePuzzleDialog::EncourageVoiceName(int encIndex, bool maleVoice) {
  return std::string(maleVoice ? "e_m_" : "e_f_") + AUDIO_NAMES[EncourageSlot(encIndex)];
}

void BasePuzzleDialog::PlayEncourageSound(int encIndex) {
  GameSettings* settings = GameSettings::Instance();
  // The voice setting silences the clip alone; ShowEncourage still goes on to the effect.
  if (!settings || !settings->VoiceEnabled()) return;
  if (AudioManager* audio = AudioManager::Instance()) {
    audio->PlayVoice(EncourageVoiceName(encIndex, settings->IsMaleVoice()), 1.0f);
  }
}

void BasePuzzleDialog::ShowEncourage(int encIndex) {
  PlayEncourageSound(encIndex);
  BasePuzzleView* v = View();
  engine::RectTransform* flyRoot = v ? v->flyRoot.Get() : nullptr;
  // Without an effect (or a layer to show it on) the praise is the voice alone.
  if (!flyRoot || !PuzzleScreenLinks::PlayEncourageEffect(EncourageSlot(encIndex), flyRoot)) {
    engine::Log::Warning("Puzzle", "no praise effect for level " + std::to_string(encIndex) + "; the voice alone");
  }
}

// ---- combo layer ----

void BasePuzzleDialog::InitComboSystem() {
  // The answer is kept, so OnLoseTop and OnBecomeTop touch the combo layer just when it was set up
  // here.
  isComboSystemOpened = CanOpenComboSystem();
  if (!isComboSystemOpened) return;
  PuzzleScreenLinks::SetComboNum(puzzleData ? puzzleData->Combo() : 0);
  PuzzleScreenLinks::ShowCombo(false, false);
  // The drawer starts closed.
  PuzzleScreenLinks::PushInCombo(true, true);
}

void BasePuzzleDialog::OnLoseTop() {
  if (isComboSystemOpened) PuzzleScreenLinks::HideCombo(false, false);
}

void BasePuzzleDialog::OnBecomeTop() {
  if (!isComboSystemOpened) return;
  PuzzleScreenLinks::ShowCombo(false, false);
  PuzzleScreenLinks::PushInCombo(true, true);
}

// ---- clean-up ----

bool BasePuzzleDialog::IsOnDialogStack() const {
  // Without a manager the screen counts as off the stack, which makes OnDisable return the board.
  UIManager* manager = UIManager::InstanceIfExists();
  if (!manager) return false;
  for (int i = 0; i < manager->DialogCount(); ++i) {
    if (manager->GetTop(i) == this) return true;
  }
  return false;
}

void BasePuzzleDialog::ReturnBoardOnce() {
  // Leaving the stack and being destroyed can both lead here for one screen; the flag keeps pooled
  // objects from being returned twice. It is set before the call, so a nested call returns at
  // once.
  if (boardReturned_) return;
  boardReturned_ = true;
  RecycleAllReusable();
}

void BasePuzzleDialog::OnDisable() {
  // Hidden with the whole stack (the dialog root switched off) is not leaving.
  if (gameObject()->IsDestroyPending() || !IsOnDialogStack()) ReturnBoardOnce();
}

void BasePuzzleDialog::OnDialogDestroy() {
  GameViewDialogBase<BasePuzzleView>::OnDialogDestroy();
  ReturnBoardOnce();
  if (guider) {
    // The guider is passed by reference, so it has to be cleared before it is released.
    PuzzleScreenLinks::ClearGuider(*guider);
    guider.reset();
  }
}

// Takes a handle instead of running on the screen: the coins are paid even when the screen is
// already gone, and the screen just supplies the flight's starting point.
void BasePuzzleDialog::RewardWatchedCoinVideo(engine::Ref<BasePuzzleDialog> screen, int coinNum) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  // Paid and saved the moment the video ends: a kill before the success popup is collected keeps
  // the coins; collecting only flies them.
  UserData& data = runtime->GetUserData();
  data.GetStatistics().AddRewardedAdCount("coin");
  // Read before AddCoin, because the flight needs the old balance. With coinNum at 0 or below both
  // balances are equal and the flight is skipped.
  const int fromCoin = data.Coin();
  const int toCoin = coinNum > 0 ? data.AddCoin(coinNum, "rv") : fromCoin;
  data.MarkDirty();
  EventManager::GlobalSend(BIEvents::LogCoinGet::Create(coinNum, BIEvents::LogCoinGet::Reason::RV));
  EventManager::GlobalSend(
      UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
  GrantLedger::Note("coin video");
  EventManager::GlobalSend(SceneEvents::OpenRewardedAdSuccessDialog::Create(coinNum, [screen, fromCoin, toCoin] {
    engine::Vector3 from;
    if (BasePuzzleDialog* d = screen.Get()) from = d->transform()->TransformPoint({0, 135, 0});
    if (GameRuntime* rt = GameRuntime::InstanceIfExists(); rt && toCoin > fromCoin) {
      rt->FlyCoinCommon(fromCoin, toCoin, 16, from, nullptr, true);
    }
    EventManager::GlobalSend(BIEvents::LogRewardAd::Create(BIEvents::LogRewardAd::Reason::LV_GET_COINS));
  }));
}
