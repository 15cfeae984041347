#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/file_util_ex.h"
#include "core/scene_events.h"
#include "core/singleton.h"
#include "data/base_puzzle_model.h"
#include "data/puzzle_mode_sources.h"
#include "data/stack_map_builder.h"
#include "engine/preferences.h"
#include "engine/storage.h"
#include "modes/spell/main_spell_puzzle_dialog.h"
#include "modes/spell/main_spell_shells.h"
#include "modes/spell/rules/spell_levels.h"
#include "modes/spell/spell_letter_views.h"
#include "modes/spell/spell_screens.h"
#include "modes/wordlink/main_connect_puzzle_dialog.h"
#include "modes/wordlink/main_cross_puzzle_dialog.h"
#include "modes/wordlink/rules/word_link_levels.h"
#include "modes/wordlink/select_area_view.h"
#include "modes/wordlink/word_link_screens.h"
#include "modes/wordlink/word_link_shells.h"
#include "runtime/level_clear_rewards.h"
#include "runtime/scene_logic.h"
#include "runtime/user_data_logic.h"
#include "screens/screens_fixture.h"
#include "spell/spell_screen_fixture.h"

namespace {

using Json = Nivra::Json;

// Eleven levels of each dormant mode, one answer board repeated; no cell pays coins unless the test
// puts them on the last answer, so a clear of the tenth level (the last of the first section) pays
// only that section's coins.
constexpr int LEVELS = 11;
constexpr int CLEARED = 10;
constexpr int SECTION_COINS = 20;  // the shipped first Stack section's, which the mode maps take
// A Cross letter cell's coins (the tuning row's); a Connect slot pays 10.
constexpr int CROSS_CELL_COINS = 3;
// What each extra word found pays at the clear.
constexpr int EXTRA_WORD_COINS = 7;

std::vector<Json> Copies(const Json& level) { return std::vector<Json>(LEVELS, level); }

std::vector<SentenceSpellBinaryLevelData> SpellLevelsOf() {
  return std::vector<SentenceSpellBinaryLevelData>(
      LEVELS, qmtest::SpellScreenTest::Level("Just ##one## more.", {qmtest::SpellScreenTest::Small("one", 3)}));
}

// What a level-clear screen shows.
struct Shown {
  int level = 0;
  bool firstPass = false;
  bool sectionBar = false;
  int sectionFrom = 0, sectionTo = 0;
  bool sectionOpens = false;
  bool skinBar = false;
  int skinFrom = 0, skinTo = 0;
};
template <class D>
std::optional<Shown> ShownBy(GameDialogBase* top) {
  auto* d = dynamic_cast<D*>(top);
  if (!d) return std::nullopt;
  return Shown{d->level,
               d->firstPass,
               d->boxRewardSection != nullptr,
               d->oldBoxRewardProgress,
               d->newBoxRewardProgress,
               d->canOpenBoxReward,
               d->bgRewardEntry != nullptr,
               d->oldBgRewardProgress,
               d->newBgRewardProgress};
}

// Where a kill stops a dormant mode's first clear: after its two writes (the player data and the
// mode's record), or at one of them, which is lost with every write after it; or after the player
// data's write was refused (a full disk) while every other write went through, at once or once the
// clear screen has gone and the next level is open; or after the record's write was refused, so
// that only the player data's mark holds the clear.
enum class KillAt {
  AfterTheWrites,
  ThePlayerDataWrite,
  TheRecordWrite,
  AfterThePlayerDataWasRefused,
  InTheNextLevelAfterThePlayerDataWasRefused,
  AfterTheRecordWasRefused
};

// The file whose write the game dies at, once the clear's owed screen is noted (so the level's own
// earlier writes go through), and whether it has died: every write from then on is lost.
struct Kill {
  std::string file;
  std::string noteKey;
  bool dead = false;
};
Kill& TheKill() {
  static Kill kill;
  return kill;
}
bool KillHook(const std::filesystem::path& target) {
  Kill& kill = TheKill();
  if (!kill.dead && target.filename() == kill.file && engine::Preferences::HasKey(kill.noteKey)) kill.dead = true;
  return kill.dead;
}
bool RefusalHook(const std::filesystem::path& target) {
  Kill& kill = TheKill();
  if (target.filename() == kill.file && engine::Preferences::HasKey(kill.noteKey)) kill.dead = true;
  return kill.dead && target.filename() == kill.file;
}

// Every dormant mode through the real scene routing, over the shipped map and reward tables, with
// the player data written by the game's own saver; a "kill" tears the whole game down and starts it
// again on the same data folder.
class FirstClearKillTest : public qmtest::ScreensTest {
 protected:
  FirstClearKillTest() : ScreensTest(Tuning()) { Launch(); }
  ~FirstClearKillTest() override {
    engine::SetAtomicWriteCrashHookForTesting(nullptr);
    engine::SetWriteRefusalHookForTesting(nullptr);
    BasePuzzleModel::SetWordLookup(nullptr);
    WordLinkLevels::Reset();
    SpellLevels::Reset();
    // The tables are the process's: later tests start without them, as before.
    for (const char* table : TABLES) TableManager::Instance().LoadOneTable(table, "");
  }
  static constexpr const char* TABLES[] = {"stack_chapter", "stack_section", "level_bg_reward", "background"};
  static std::map<int, int> Tuning() {
    return {{ENERGY_CAP, 5},
            {ENERGY_STEP, 60},
            {TableGameConfigDef::ID_LEVEL_REWARD_COIN_GP, CROSS_CELL_COINS},
            {TableGameConfigDef::ID_LEVEL_EXTRA_COIN_GP, EXTRA_WORD_COINS}};
  }

  // Whether the last answer given (Cross COW, Connect NOTE) carries coins.
  bool coinsOnTheLastAnswer = false;
  void SetModeLevels() {
    const std::string coin = coinsOnTheLastAnswer ? "1" : "0";
    WordLinkLevels::SetLevels(PuzzleType::MainCross,
                              Copies(Json{{"letters", "CATOW"},
                                          {"w", 3},
                                          {"h", 3},
                                          {"answers", {"0:0:0:CAT:0", "0:0:1:COW:" + coin, "2:0:1:TO:0"}}}));
    WordLinkLevels::SetLevels(PuzzleType::MainConnect,
                              Copies(Json{{"letters", "tone"}, {"answers", {"one:0", "ton:0", "note:" + coin}}}));
  }

  void Launch() {
    for (const char* table : TABLES)
      ASSERT_TRUE(TableManager::Instance().LoadOneTable(table, qmtest::ShippedTable(table)).ok) << table;
    WordLinkLevels::Reset();
    SpellLevels::Reset();
    WordLinkScreens::Register();
    SpellScreens::Register();
    SetModeLevels();
    SpellLevels::SetLevels(SpellLevelsOf());
    BasePuzzleModel::SetWordLookup([](const std::string& w) {
      static const std::set<std::string> words = {"CAT", "COW", "TO", "ACT", "ONE", "TON", "NOTE", "net", "one"};
      return words.count(w) != 0;
    });
    runtime->SetStackMapData(StackMapBuilder::GenerateStackMapData(TableManager::Instance()));
    runtime->AddLogic<SceneLogic>();
    runtime->AddLogic<UserDataLogic>();
    Step(2);
  }

  // The game killed and started again: nothing of the run stays in memory but what is on disk.
  void Relaunch() {
    listeners.clear();
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
    // Only now does a killed run's last write go, and the writes it left refused die with it.
    engine::SetAtomicWriteCrashHookForTesting(nullptr);
    engine::SetWriteRefusalHookForTesting(nullptr);
    TheKill().dead = false;
    FileUtilEx::ForgetFailedSavesForTesting();
    engine::Preferences::Reload();
    LoadTuning(Tuning());
    LoadStrings();
    runtime = GameRuntime::Instance();
    data = &runtime->GetUserData();
    data->Init(GameRuntime::GetUserDataFilePath());
    UIManager::Instance();
    PuzzleManager::Instance();
    StackScreens::Register();
    MetaScreens::Register();
    Launch();
  }

  static PuzzleRecord* Record(PuzzleType type) { return PuzzleModeSources::Record(type); }

  void Enter(PuzzleType type, int level) {
    EventManager::GlobalSend(SceneEvents::SwitchToPuzzleDialog::Create(type, level, engine::Color{1, 1, 1, 1}, 0));
    StepSeconds(1.5);
  }

  // A drag over these wheel letters (by their place in the level's letters).
  void Drag(SelectAreaView* wheel, const std::vector<int>& letters) {
    std::vector<engine::Vector2> points;
    const auto views = wheel->LetterViews();
    for (int i : letters)
      points.push_back(qmtest::UIDriver::CenterOf(views.at(static_cast<std::size_t>(i))->gameObject()));
    driver.Drag(points);
  }
  void Type(MainSpellPuzzleDialog* d, const std::u16string& letters) {
    for (char16_t ch : letters) {
      SpellLetterSelectView* tile = nullptr;
      for (const auto& ref : d->selectViews) {
        SpellLetterSelectView* t = ref.Get();
        if (t && t->CanSelect() && t->IsShown() && t->GetLetter() && t->GetLetter()->Char() == ch) {
          tile = t;
          break;
        }
      }
      ASSERT_NE(tile, nullptr) << "no free tile " << static_cast<char>(ch);
      driver.Tap(qmtest::UIDriver::CenterOf(tile->face->gameObject()));
    }
  }

  struct Mode {
    const char* name;
    PuzzleType type;
    // Under the data folder.
    const char* recordFile;
    // Plays the entered level up to its last answer, which is given the moment the function returns.
    std::function<void()> playToTheLastAnswer;
    std::function<void()> giveTheLastAnswer;
    std::optional<Shown> (*shown)(GameDialogBase*);
    // Links the level's one word that is no answer (Cross ACT, Connect net); none in Spell.
    std::function<void()> linkAnExtraWord;
  };
  std::vector<Mode> Modes() {
    enum { C, A, T, O, W };
    enum { t, o, n, e };
    return {
        {"cross", PuzzleType::MainCross, WordLinkLevels::CROSS_RECORD_FILE,
         [this] {
           auto* d = Top<MainCrossPuzzleDialog>();
           ASSERT_NE(d, nullptr);
           Drag(d->PuzzleView()->selectAreaView.Get(), {C, A, T});
           StepSeconds(1.5);
           Drag(d->PuzzleView()->selectAreaView.Get(), {T, O});
           StepSeconds(1.5);
         },
         [this] {
           auto* d = Top<MainCrossPuzzleDialog>();
           ASSERT_NE(d, nullptr);
           Drag(d->PuzzleView()->selectAreaView.Get(), {C, O, W});
         },
         &ShownBy<MainCrossSettlementDialog>,
         [this] {
           auto* d = Top<MainCrossPuzzleDialog>();
           ASSERT_NE(d, nullptr);
           Drag(d->PuzzleView()->selectAreaView.Get(), {A, C, T});
           StepSeconds(1.5);
         }},
        {"connect", PuzzleType::MainConnect, WordLinkLevels::CONNECT_RECORD_FILE,
         [this] {
           auto* d = Top<MainConnectPuzzleDialog>();
           ASSERT_NE(d, nullptr);
           Drag(d->PuzzleView()->selectAreaView.Get(), {o, n, e});
           StepSeconds(1.2);
           Drag(d->PuzzleView()->selectAreaView.Get(), {t, o, n});
           StepSeconds(1.2);
         },
         [this] {
           auto* d = Top<MainConnectPuzzleDialog>();
           ASSERT_NE(d, nullptr);
           Drag(d->PuzzleView()->selectAreaView.Get(), {n, o, t, e});
         },
         &ShownBy<MainConnectSettlementDialog>,
         [this] {
           auto* d = Top<MainConnectPuzzleDialog>();
           ASSERT_NE(d, nullptr);
           Drag(d->PuzzleView()->selectAreaView.Get(), {n, e, t});
           StepSeconds(1.2);
         }},
        {"spell", PuzzleType::MainSpell, SpellLevels::RECORD_FILE, [] {},
         [this] {
           auto* d = Top<MainSpellPuzzleDialog>();
           ASSERT_NE(d, nullptr);
           Type(d, u"one");
           // The last blank is checked, then cleared.
           StepSeconds(1.6);
         },
         &ShownBy<MainSpellSettlementDialog>, nullptr},
    };
  }

  // Arms the kill at this mode's clear; nothing for a kill after its writes.
  static void ArmKill(const Mode& mode, KillAt at) {
    if (at == KillAt::AfterTheWrites) return;
    const std::string record = std::string(mode.recordFile).substr(1);
    const bool playerData = at != KillAt::TheRecordWrite && at != KillAt::AfterTheRecordWasRefused;
    TheKill() = {playerData ? GameRuntime::USER_DATA_FILE_NAME : record, LevelClearRewards::PendingScreenKey(mode.type),
                 false};
    if (Refused(at)) {
      engine::SetWriteRefusalHookForTesting(&RefusalHook);
    } else {
      engine::SetAtomicWriteCrashHookForTesting(&KillHook);
    }
  }

  static bool Refused(KillAt at) {
    return at == KillAt::AfterThePlayerDataWasRefused || at == KillAt::InTheNextLevelAfterThePlayerDataWasRefused ||
           at == KillAt::AfterTheRecordWasRefused;
  }
  static bool PlayerDataLost(KillAt at) {
    return at == KillAt::ThePlayerDataWrite || at == KillAt::AfterThePlayerDataWasRefused ||
           at == KillAt::InTheNextLevelAfterThePlayerDataWasRefused;
  }

  // What the player holds before the clear, on disk.
  struct Before {
    int coins = 0, skin = 0, skinReward = 0;
  };
  Before AtLevelBeforeTheLast(const Mode& mode) {
    PuzzleRecord* record = Record(mode.type);
    EXPECT_NE(record, nullptr);
    if (!record) return {};
    record->SetMaxLevel(CLEARED);
    record->SetMaxClearLevel(CLEARED - 1);
    record->SetLevel(CLEARED);
    EXPECT_EQ(PuzzleModeSources::SaveRecord(mode.type), RecordWrite::Written);
    // The player data's mark goes back with the record, to the clear before.
    data->SetFirstClearHeld(mode.type, CLEARED - 1);
    EXPECT_TRUE(data->SaveToFile(GameRuntime::GetUserDataFilePath()));
    return {data->Coin(), data->GetSkinRecord().GetProgress(), data->GetSkinRecord().GetRewardId()};
  }

  // The clear played through and its screen, with that clear's bars, granting nothing more.
  void ExpectTheClearScreen(const Mode& mode, const Before& before) {
    const std::optional<Shown> shown = mode.shown(UIManager::Instance()->GetTop());
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->level, CLEARED);
    EXPECT_TRUE(shown->firstPass);
    EXPECT_TRUE(shown->sectionBar);
    EXPECT_EQ(shown->sectionFrom, CLEARED - 1);
    EXPECT_EQ(shown->sectionTo, CLEARED);
    EXPECT_TRUE(shown->sectionOpens);
    EXPECT_TRUE(shown->skinBar);
    EXPECT_EQ(shown->skinFrom, before.skin);
    EXPECT_EQ(shown->skinTo, before.skin + 1);
    StepSeconds(10);
    ExpectGrantedOnce(mode, before);
    EXPECT_FALSE(engine::Preferences::HasKey(LevelClearRewards::PendingScreenKey(mode.type)));
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }

  // The letter coins of the last answer when it carries them: Cross COW's O and W (its C came with
  // CAT), Connect NOTE's four slots.
  static int LastAnswerCoins(PuzzleType type) { return type == PuzzleType::MainCross ? 2 * CROSS_CELL_COINS : 4 * 10; }

  // The play state of the word-link level on screen.
  static const BasePuzzleData* BoardOnScreen() {
    GameDialogBase* top = UIManager::Instance()->GetTop();
    if (auto* d = dynamic_cast<MainCrossPuzzleDialog*>(top)) return d->PuzzleData();
    if (auto* d = dynamic_cast<MainConnectPuzzleDialog*>(top)) return d->PuzzleData();
    return nullptr;
  }

  void ExpectGrantedOnce(const Mode& mode, const Before& before) {
    const PuzzleRecord* record = Record(mode.type);
    EXPECT_EQ(record->MaxClearLevel(), CLEARED);
    EXPECT_EQ(record->MaxLevel(), CLEARED + 1) << "the next level is unlocked with the pass";
    EXPECT_EQ(data->Coin(), before.coins + SECTION_COINS) << "the section's coins, once";
    EXPECT_EQ(data->GetSkinRecord().GetRewardId(), before.skinReward);
    EXPECT_EQ(data->GetSkinRecord().GetProgress(), before.skin + 1) << "the skin step, once";
  }
};

// A dormant mode's first clear grants the next level's unlock, the section's coins and the skin step
// with the pass, as the Stack level does. Its player data goes to disk first and its record after:
// a kill after both, or between them, loses none of it, and the screen then owed shows that clear's
// bars; a kill at the first write, or after it was refused, loses the clear whole (the record is not
// written before the player data is kept, not even by the next level's entry), and its replay is a
// first clear again. Nothing is granted twice.
TEST_F(FirstClearKillTest, AKillBeforeTheClearScreenKeepsTheUnlockAndTheRewardsGrantedOnce) {
  const struct {
    const char* name;
    KillAt at;
  } kills[] = {{"after the writes", KillAt::AfterTheWrites},
               {"at the record's write", KillAt::TheRecordWrite},
               {"at the player data's write", KillAt::ThePlayerDataWrite},
               {"after the player data's write was refused", KillAt::AfterThePlayerDataWasRefused},
               {"in the next level after the player data's write was refused",
                KillAt::InTheNextLevelAfterThePlayerDataWasRefused},
               {"after the record's write was refused", KillAt::AfterTheRecordWasRefused}};
  for (const auto& kill : kills) {
    for (const Mode& mode : Modes()) {
      SCOPED_TRACE(std::string(mode.name) + ", killed " + kill.name);
      const Before before = AtLevelBeforeTheLast(mode);
      Enter(mode.type, CLEARED);
      mode.playToTheLastAnswer();
      ArmKill(mode, kill.at);
      mode.giveTheLastAnswer();
      EXPECT_EQ(TheKill().dead, kill.at != KillAt::AfterTheWrites) << "the kill came at the clear";
      if (kill.at == KillAt::InTheNextLevelAfterThePlayerDataWasRefused) {
        // The run goes on over the full disk: the clear screen, then the next level, whose entry
        // writes the mode's record.
        StepSeconds(8);
        ASSERT_TRUE(mode.shown(UIManager::Instance()->GetTop())) << "the clear screen";
        StepSeconds(10);
        UIManager::Instance()->ClearAllDialogs(false);
        Step(2);
        Enter(mode.type, CLEARED + 1);
        const auto* next = dynamic_cast<BasePuzzleDialog*>(UIManager::Instance()->GetTop());
        ASSERT_NE(next, nullptr) << "the next level";
        EXPECT_EQ(next->level, CLEARED + 1);
      } else {
        ASSERT_FALSE(mode.shown(UIManager::Instance()->GetTop())) << "killed before the clear screen";
      }
      Relaunch();

      if (PlayerDataLost(kill.at)) {
        // Nothing of the clear reached the disk: the note goes, the level is played again and its
        // clear is a first one, granted then.
        EXPECT_EQ(Record(mode.type)->MaxClearLevel(), CLEARED - 1);
        EXPECT_EQ(data->Coin(), before.coins);
        EXPECT_EQ(data->GetSkinRecord().GetProgress(), before.skin);
        EXPECT_FALSE(engine::Preferences::HasKey(LevelClearRewards::PendingScreenKey(mode.type)));
        Enter(mode.type, CLEARED);
        ASSERT_FALSE(mode.shown(UIManager::Instance()->GetTop())) << "no clear screen is owed";
        mode.playToTheLastAnswer();
        mode.giveTheLastAnswer();
        StepSeconds(8);
        ExpectTheClearScreen(mode, before);
        continue;
      }
      ExpectGrantedOnce(mode, before);
      // The next entry into the mode shows the clear screen owed, with the bars of that clear.
      Enter(mode.type, CLEARED + 1);
      ExpectTheClearScreen(mode, before);
    }
  }
}

// Without a kill the clear screen comes through the level-clear request, which grants nothing again.
TEST_F(FirstClearKillTest, TheClearScreenAfterTheClearGrantsNothingMore) {
  for (const Mode& mode : Modes()) {
    SCOPED_TRACE(mode.name);
    PuzzleRecord* record = Record(mode.type);
    record->SetMaxLevel(CLEARED);
    record->SetMaxClearLevel(CLEARED - 1);
    record->SetLevel(CLEARED);
    const int coins = data->Coin();
    const int skin = data->GetSkinRecord().GetProgress();
    Enter(mode.type, CLEARED);
    mode.playToTheLastAnswer();
    mode.giveTheLastAnswer();
    StepSeconds(8);
    const std::optional<Shown> shown = mode.shown(UIManager::Instance()->GetTop());
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->sectionOpens);
    EXPECT_EQ(shown->skinTo, skin + 1);
    StepSeconds(10);
    EXPECT_EQ(data->Coin(), coins + SECTION_COINS);
    EXPECT_EQ(data->GetSkinRecord().GetProgress(), skin + 1);
    EXPECT_EQ(record->MaxLevel(), CLEARED + 1);
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }
}

// A first clear whose last answer wins letter coins: they are paid and saved with the board the
// moment they are won, before the clear is booked, so a kill at the clear's write, or after that
// write was refused, leaves the full board behind. Entered again, that board is the clear it is:
// booked at once and shown with that clear's bars, the letter coins paid once and the next level
// open. It never stays a board no word or hint can change.
TEST_F(FirstClearKillTest, AFullBoardLeftByAKillAtTheClearIsBookedAsThatClear) {
  coinsOnTheLastAnswer = true;
  SetModeLevels();
  const struct {
    const char* name;
    KillAt at;
  } kills[] = {{"at the player data's write", KillAt::ThePlayerDataWrite},
               {"after the player data's write was refused", KillAt::AfterThePlayerDataWasRefused}};
  for (const auto& kill : kills) {
    for (const Mode& mode : Modes()) {
      if (mode.type == PuzzleType::MainSpell) continue;
      SCOPED_TRACE(std::string(mode.name) + ", killed " + kill.name);
      Before before = AtLevelBeforeTheLast(mode);
      Enter(mode.type, CLEARED);
      mode.playToTheLastAnswer();
      ArmKill(mode, kill.at);
      mode.giveTheLastAnswer();
      ASSERT_TRUE(TheKill().dead) << "the kill came at the clear";
      Relaunch();

      // The letter coins reached the disk with the full board; nothing of the clear did.
      before.coins += LastAnswerCoins(mode.type);
      EXPECT_EQ(data->Coin(), before.coins);
      EXPECT_EQ(Record(mode.type)->MaxClearLevel(), CLEARED - 1);
      ASSERT_EQ(PuzzleManager::Instance()->TryGetSnapshotLevelId(mode.type), CLEARED) << "the full board is kept";
      Enter(mode.type, CLEARED);
      StepSeconds(8);
      ExpectTheClearScreen(mode, before);
      EXPECT_EQ(PuzzleManager::Instance()->TryGetSnapshotLevelId(mode.type), -1);
    }
  }
}

// A full board whose clear the saves already hold (its deletion lost after the clear was booked) is
// a leftover of that clear, whether the mode's record holds it or only the player data's mark (the
// record's write refused until the run ended, so the next run reads the record without it): the
// level entered again starts afresh, and neither the clear, its extra words nor the letter coins are
// paid a second time.
TEST_F(FirstClearKillTest, AFullBoardWhoseClearIsHeldAlreadyStartsAfresh) {
  coinsOnTheLastAnswer = true;
  SetModeLevels();
  const struct {
    const char* name;
    bool recordRefused;
  } holds[] = {{"held by the record", false}, {"held by the player data's mark alone", true}};
  for (const auto& hold : holds) {
    for (const Mode& mode : Modes()) {
      if (mode.type == PuzzleType::MainSpell) continue;
      SCOPED_TRACE(std::string(mode.name) + ", " + hold.name);
      Before before = AtLevelBeforeTheLast(mode);
      Enter(mode.type, CLEARED);
      mode.linkAnExtraWord();
      mode.playToTheLastAnswer();
      if (hold.recordRefused) ArmKill(mode, KillAt::AfterTheRecordWasRefused);
      mode.giveTheLastAnswer();
      EXPECT_EQ(TheKill().dead, hold.recordRefused);
      const BasePuzzleData* board = BoardOnScreen();
      ASSERT_NE(board, nullptr);
      ASSERT_EQ(board->ExtraFound().size(), 1u);
      const Json full = board->ToSnapshot();
      StepSeconds(8);
      before.coins += LastAnswerCoins(mode.type) + EXTRA_WORD_COINS;
      ExpectTheClearScreen(mode, before);
      ASSERT_TRUE(FileUtilEx::WriteJSON(PuzzleManager::SnapshotPath(mode.type), full, true));
      Relaunch();

      // A pass the record lost is put back from the mark as the game starts, the next level with it.
      EXPECT_EQ(Record(mode.type)->MaxClearLevel(), CLEARED);
      EXPECT_GT(Record(mode.type)->MaxLevel(), CLEARED);
      EXPECT_EQ(data->FirstClearHeld(mode.type), CLEARED);
      Enter(mode.type, CLEARED);
      const BasePuzzleData* replay = BoardOnScreen();
      EXPECT_TRUE(replay && replay->WordFound().empty()) << "a fresh board in play, not its clear booked again";
      StepSeconds(8);
      EXPECT_FALSE(mode.shown(UIManager::Instance()->GetTop())) << "no second clear";
      EXPECT_EQ(data->Coin(), before.coins + SECTION_COINS) << "nothing paid again";
      EXPECT_EQ(data->GetSkinRecord().GetProgress(), before.skin + 1);
      EXPECT_EQ(PuzzleManager::Instance()->TryGetSnapshotLevelId(mode.type), -1);
      UIManager::Instance()->ClearAllDialogs(false);
      Step(2);
    }
  }
}

}  // namespace
