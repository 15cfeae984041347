#include "screens/stack/main_stack_puzzle_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/ui_manager.h"
#include "data/puzzle_manager.h"
#include "data/project_config.h"
#include "data/puzzle_record.h"
#include "engine/game_object.h"
#include "engine/storage.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/user_data_logic.h"
#include "screens/screens_fixture.h"
#include "screens/stack/stack_answer_view.h"
#include "screens/stack/stack_letter_select_view.h"
#include "screens/stack/stack_letter_target_view.h"
#include "support/screen_checks.h"
#include "data/stack_puzzle_fixture.h"
#include "ui/theme_comp.h"

namespace {

using AnswerDir = StackPuzzleDeskData::AnswerDir;
using AnswerPosition = StackPuzzleDeskData::AnswerPosition;
using State = BaseStackPuzzleDialog::State;
using engine::Vector2;

class MainStackPuzzleDialogTest : public qmtest::ScreensTest {
 protected:
  MainStackPuzzleDialogTest()
      : ScreensTest({{STACK_HINT1_COST, 60}, {STACK_HINT2_COST, 90}, {STACK_HINT3_COST, 30}, {LEVEL_EXTRA_COIN, 5}}) {
    BasePuzzleModel::SetWordLookup(
        [](const std::string& w) { return w == "COD" || w == "TOG" || w == "DO" || w == "ACT"; });
    auto bus = EventManager::Instance();
    listeners.push_back(
        bus->Listen<SceneEvents::SwitchToSettlementDialog>([this](const SceneEvents::SwitchToSettlementDialog& e) {
          settlements.push_back(e.firstPass);
          settledLevels.push_back(e.level);
        }));
    listeners.push_back(bus->Listen<SceneEvents::SwitchToGameHallDialog>(
        [this](const SceneEvents::SwitchToGameHallDialog&) { ++hallSwitches; }));
  }
  ~MainStackPuzzleDialogTest() override { BasePuzzleModel::SetWordLookup(nullptr); }

  // Row 0 reads CATS, row 1 DOG; column 0 reads CD, column 1 AO.
  static Nivra::Json CatDog(int level = 1) {
    return qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG", "S"}, 5, level);
  }

  // Opens the level the way scene routing does, resumed from this snapshot, and lets the blocks fall in.
  MainStackPuzzleDialog* Open(const Nivra::Json& snapshot, int level = 1, int squareColorIndex = 0) {
    if (!snapshot.is_null())
      EXPECT_TRUE(PuzzleManager::Instance()->SaveSnapshot(PuzzleType::MainStack, *qmtest::StackLevel(snapshot)));
    auto* dialog = UIManager::Instance()->PushDialog<MainStackPuzzleDialog>(MainStackPuzzleDialog::TEMPLATE_NAME);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    dialog->Init(level, engine::Color{1, 1, 1, 1}, squareColorIndex);
    StepSeconds(3.0);
    return dialog;
  }

  StackPuzzleDeskData& Desk(MainStackPuzzleDialog* d) { return d->PuzzleData()->GetDeskData(); }
  StackLetterSelectView* Block(MainStackPuzzleDialog* d, int x, int y) {
    return d->GetLetterBlockView(Desk(d).PeekLetterBlock(x, y));
  }
  Vector2 At(MainStackPuzzleDialog* d, int x, int y) {
    StackLetterSelectView* v = Block(d, x, y);
    EXPECT_NE(v, nullptr) << x << "," << y;
    return v ? qmtest::UIDriver::CenterOf(v->gameObject()) : Vector2{};
  }
  // A drag through the centres of these blocks, one frame per point, released at the last.
  void DragBlocks(MainStackPuzzleDialog* d, const std::vector<std::pair<int, int>>& cells) {
    std::vector<Vector2> points;
    for (auto [x, y] : cells) points.push_back(At(d, x, y));
    driver.Drag(points);
  }
  std::string Selected(MainStackPuzzleDialog* d) {
    std::string out;
    for (auto& ref : d->selectedLetterViews) {
      if (ref) AppendLetterUnit(out, ref->GetModel()->Char);
    }
    return out;
  }
  // Every block view stands where the desk says.
  void ExpectViewsOnDesk(MainStackPuzzleDialog* d) {
    const auto& cols = Desk(d).GetStackList();
    for (int x = 0; x < static_cast<int>(cols.size()); ++x) {
      for (int y = 0; y < static_cast<int>(cols[x].size()); ++y) {
        StackLetterSelectView* v = d->GetLetterBlockView(cols[x][y].get());
        ASSERT_NE(v, nullptr);
        const Vector2 at = v->gameObject()->transformAs<engine::RectTransform>()->anchoredPosition();
        const engine::Vector3 want = d->CalcBlockPosition(x, y);
        EXPECT_NEAR(at.x, want.x, 0.5f) << x << "," << y;
        EXPECT_NEAR(at.y, want.y, 0.5f) << x << "," << y;
      }
    }
  }

  std::vector<bool> settlements;
  std::vector<int> settledLevels;
  int hallSwitches = 0;
};

TEST_F(MainStackPuzzleDialogTest, InputWaitsForTheEntryFall) {
  ASSERT_TRUE(PuzzleManager::Instance()->SaveSnapshot(PuzzleType::MainStack, *qmtest::StackLevel(CatDog())));
  auto* dialog = UIManager::Instance()->PushDialog<MainStackPuzzleDialog>(MainStackPuzzleDialog::TEMPLATE_NAME);
  ASSERT_NE(dialog, nullptr);
  dialog->Init(1, engine::Color{1, 1, 1, 1}, 0);
  Step(5);
  // The largest x + y is 3: the fall ends at 1.75 + 0.24 + 0.5 s.
  EXPECT_EQ(dialog->GetState(), State::Init);
  StepSeconds(2.35);
  EXPECT_EQ(dialog->GetState(), State::Init);
  StepSeconds(0.1);
  EXPECT_EQ(dialog->GetState(), State::Play);
}

// The square colour set colours the answer cells; the desk blocks are one kind for every level.
TEST_F(MainStackPuzzleDialogTest, DeskBlocksComeFromPoolSubTypeZeroWhateverTheSquareColours) {
  auto* d = Open(CatDog(), 1, 2);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->selectLetterViews.size(), 7u);
  for (const auto& view : d->selectLetterViews) EXPECT_EQ(view->SubType(), 0);
  EXPECT_EQ(d->answerViews[0]->TargetLetterViews()[0]->letterBg->color(), ProjectConfig::SquareColor(2));
}

TEST_F(MainStackPuzzleDialogTest, DragSelectsAStraightLineOfAdjacentBlocks) {
  auto* d = Open(CatDog());
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* what;
    std::vector<Vector2> path;
    std::string selected;
    AnswerDir dir;
  };
  const Vector2 c00 = At(d, 0, 0), c10 = At(d, 1, 0), c20 = At(d, 2, 0), c30 = At(d, 3, 0), c01 = At(d, 0, 1),
                c21 = At(d, 2, 1), c11 = At(d, 1, 1);
  const Vector2 pitch = c10 - c00;
  const Case cases[] = {
      {"along a row", {c00, c10, c20}, "CAT", AnswerDir::LeftToRight},
      {"a row, backwards", {c30, c20, c10}, "STA", AnswerDir::RightToLeft},
      {"up a column", {c00, c01}, "CD", AnswerDir::BottomToTop},
      {"down a column", {c21, c20}, "GT", AnswerDir::TopToBottom},
      // A diagonal drag follows the axis of its first clear move.
      {"diagonal, mostly right",
       {c00, c00 + Vector2{pitch.x * 1.1f, pitch.x * 0.6f}, c11 + Vector2{pitch.x, 0}},
       "CAT",
       AnswerDir::LeftToRight},
      {"bends up after going right", {c00, c10, c10 + Vector2{0, pitch.x * 2.5f}}, "CA", AnswerDir::LeftToRight},
      {"leaves the desk to the right", {c00, c30 + Vector2{pitch.x * 3, 0}}, "CATS", AnswerDir::LeftToRight},
      {"back onto the start", {c00, c20, c00}, "C", AnswerDir::NotDetermined},
      {"row 1 stops at the gap", {c01, c21 + Vector2{pitch.x * 2, 0}}, "DOG", AnswerDir::LeftToRight},
  };
  for (const Case& c : cases) {
    driver.Press(c.path.front());
    for (std::size_t i = 1; i < c.path.size(); ++i) driver.MoveTo(c.path[i]);
    EXPECT_EQ(Selected(d), c.selected) << c.what;
    EXPECT_EQ(d->selectedAnswerPosition.dir, c.dir) << c.what;
    // Released off the desk: a wrong or too short word, dropped; nothing changes on the desk.
    d->ResetSelectedState(true);
    driver.Release(c.path.back());
    Step();
  }
  EXPECT_EQ(Desk(d).GetWord({AnswerDir::LeftToRight, 0, 0, 4}), "CATS");
}

TEST_F(MainStackPuzzleDialogTest, ReleaseJudgesTheLine) {
  auto* d = Open(CatDog());
  ASSERT_NE(d, nullptr);
  // A wrong word and a too short one leave the desk as it was.
  DragBlocks(d, {{1, 0}, {2, 0}, {3, 0}});
  EXPECT_TRUE(d->selectedLetterViews.empty());
  DragBlocks(d, {{0, 1}, {1, 1}});
  EXPECT_EQ(d->GetState(), State::Play);
  EXPECT_TRUE(d->PuzzleData()->ExtraFound().empty());
  // A word the list does not know and a two-letter line count nothing and prompt nothing (extra
  // words and their repeat have a test of their own below).
  DragBlocks(d, {{2, 1}, {1, 1}, {0, 1}});  // GOD: not listed
  DragBlocks(d, {{0, 0}, {0, 1}});
  StepSeconds(1);
  EXPECT_TRUE(d->PuzzleData()->ExtraFound().empty());
  EXPECT_TRUE(d->PuzzleData()->WordFound().empty());
  EXPECT_TRUE(prompts.empty());
  // A single press is dropped.
  driver.Tap(At(d, 0, 0));
  EXPECT_TRUE(d->selectedLetterViews.empty());
  EXPECT_EQ(d->selectedAnswerPosition.count, 0);
}

TEST_F(MainStackPuzzleDialogTest, ExtraWordsAreCountedAndARepeatPromptsOnce) {
  // Row 0 reads COD (an extra word), column 0 CAT.
  auto* d = Open(qmtest::StackSnapshot({"CAT", "DOG"}, {"CAT", "O", "DOG"}, 5));
  ASSERT_NE(d, nullptr);
  for (int i = 0; i < 3; ++i) DragBlocks(d, {{0, 0}, {1, 0}, {2, 0}});
  EXPECT_EQ(d->PuzzleData()->ExtraFound().size(), 1u);
  EXPECT_EQ(d->PuzzleData()->ExtraFound().count("COD"), 1u);
  StepSeconds(1);
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(d->GetState(), State::Play);
  // The extra-word button counts distinct words: one, however often it was found.
  engine::Text* badge = d->PuzzleView()->extraWordCountText.Get();
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->text(), "1");
  EXPECT_TRUE(badge->gameObject()->activeInHierarchy());
  EXPECT_EQ(d->PuzzleData()->ExtraFound().at("COD"), 3) << "the finds are counted";
}

TEST_F(MainStackPuzzleDialogTest, ARightAnswerCrushesItsBlocksAndTheRestFall) {
  auto* d = Open(CatDog());
  ASSERT_NE(d, nullptr);
  StackLetterSelectView* c = Block(d, 0, 0);
  StackLetterSelectView* dView = Block(d, 0, 1);
  DragBlocks(d, {{0, 0}, {1, 0}, {2, 0}});
  EXPECT_EQ(d->GetState(), State::WaitAnim);
  EXPECT_FALSE(c->gameObject()->activeSelf());
  // Mid-fall no line starts.
  driver.Press(At(d, 3, 0));
  EXPECT_TRUE(d->selectedLetterViews.empty());
  driver.Release(At(d, 3, 0));
  StepSeconds(0.8);
  EXPECT_EQ(d->GetState(), State::Play);
  EXPECT_EQ(Desk(d).GetWord({AnswerDir::LeftToRight, 0, 0, 4}), "DOGS");
  EXPECT_EQ(d->GetLetterBlockView(Desk(d).PeekLetterBlock(0, 0)), dView);
  ExpectViewsOnDesk(d);
  // The answer's cells show their letters in order.
  StackAnswerView* row = d->answerViews[0].Get();
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->GetAnswerData()->IsSpelled());
}

TEST_F(MainStackPuzzleDialogTest, ADeskWithNoReadableAnswerReshufflesItself) {
  // Spelling CAT (column 0) leaves G, D and O where no line reads DOG; nothing falls.
  auto* d = Open(qmtest::StackSnapshot({"CAT", "DOG"}, {"TAC", "GD", "O"}, 5));
  ASSERT_NE(d, nullptr);
  ASSERT_FALSE(Desk(d).CanSpellAnswer("DOG"));
  ASSERT_TRUE(Desk(d).CanSpellAnswer("CAT"));
  DragBlocks(d, {{0, 2}, {0, 1}, {0, 0}});
  EXPECT_EQ(d->GetState(), State::WaitAnim);
  // No fall: input returns when the reshuffle's 0.7 s are over.
  StepSeconds(0.6);
  EXPECT_EQ(d->GetState(), State::WaitAnim);
  StepSeconds(0.2);
  EXPECT_EQ(d->GetState(), State::Play);
  EXPECT_TRUE(Desk(d).CanSpellAnswer("DOG"));
  ExpectViewsOnDesk(d);
}

struct HintCase {
  const char* what;
  int booster;
  int coins;
  int boosterAfter;
  int coinsAfter;
  bool shop;
};

// The game quits: the pool of letter views goes before the puzzle, which hands its views back as it
// leaves. With nothing to take them they are destroyed, and no pool is made again for them.
TEST_F(MainStackPuzzleDialogTest, APuzzleLeavingAfterThePoolIsGoneDestroysItsViewsAndMakesNoPool) {
  auto* d = Open(CatDog());
  ASSERT_NE(d, nullptr);
  ReusableGameObjectManager* pool = ReusableGameObjectManager::InstanceIfExists();
  ASSERT_NE(pool, nullptr) << "the puzzle takes its views from the pool";
  std::vector<engine::Ref<engine::GameObject>> views;
  for (const auto& view : d->selectLetterViews) views.emplace_back(view->gameObject());
  ASSERT_FALSE(views.empty());
  engine::DestroyImmediate(pool->gameObject());
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  for (const auto& view : views) EXPECT_EQ(view.Get(), nullptr);
  EXPECT_EQ(ReusableGameObjectManager::InstanceIfExists(), nullptr);
}

TEST_F(MainStackPuzzleDialogTest, EachHintPaysWithABoosterThenCoinsElseOpensTheShop) {
  const HintCase cases[] = {
      {"booster", 1, 500, 0, 500, false},
      {"coins", 0, 500, 0, -1, false},
      {"neither", 0, 10, 0, 10, true},
  };
  const BoosterType boosters[] = {BoosterType::StackHint1, BoosterType::StackHint2, BoosterType::StackHint3};
  const int costs[] = {60, 90, 30};
  for (int hint = 0; hint < 3; ++hint) {
    for (const HintCase& c : cases) {
      UIManager::Instance()->ClearAllDialogs(false);
      Step(2);
      auto* d = Open(CatDog());
      ASSERT_NE(d, nullptr);
      SetCoins(c.coins);
      data->ConsumeBooster(boosters[hint], data->BoosterCount(boosters[hint]));
      if (c.booster) data->AddBooster(boosters[hint], c.booster);
      shopOpens = 0;
      const std::string before = Desk(d).Dump();
      if (hint == 0) d->OnHint1ButtonClick();
      if (hint == 1) d->OnHint2ButtonClick();
      if (hint == 2) d->OnShuffleButtonClick();
      StepSeconds(1.5);
      const std::string what = std::string(c.what) + " hint " + std::to_string(hint + 1);
      EXPECT_EQ(data->BoosterCount(boosters[hint]), c.boosterAfter) << what;
      EXPECT_EQ(data->Coin(), c.coinsAfter < 0 ? c.coins - costs[hint] : c.coinsAfter) << what;
      EXPECT_EQ(shopOpens, c.shop ? 1 : 0) << what;
      const bool acted = hint == 0   ? Desk(d).GetHintData().IsDetermined()
                         : hint == 1 ? d->PuzzleData()->Hint2() == 1
                                     : d->PuzzleData()->Hint3() == 1;
      EXPECT_EQ(acted, !c.shop) << what;
      EXPECT_EQ(d->GetState(), State::Play) << what;
    }
  }
}

TEST_F(MainStackPuzzleDialogTest, AHintThatCannotActChargesNothing) {
  // Every letter already revealed: Hint2 has nothing to do.
  auto* d = Open(qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG", "S"}, 5, 1, 0, {{1, 1, 1}, {1, 1, 1}}));
  ASSERT_NE(d, nullptr);
  SetCoins(500);
  d->OnHint2ButtonClick();
  EXPECT_EQ(data->Coin(), 500);
  EXPECT_EQ(prompts.size(), 1u);
}

// DOG alone in one column can only be laid where it stands: the shuffle has nothing to move, so it
// costs nothing and the paid Hint1 line keeps its shown block.
TEST_F(MainStackPuzzleDialogTest, AShuffleWithNothingToMoveLeavesThePaidHint1LineAlone) {
  auto* d = Open(qmtest::StackSnapshot({"DOG"}, {"GOD"}, 1));
  ASSERT_NE(d, nullptr);
  SetCoins(500);
  d->OnHint1ButtonClick();
  StepSeconds(1.2);
  ASSERT_TRUE(Desk(d).GetHintData().IsDetermined());
  const LetterBlockPtr shown = Desk(d).GetHintedBlocks().at(0);
  ASSERT_TRUE(d->GetLetterBlockView(shown.get())->IsHinted());
  d->OnShuffleButtonClick();
  StepSeconds(1);
  EXPECT_EQ(data->Coin(), 500 - 60) << "the Hint1 only";
  EXPECT_EQ(d->PuzzleData()->Hint3(), 0);
  EXPECT_TRUE(Desk(d).GetHintData().IsDetermined());
  EXPECT_TRUE(d->GetLetterBlockView(shown.get())->IsHinted());
  EXPECT_EQ(d->GetState(), State::Play);
}

TEST_F(MainStackPuzzleDialogTest, Hint1RevealsBlockByBlockAndSpellsTheLineItCompletes) {
  auto* d = Open(CatDog());
  ASSERT_NE(d, nullptr);
  SetCoins(1000);
  for (int i = 0; i < 3; ++i) {
    d->OnHint1ButtonClick();
    StepSeconds(1.2);
  }
  // One answer was spelled by the hint; its blocks left the desk.
  int spelled = 0;
  for (const auto& a : Desk(d).GetAnswersData()) spelled += a.IsSpelled() ? 1 : 0;
  EXPECT_EQ(spelled, 1);
  EXPECT_EQ(data->Coin(), 1000 - 3 * 60);
  StepSeconds(1);
  EXPECT_EQ(d->GetState(), State::Play);
  ExpectViewsOnDesk(d);
}

TEST_F(MainStackPuzzleDialogTest, ALevelPlayedToItsClearRecordsFirstAndThenAsksForTheClearScreen) {
  auto* d = Open(CatDog());
  ASSERT_NE(d, nullptr);
  PuzzleRecord* record = data->GetPuzzleRecord(PuzzleType::MainStack);
  const int coins = data->Coin();
  DragBlocks(d, {{0, 0}, {1, 0}, {2, 0}});
  StepSeconds(1);
  DragBlocks(d, {{0, 0}, {1, 0}, {2, 0}});  // DOG has fallen into row 0
  // Recorded at once, before any animation: no extra words, so no coins.
  EXPECT_EQ(d->GetState(), State::Finish);
  EXPECT_EQ(record->MaxClearLevel(), 1);
  EXPECT_EQ(data->Coin(), coins);
  EXPECT_FALSE(std::filesystem::exists(PuzzleManager::SnapshotPath(PuzzleType::MainStack)));
  EXPECT_TRUE(settlements.empty());
  // With no coins to fly the sequence goes on by itself after 1 s, then the pop.
  StepSeconds(2);
  ASSERT_EQ(settlements.size(), 1u);
  EXPECT_TRUE(settlements[0]);
  // Routing unlocks the level after the one the request names (StackPlayFlowTest follows it there).
  EXPECT_EQ(settledLevels, std::vector<int>{1});
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);

  // The same level again: not a first pass.
  auto* again = Open(CatDog());
  ASSERT_NE(again, nullptr);
  DragBlocks(again, {{0, 0}, {1, 0}, {2, 0}});
  StepSeconds(1);
  DragBlocks(again, {{0, 0}, {1, 0}, {2, 0}});
  StepSeconds(3);
  ASSERT_EQ(settlements.size(), 2u);
  EXPECT_FALSE(settlements[1]);
}

TEST_F(MainStackPuzzleDialogTest, ExtraWordCoinsArePaidTheMomentTheLevelIsCleared) {
  // Column 0 reads CAT, row 0 COD (an extra word), row 1 ... DOG in column 2.
  auto* d = Open(qmtest::StackSnapshot({"CAT", "DOG"}, {"CAT", "O", "DOG"}, 5));
  ASSERT_NE(d, nullptr);
  SetCoins(0);
  DragBlocks(d, {{0, 0}, {1, 0}, {2, 0}});  // COD, extra
  DragBlocks(d, {{0, 0}, {0, 1}, {0, 2}});  // CAT
  StepSeconds(1);
  StackPuzzleDeskData& desk = Desk(d);
  auto dog = desk.FindOneAnswer(std::vector<std::string>{"DOG"});
  ASSERT_TRUE(dog);
  std::vector<std::pair<int, int>> cells;
  for (int i = 0; i < dog->count; ++i) {
    auto p = StackPuzzleDeskData::LinePos(*dog, i);
    cells.push_back({p.x, p.y});
  }
  DragBlocks(d, cells);
  EXPECT_EQ(d->GetState(), State::Finish);
  EXPECT_EQ(data->Coin(), 5);
  StepSeconds(4);
  EXPECT_EQ(settlements.size(), 1u);
}

TEST_F(MainStackPuzzleDialogTest, ALevelIsResumedFromItsSnapshotOnceAndSavedByTheBackButton) {
  auto* d = Open(CatDog());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Desk(d).GetWord({AnswerDir::LeftToRight, 0, 0, 4}), "CATS");
  EXPECT_FALSE(std::filesystem::exists(PuzzleManager::SnapshotPath(PuzzleType::MainStack)));
  DragBlocks(d, {{0, 0}, {1, 0}, {2, 0}});
  // Back while blocks fall does nothing.
  EventManager::Instance()->Send(TopButtonEvents::BackButtonClick::Create(d->DialogName()));
  EXPECT_EQ(hallSwitches, 0);
  StepSeconds(1);
  EventManager::Instance()->Send(TopButtonEvents::BackButtonClick::Create(d->DialogName()));
  EXPECT_EQ(hallSwitches, 1);
  const int id = PuzzleManager::Instance()->TryGetSnapshotLevelId(PuzzleType::MainStack);
  EXPECT_EQ(id, 1);
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  auto* resumed = Open(Nivra::Json(), 1);
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(Desk(resumed).GetWord({AnswerDir::LeftToRight, 0, 0, 3}), "DOG");
  EXPECT_TRUE(Desk(resumed).GetAnswersData()[0].IsSpelled());
}

// While a crush and fall run, the top bar's back, help and map buttons and the screen's level button
// do nothing; once the blocks stand each does its work.
TEST_F(MainStackPuzzleDialogTest, TheBarAndLevelButtonsWaitWhileBlocksMove) {
  int maps = 0, helps = 0;
  auto bus = EventManager::Instance();
  listeners.push_back(
      bus->Listen<SceneEvents::SwitchToMapDialog>([&](const SceneEvents::SwitchToMapDialog&) { ++maps; }));
  listeners.push_back(
      bus->Listen<SceneEvents::OpenHowToPlayDialog>([&](const SceneEvents::OpenHowToPlayDialog&) { ++helps; }));
  const struct {
    const char* what;
    std::function<void(MainStackPuzzleDialog*)> press;
    const int* count;
  } cases[] = {
      {"back",
       [](MainStackPuzzleDialog* d) {
         EventManager::Instance()->Send(TopButtonEvents::BackButtonClick::Create(d->DialogName()));
       },
       &hallSwitches},
      {"help",
       [](MainStackPuzzleDialog* d) {
         EventManager::Instance()->Send(TopButtonEvents::HelpButtonClick::Create(d->DialogName()));
       },
       &helps},
      {"map",
       [](MainStackPuzzleDialog* d) {
         EventManager::Instance()->Send(TopButtonEvents::MapButtonClick::Create(d->DialogName()));
       },
       &maps},
      {"level button",
       [this](MainStackPuzzleDialog* d) {
         driver.Tap(qmtest::UIDriver::CenterOf(d->PuzzleView()->levelButton->gameObject()));
       },
       &maps},
  };
  for (const auto& c : cases) {
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
    auto* d = Open(CatDog());
    ASSERT_NE(d, nullptr) << c.what;
    const int before = *c.count;
    DragBlocks(d, {{0, 0}, {1, 0}, {2, 0}});
    ASSERT_EQ(d->GetState(), State::WaitAnim) << c.what;
    c.press(d);
    Step();
    EXPECT_EQ(*c.count, before) << c.what << " while the blocks fall";
    StepSeconds(1);
    ASSERT_EQ(d->GetState(), State::Play) << c.what;
    c.press(d);
    Step();
    EXPECT_EQ(*c.count, before + 1) << c.what << " once they stand";
  }
}

TEST_F(MainStackPuzzleDialogTest, ALevelWithoutDataSaysSoAndGoesBackToTheHall) {
  auto* d = Open(Nivra::Json(), 2999);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(hallSwitches, 1);
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(d->GetState(), State::Finish);
}

TEST_F(MainStackPuzzleDialogTest, TheVideoButtonLocksTouchForASecondAndPaysTheMomentTheVideoEnds) {
  LoadTuning({{LEVEL_RV_COIN, 25}});
  runtime->AddLogic<UserDataLogic>();
  StartAds();
  auto* d = Open(CatDog());
  ASSERT_NE(d, nullptr);
  SetCoins(0);
  std::function<void()> collect;
  listeners.push_back(EventManager::Instance()->Listen<SceneEvents::OpenRewardedAdSuccessDialog>(
      [&](const SceneEvents::OpenRewardedAdSuccessDialog& e) {
        EXPECT_EQ(e.coinNum, 25);
        collect = e.onCollect;
      }));
  d->OnRewardedAdButtonClick();
  EXPECT_FALSE(d->IsTouchEnabled());
  Step(3);
  ASSERT_TRUE(collect);
  // Paid and saved as the video ends: a kill before the popup is collected keeps the coins.
  EXPECT_EQ(data->Coin(), 25);
  UserData onDisk;
  onDisk.LoadFromFile(GameRuntime::GetUserDataFilePath());
  EXPECT_EQ(onDisk.Coin(), 25);
  collect();
  EXPECT_EQ(data->Coin(), 25) << "collecting only shows the coins";
  StepSeconds(1.1);
  EXPECT_TRUE(d->IsTouchEnabled());
}

// Level 1 of the game's own level bundle, played from entry to clear by dragging its answers.
TEST_F(MainStackPuzzleDialogTest, Level1OfTheGameIsPlayedToItsClearByDragging) {
  const std::filesystem::path saved = engine::Storage::StreamingAssetsPath();
  engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  PuzzleManager::Instance()->Init(0, nullptr, nullptr);
  for (int i = 0; i < 50 && PuzzleManager::Instance()->IsLoading(); ++i) Step();
  engine::Storage::SetStreamingAssetsPath(saved);
  ASSERT_GT(PuzzleManager::Instance()->LevelCount(), 0u);

  auto* d = Open(Nivra::Json(), 1);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetState(), State::Play);
  const std::size_t answers = Desk(d).GetAnswersData().size();
  engine::Ref<MainStackPuzzleDialog> screen(d);
  for (std::size_t played = 0; played < answers && screen && screen->GetState() == State::Play; ++played) {
    auto line = Desk(d).FindOneLeftAnswer();
    ASSERT_TRUE(line) << Desk(d).Dump();
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < line->count; ++i) {
      auto p = StackPuzzleDeskData::LinePos(*line, i);
      cells.push_back({p.x, p.y});
    }
    DragBlocks(d, cells);
    StepSeconds(2.0);
  }
  EXPECT_EQ(data->GetPuzzleRecord(PuzzleType::MainStack)->MaxClearLevel(), 1);
  StepSeconds(4.0);
  EXPECT_EQ(settlements.size(), 1u);
}

TEST_F(MainStackPuzzleDialogTest, TheHintButtonsAndTheirPricesStandInsideTheScreen) {
  MainStackPuzzleDialog* d = Open(CatDog());
  ASSERT_NE(d, nullptr);
  const float bottom = -engine::Screen::height() / 2.0f;
  for (const char* path : {"ShuffleButton", "ShuffleButton/Price", "Hint1Button/Price", "Hint2Button/Price"}) {
    engine::Transform* t = d->gameObject()->transform()->Find(path);
    ASSERT_NE(t, nullptr) << path;
    const float half = t->gameObject()->transformAs<engine::RectTransform>()->rect().height / 2.0f;
    EXPECT_GE(qmtest::UIDriver::CenterOf(t->gameObject()).y - half, bottom) << path << " reaches below the screen";
  }
}

// Every level of the game reads on one line inside the level pill; the longest shrink along it, to no
// less than three fifths of the pill's own size.
TEST_F(MainStackPuzzleDialogTest, TheLevelPillHoldsEveryLevelOnOneLine) {
  for (int level : {1, 10, 100, 999, 3000}) {
    SCOPED_TRACE(level);
    MainStackPuzzleDialog* d = Open(CatDog(level), level);
    ASSERT_NE(d, nullptr);
    engine::Text* text = d->PuzzleView()->levelText.Get();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Level " + std::to_string(level));
    EXPECT_GE(text->fontSizeUsedForBestFit(), text->fontSize() * 3 / 5);
    std::string pill;
    for (const auto& o : qmtest::Overlaps(d->gameObject())) {
      if (o.first.find("LevelButton") != std::string::npos || o.second.find("LevelButton") != std::string::npos)
        pill += "\n  " + o.first + " / " + o.second;
    }
    EXPECT_EQ(pill, "");
    UIManager::Instance()->ClearAllDialogs(false);
    Step(3);
  }
}

// The screen shows the level text through the game's one unescaper: a stored "\n" is a line break.
TEST_F(MainStackPuzzleDialogTest, TheSentenceShowsItsEscapesAsCharacters) {
  Nivra::Json level = CatDog();
  level["sentence"] = "Fruit at\\nthe market \\u0041";
  auto* d = Open(level);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->PuzzleView()->sentenceText->text(), "Fruit at\nthe market A");
  EXPECT_EQ(d->PuzzleView()->readySentenceText->text(), "Fruit at\nthe market A");
}

}  // namespace

// The theme's frame behind the answers wraps every row the layout placed, whatever its scale, lies
// behind them and lets a touch through to the board.
TEST_F(MainStackPuzzleDialogTest, TheAnswerFrameWrapsEveryAnswerRow) {
  MainStackPuzzleDialog* d = Open(CatDog());
  ASSERT_NE(d, nullptr);
  engine::Transform* frame = d->gameObject()->transform()->Find("AnswerBg");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->gameObject()->activeInHierarchy());
  EXPECT_FALSE(frame->GetComponent<engine::Image>()->raycastTarget());
  EXPECT_NE(frame->GetComponent<ThemeComp>(), nullptr);
  EXPECT_LT(frame->GetSiblingIndex(), d->PuzzleView()->targetAreaRoot->GetSiblingIndex());
  auto box = [](const engine::Transform* t) {
    engine::Vector3 c[4];
    static_cast<const engine::RectTransform*>(t)->GetWorldCorners(c);
    return std::array<float, 4>{c[0].x, c[0].y, c[2].x, c[2].y};
  };
  const auto outer = box(frame);
  ASSERT_EQ(d->answerViews.size(), 2u);
  for (const auto& row : d->answerViews) {
    const auto inner = box(row->transform());
    EXPECT_LT(outer[0], inner[0]);
    EXPECT_LT(outer[1], inner[1]);
    EXPECT_GT(outer[2], inner[2]);
    EXPECT_GT(outer[3], inner[3]);
  }
}

