/*
 * Exercises the pooled board views directly: letter blocks, target cells, answer rows and flying
 * letters are created under the fixture's root, put through a few calls and then read back through
 * their public fields. Movement and timed changes advance only as far as the tests step the clock,
 * so the order of calls and steps is part of what is checked. Recycling hands a view to the shared
 * pool, where the tests count idle objects by type and then take the same object out again to see
 * what it still remembers. Answer rows work from an AnswerData owned by the test, which has to
 * outlive the row's use of it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/scene_events.h"
#include "core/game_event_component.h"
#include "data/letter_block.h"
#include "data/project_config.h"
#include "data/stack_puzzle_desk_data.h"
#include "engine/game_object.h"
#include "screens/stack/board_fixture.h"
#include "screens/stack/stack_answer_view.h"
#include "screens/stack/stack_letter_fly_view.h"
#include "screens/stack/stack_letter_select_view.h"
#include "screens/stack/stack_letter_target_view.h"
#include "support/log_recorder.h"

namespace {

using T = ReusableGameObjectType;
using engine::Vector3;

class StackBoardViewsTest : public qmtest::BoardTest {
 protected:
  // Passes on the null when Create fails, so a test can assert on the result before using it.
  // Letters are given in lower case and the block shows them in upper case.
  StackLetterSelectView* Block(char16_t letter, Vector3 at = {0, 0, 0}) {
    StackLetterSelectView* view = StackLetterSelectView::Create(0, Root(), at);
    if (view) view->SetModel(LetterBlock::CreateFromChar(letter));
    return view;
  }
  // A missing object counts as not shown, so a positive check fails cleanly instead of
  // dereferencing null.
  static bool Shows(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
};

// A hint outlasts selection: dragging a line over a hinted block and letting go must bring back
// the hinted look, not the plain one, or the player would lose sight of a hint.
TEST_F(StackBoardViewsTest, AHintedBlockKeepsItsLookWhenALineOverItIsDropped) {
  StackLetterSelectView* block = Block(u'q');
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->releasedLetterText->text(), "Q");
  EXPECT_EQ(block->selectedLetterText->text(), "Q");

  block->BeHinted();
  block->BeSelected();
  block->BeReleased();
  EXPECT_TRUE(Shows(block->selectedGo));
  EXPECT_FALSE(Shows(block->releasedGo));
  EXPECT_TRUE(Shows(block->hintEffectGo));

  // Cancelling marks it only; the next release shows the plain block.
  block->CancelHint();
  EXPECT_TRUE(Shows(block->hintEffectGo));
  block->BeReleased();
  EXPECT_TRUE(Shows(block->releasedGo));
  EXPECT_FALSE(Shows(block->selectedGo));
  EXPECT_FALSE(Shows(block->hintEffectGo));
}

// Dirties the hint, the animation, the scale, the rotation and the position before recycling,
// since anything left over would show up on whichever letter takes the object next.
TEST_F(StackBoardViewsTest, ARecycledBlockComesBackFromThePoolWithItsLookReset) {
  StackLetterSelectView* block = Block(u'a', {10, 20, 0});
  block->BeHinted();
  block->DoWringAnim(true);
  block->letterRoot->SetLocalScale({1.3f, 1.3f, 1});
  block->letterRoot->SetLocalRotationZ(12);
  // No time is stepped after this, so the move is still pending when the block is recycled. It
  // must not go on to drag the next user of the object away from its new place.
  block->MoveToByGravity({10, -200, 0});
  block->BeSpelled();
  block->Recycle();
  EXPECT_EQ(Idle(T::StackLetterSelectView), 1);
  EXPECT_FALSE(block->gameObject()->activeSelf()) << "idle in the pool";

  StackLetterSelectView* again = Block(u'b', {-30, 0, 0});
  // Without this the checks below could pass on a fresh block that never had anything to reset.
  ASSERT_EQ(again, block) << "the same pooled object is taken again";
  EXPECT_EQ(Idle(T::StackLetterSelectView), 0);
  EXPECT_TRUE(again->gameObject()->activeSelf());
  EXPECT_FALSE(again->IsHinted());
  EXPECT_FALSE(again->IsMoving());
  EXPECT_TRUE(Shows(again->releasedGo));
  EXPECT_FALSE(Shows(again->selectedGo));
  EXPECT_FALSE(Shows(again->hintEffectGo));
  EXPECT_EQ(again->letterRoot->localScale(), Vector3::One());
  EXPECT_EQ(again->letterRoot->localRotationZ(), 0.0f);
  EXPECT_EQ(again->transform()->localPosition(), Vector3(-30, 0, 0));
  EXPECT_EQ(again->releasedLetterText->text(), "B");
}

// A gravity move has two slots of 0.35 s, the fall and then the slide, and returns the time until
// it ends: 0.7 with a slide, 0.35 for a fall alone. A block that only slides still waits through
// the first slot, so neighbours moving together slide at the same moment.
TEST_F(StackBoardViewsTest, AGravityMoveFallsFirstAndWaitsOutTheFallWhenItOnlySlides) {
  StackLetterSelectView* drop = Block(u'a', {0, 300, 0});
  StackLetterSelectView* slide = Block(u'b', {200, 0, 0});
  EXPECT_FLOAT_EQ(drop->MoveToByGravity({150, 100, 0}), 0.7f);
  // The height differs by only 0.05, which still counts as a slide without a fall.
  EXPECT_FLOAT_EQ(slide->MoveToByGravity({50, 0.05f, 0}), 0.7f);

  // This is the end of the fall slot. The tolerance of 3 on x leaves room for a slide that has
  // only just begun.
  StepSeconds(0.35);
  EXPECT_NEAR(drop->transform()->localPosition().y, 100, 0.01);
  EXPECT_NEAR(drop->transform()->localPosition().x, 0, 3) << "the slide starts after the fall";
  EXPECT_NEAR(slide->transform()->localPosition().x, 200, 3) << "a slide alone waits for the fall's time";
  // Brings the total to 0.71 s, just past the 0.7 s returned.
  StepSeconds(0.36);
  EXPECT_NEAR(drop->transform()->localPosition().x, 150, 0.01);
  EXPECT_NEAR(slide->transform()->localPosition().x, 50, 0.01);
  EXPECT_FALSE(drop->IsMoving());

  StackLetterSelectView* fallOnly = Block(u'c', {0, 200, 0});
  EXPECT_FLOAT_EQ(fallOnly->MoveToByGravity({0, 0, 0}), 0.35f);
}

TEST_F(StackBoardViewsTest, TheEntryFallDropsFromAboveAfterItsDelay) {
  StackLetterSelectView* block = Block(u'a', {40, 80, 0});
  // The result includes the delay: 0.25 s of waiting and 0.5 s of falling. The block is lifted at
  // once, from 80 to 80 + 600 = 680, and waits up there.
  EXPECT_FLOAT_EQ(block->FallDown(600, 0.25f), 0.75f);
  EXPECT_EQ(block->transform()->localPosition(), Vector3(40, 680, 0));
  StepSeconds(0.2);
  EXPECT_NEAR(block->transform()->localPosition().y, 680, 0.01);
  StepSeconds(0.6);
  EXPECT_EQ(block->transform()->localPosition(), Vector3(40, 80, 0));
  EXPECT_FALSE(block->IsMoving());
}

TEST_F(StackBoardViewsTest, CellsTakeTheSquareColourOfTheLevelAndColourZeroForAnUnknownIndex) {
  // Colours are compared for equality, so the expected values are written as n / 255 rather than
  // as rounded decimals.
  struct Case {
    int index;
    engine::Color cell;
    engine::Color letter;
  } cases[] = {{0, {1, 1, 1, 1}, {1, 1, 1, 1}},
               {1, {0, 0, 0, 116.0f / 255}, {1, 1, 1, 1}},
               {2, {1, 1, 1, 220.0f / 255}, {55.0f / 255, 55.0f / 255, 55.0f / 255, 1}},
               {3, {1, 1, 1, 1}, {1, 1, 1, 1}},
               {-1, {1, 1, 1, 1}, {1, 1, 1, 1}}};
  // Has to exist before the loop so that it catches what creating the cells logs.
  qmtest::LogRecorder log;
  for (const Case& c : cases) {
    StackLetterTargetView* cell = StackLetterTargetView::Create(Root(), {}, engine::Color::White(), c.index);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->letterBg->color(), c.cell) << c.index;
    EXPECT_EQ(cell->letterText->color(), c.letter) << c.index;
  }
  int lines = 0;
  for (const auto& [level, line] : log.Lines()) lines += line.find("SQUARE_COLORS has no entry") != std::string::npos;
  EXPECT_LE(lines, 1) << "a damaged index is logged once, not for every cell";
}

// A desk's answer with its own tiles, in the states given.
StackPuzzleDeskData::AnswerData Answer(const std::string& word, std::vector<StackPuzzleDeskData::LetterState> states) {
  StackPuzzleDeskData::AnswerData data(word);
  // The list may be shorter than the word; letters beyond it keep the state the constructor gave
  // them.
  for (std::size_t i = 0; i < states.size(); ++i) data.SetLetterState(static_cast<int>(i), states[i]);
  return data;
}

TEST_F(StackBoardViewsTest, AnAnswerRowLaysOutACellPerLetterAndShowsEachLettersState) {
  using S = StackPuzzleDeskData::LetterState;
  auto data = Answer("mint", {S::Empty, S::Hinted, S::Spelled, S::Empty});
  StackAnswerView* row = StackAnswerView::Create(Root(), {0, 100, 0});
  ASSERT_NE(row, nullptr);
  row->Init(&data, engine::Color::White(), 1);

  // Four cells of 44 with three gaps of 2 make 182. The first centre is then -182 / 2 + 22 = -69,
  // and the others follow in steps of 46.
  EXPECT_EQ(row->GetSize(), engine::Vector2(44 * 4 + 2 * 3, 44));
  EXPECT_FLOAT_EQ(row->rectTransfrom()->sizeDelta().x, 182);
  const auto& cells = row->TargetLetterViews();
  ASSERT_EQ(cells.size(), 4u);
  const float xs[] = {-69, -23, 23, 69};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(cells[i]->transform()->localPosition().x, xs[i]) << i;
    EXPECT_EQ(cells[i]->letterText->text(), std::string(1, "MINT"[i]));
    // The map is keyed by the address of the data's own letter block, so a lookup needs the block
    // from the same AnswerData the row was given.
    EXPECT_EQ(row->GetBlockToLetterTargetViewMap().at(data.GetLetterBlock(i).get()), cells[i].Get());
  }
  // Hinted and spelled letters are both visible; the whole-word view stays off until no letter is
  // left unspelled.
  const bool shown[] = {false, true, true, false};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cells[i]->letterText->gameObject()->activeSelf(), shown[i]) << i;
  EXPECT_TRUE(row->lettersRoot->gameObject()->activeSelf());
  EXPECT_FALSE(row->answerGo->activeSelf());
  EXPECT_FLOAT_EQ(row->CalcLettersPositions(4), -69);
}

TEST_F(StackBoardViewsTest, OnlyASpelledRowShowsTheWholeWordAndOpensItsDefinition) {
  using S = StackPuzzleDeskData::LetterState;
  std::vector<std::vector<std::string>> opened;
  engine::GameObject* probe = engine::GameObject::Create("Probe");
  GameEventComponent::Create(probe)->Listen<SceneEvents::OpenDictionaryDialog>(
      [&](const SceneEvents::OpenDictionaryDialog& e) { opened.push_back(e.words); });

  auto data = Answer("ox", {S::Spelled, S::Empty});
  StackAnswerView* row = StackAnswerView::Create(Root(), {});
  row->Init(&data, engine::Color::White(), 0);
  row->button->Press();
  EXPECT_TRUE(opened.empty()) << "an unspelled row ignores clicks";

  // The row sees this change through the pointer it got in Init, but its look follows only with
  // Refresh.
  data.SetLetterState(1, S::Spelled);
  row->Refresh(true);
  EXPECT_TRUE(row->answerGo->activeSelf());
  EXPECT_EQ(row->answerText->text(), "OX");
  EXPECT_TRUE(row->lettersRoot->gameObject()->activeSelf()) << "the cells stay while the word opens";
  StepSeconds(0.4);
  EXPECT_FALSE(row->lettersRoot->gameObject()->activeSelf());
  row->button->Press();
  // The event carries the word as the data spells it, although the row displays it in upper case.
  EXPECT_EQ(opened, std::vector<std::vector<std::string>>{{"ox"}});

  StackAnswerView* clear = StackAnswerView::Create(Root(), {});
  // ShowAnswer needs no Init and no AnswerData. Here the event carries the upper-case form, so
  // listeners have to accept either case.
  clear->ShowAnswer("lamp");
  EXPECT_EQ(clear->answerText->text(), "LAMP");
  EXPECT_FLOAT_EQ(clear->GetSize().x, 182);
  clear->button->Press();
  EXPECT_EQ(opened.back(), std::vector<std::string>{"LAMP"});
}

TEST_F(StackBoardViewsTest, ARecycledRowReturnsItsCellsAndForgetsThem) {
  auto data = Answer("tea", {});
  StackAnswerView* row = StackAnswerView::Create(Root(), {});
  row->Init(&data, engine::Color::White(), 0);
  row->Recycle();
  EXPECT_EQ(Idle(T::StackAnswerView), 1);
  EXPECT_EQ(Idle(T::StackLetterTargetView), 3);
  EXPECT_TRUE(row->TargetLetterViews().empty());
  EXPECT_TRUE(row->GetBlockToLetterTargetViewMap().empty());

  // Two of the three idle cells go back into use for this shorter word, which leaves one.
  auto word = Answer("go", {});
  StackAnswerView* again = StackAnswerView::Create(Root(), {});
  ASSERT_EQ(again, row);
  again->Init(&word, engine::Color::White(), 0);
  EXPECT_EQ(again->TargetLetterViews().size(), 2u);
  EXPECT_EQ(Idle(T::StackLetterTargetView), 1);
}

// A new FlyTo takes the place of the pending one together with its landing callback, so a caller
// must not send the same letter off again while it still relies on the first callback.
TEST_F(StackBoardViewsTest, AFlyingLetterKeepsOnlyItsLastFlightAndARecycledOneNeverLands) {
  StackLetterFlyView* fly = StackLetterFlyView::Create(Root());
  ASSERT_NE(fly, nullptr);
  fly->SetLetter(u'k');
  EXPECT_EQ(fly->letter->text(), "K");
  int first = 0, second = 0;
  fly->FlyTo(
      {100, 0, 0}, 0.3f, [&] { ++first; }, 0.5f);
  fly->FlyTo({0, 300, 0}, 0.3f, [&] { ++second; });
  StepSeconds(0.4);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Flight targets are world positions, hence position() here and not localPosition().
  EXPECT_NEAR(fly->transform()->position().y, 300, 0.01);

  int late = 0;
  fly->FlyTo(
      {0, 0, 0}, 0.3f, [&] { ++late; }, 2.0f);
  Step(3);
  fly->Recycle();
  EXPECT_EQ(fly->transform()->localScale(), Vector3::One());
  StepSeconds(0.5);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(Idle(T::StackLetterFly), 1);
}

}  // namespace
