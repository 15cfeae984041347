/*
 * Connects a played stack level to the rest of the game: the top-bar buttons, the stored snapshot,
 * the level's texts and the bookkeeping of a clear. Init sets up the bar and then hands over to
 * the base class, while the overridden hooks supply the puzzle data and the texts. When the level
 * is solved, OnPuzzleClear writes the results into the user data at once and leaves only the sound
 * and the coin flight to timers. Those lead through CheckFlyExtraFoundCoin to FinishClear, which
 * closes the dialog and asks for the settlement screen. The balances before and after the
 * extra-word payment stay in members, so the flight replays a payment already made.
 */
#include "screens/stack/main_stack_puzzle_dialog.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/ui_manager.h"
#include "core/user_data_events.h"
#include "data/letter_block.h"
#include "data/localization_manager.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "data/tables/table_manager.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "runtime/grant_ledger.h"
#include "runtime/level_clear_rewards.h"
#include "screens/base/puzzle_screen_links.h"
#include "ui/common_top_layer.h"

void MainStackPuzzleDialog::Init(int lv, engine::Color theme, int squareColor) {
  InitTopBar();
  BaseStackPuzzleDialog::Init(lv, theme, squareColor);
}

void MainStackPuzzleDialog::InitTopBar() {
  // Replaced before the board is built, so the bar shows while the blocks fall in.
  CommonTopLayer::SwitchState(DialogName(), TOP_BAR_STATE, false);
  // Each handler acts only when the event's tag is this dialog's name and IsOperable holds, so a
  // click meant for another screen is ignored.
  EventRegistrar events = GetEventComp();
  events->Listen<TopButtonEvents::BackButtonClick>([this](const TopButtonEvents::BackButtonClick& e) {
    if (e.tag == DialogName() && IsOperable()) OnBack();
  });
  events->Listen<TopButtonEvents::HelpButtonClick>([this](const TopButtonEvents::HelpButtonClick& e) {
    if (e.tag == DialogName() && IsOperable()) OnHelp();
  });
  events->Listen<TopButtonEvents::MapButtonClick>([this](const TopButtonEvents::MapButtonClick& e) {
    if (e.tag == DialogName() && IsOperable()) OnMap();
  });
}

// Progress is saved before the switch is requested, so the snapshot does not depend on what the
// switch does to this dialog.
void MainStackPuzzleDialog::OnBack() {
  TrySaveSnapshot();
  EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, true));
}

void MainStackPuzzleDialog::OnHelp() {
  EventManager::GlobalSend(SceneEvents::OpenHowToPlayDialog::Create(PuzzleType::MainStack));
}

void MainStackPuzzleDialog::OnMap() {
  TrySaveSnapshot();
  // Copied before the pop, because this object may be gone afterwards; nothing after PopDialog
  // touches a member.
  const int lv = level;
  UIManager::Instance()->PopDialog(this);
  EventManager::GlobalSend(SceneEvents::SwitchToMapDialog::Create(PuzzleType::MainStack, lv));
  PuzzleScreenLinks::HideCombo(true, true);
}

bool MainStackPuzzleDialog::TryResumePuzzleData(int lv, int small) {
  PuzzleManager* manager = PuzzleManager::Instance();
  puzzleData = manager->TryResumeSnapshot<StackPuzzleData>(PuzzleType::MainStack, lv, small);
  // A snapshot is read at most once, whichever level it belonged to.
  manager->ClearSnapshot(PuzzleType::MainStack);
  // On false puzzleData is left null; InitPuzzleData fills the same member from the manager's
  // level data instead.
  return puzzleData != nullptr;
}

void MainStackPuzzleDialog::InitPuzzleData(int lv, int small) {
  puzzleData = PuzzleManager::Instance()->GetPuzzleData(PuzzleType::MainStack, lv, small);
}

void MainStackPuzzleDialog::InitUI() {
  BaseStackPuzzleDialog::InitUI();
  MainStackPuzzleView* v = PuzzleView();
  StackPuzzleData* data = PuzzleData();
  if (!v) return;
  if (auto* text = v->levelText.Get()) {
    text->SetText(LocalizationManager::Instance()->TranslateFormat("TID_CODE_LEVEL", {level}));
  }
  // Decoded once for both texts; without puzzle data both are set to an empty string.
  const std::string sentence = data ? GameUtils::UnicodeToString(data->Sentence()) : std::string();
  if (auto* text = v->sentenceText.Get()) text->SetText(sentence);
  if (auto* text = v->readySentenceText.Get()) text->SetText(sentence);
}

// ---- the clear ----------------------------------------------------------------------------------

void MainStackPuzzleDialog::OnPuzzleClear() {
  BaseStackPuzzleDialog::OnPuzzleClear();
  state = State::Finish;
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  // Without a runtime the exit time falls back to the enter time, so the logged duration is 0.
  exitTime = runtime ? runtime->GetServerTimeUTC() : enterTime;
  costTime = static_cast<float>(exitTime.SecondsSince(enterTime));
  StackPuzzleData* data = PuzzleData();
  hint1Count = data ? data->Hint1() : 0;
  hint2Count = data ? data->Hint2() : 0;
  hint3Count = data ? data->Hint3() : 0;

  // Recorded, paid and saved before anything is shown.
  EventManager::GlobalSend(
      BIEvents::LogStackPassLevel::Create(level, static_cast<int>(costTime), hint1Count, hint2Count, hint3Count));
  // Without a runtime nothing is recorded or paid, and both balances stay equal, so the coin
  // flight is skipped.
  if (runtime) {
    UserData& user = runtime->GetUserData();
    PuzzleRecord* record = user.GetPuzzleRecord(PuzzleType::MainStack);
    firstPass = record ? record->PassLevel(level) : false;
    const int words = data ? static_cast<int>(data->ExtraFound().size()) : 0;
    auto row = TableManager::Instance().GetGameConfigByID(1);
    // With 3 extra words at 5 coins each, coins is 15; a missing config row makes the price 0. The
    // old balance has to be read before AddCoin. When nothing is paid, both balances are equal,
    // which CheckFlyExtraFoundCoin takes as nothing to fly.
    const int coins = words * (row ? row->LevelExtraCoinGp() : 0);
    extraCoinsFrom = user.Coin();
    extraCoinsTo = coins > 0 ? user.AddCoin(coins, "extra") : extraCoinsFrom;
    if (coins > 0)
      EventManager::GlobalSend(BIEvents::LogCoinGet::Create(coins, BIEvents::LogCoinGet::Reason::EXTRA_WORD));
    // The unlock and the clear's rewards go into the same write as the pass: a kill before the clear
    // screen neither offers this level again nor loses what that screen shows. After the extra
    // coins, so the section's flight starts from the balance the first flight ends at.
    LevelClearRewards::Grant(PuzzleType::MainStack, level, firstPass);
    user.MarkDirty();
    EventManager::GlobalSend(
        UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
    if (firstPass) GrantLedger::Note("clear " + std::to_string(level));
  }

  Delay(CLEAR_SOUND_DELAY, [this] { PlaySound("e_level_clear"); });
  // The flight starts at 1.0 and is given at most 3.0 more, so FinishClear is due by 4.0 after the
  // clear.
  Delay(CLEAR_COINS_DELAY, [this] { CheckFlyExtraFoundCoin([this] { FinishClear(); }); });
}

void MainStackPuzzleDialog::CheckFlyExtraFoundCoin(std::function<void()> onCompleted) {
  // One completion, whichever comes first: the last coin landing or the time limit.
  auto once = std::make_shared<std::function<void()>>(std::move(onCompleted));
  // Copies of done share one function through the pointer. It is emptied before it is called, so a
  // second caller, or a call made from inside the first, finds null and does nothing.
  auto done = [once] {
    if (auto f = std::exchange(*once, nullptr)) f();
  };
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  const int coins = extraCoinsTo - extraCoinsFrom;
  // With nothing to fly, the completion runs inside this call, not on a later frame.
  if (!runtime || coins <= 0) {
    done();
    return;
  }
  MainStackPuzzleView* v = PuzzleView();
  // Coins start at the extra-word button, or at the zero position when the view or the button is
  // absent.
  const engine::Vector3 from =
      v && v->extraWordButton ? v->extraWordButton->transform()->position() : engine::Vector3{};
  engine::Ref<MainStackPuzzleDialog> self(this);
  // Armed before the flight starts, so the clear goes on even if the flight never reports back.
  Delay(CLEAR_COINS_TIMEOUT, done);
  // The count is capped at 10: 25 coins give 10 and 4 coins give 4, while the two balances still
  // carry the full amount.
  runtime->FlyCoinCommon(
      extraCoinsFrom, extraCoinsTo, std::min(10, coins), from,
      [self, done] {
        if (self) done();
      },
      false);
}

void MainStackPuzzleDialog::FinishClear() {
  // A second call returns here, so the dialog is popped and the settlement screen requested once.
  if (clearFinished) return;
  clearFinished = true;
  // The callback captures these copies and not the dialog, which may no longer exist when the pop
  // completes.
  const int lv = level;
  const bool first = firstPass;
  UIManager::Instance()->PopDialog(this, [lv, first] {
    EventManager::GlobalSend(SceneEvents::SwitchToSettlementDialog::Create(PuzzleType::MainStack, lv, first, 0));
  });
}
