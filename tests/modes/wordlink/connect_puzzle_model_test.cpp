/*
 * Checks the rules of the Connect board without a screen. A level's JSON is read into the puzzle
 * data, and the model builds one row of letters per answer from it. Spelling and hints go through
 * the model, which changes its letters and records the steps in the data. A snapshot holds the
 * answers and those steps, and a new model set up on the restored data replays them to reach the
 * same board. The data therefore has to be filled before the model is initialised with it.
 */
#include "modes/wordlink/rules/connect_puzzle_model.h"

#include <gtest/gtest.h>

#include "data/scripted_random.h"
#include "modes/mode_fixture.h"
#include "modes/wordlink/rules/cross_puzzle_data.h"

namespace {

using Model = ConnectPuzzleModel;
using Letter = ConnectPuzzleModel::LetterModel;
using Result = ConnectPuzzleModel::LinkResultType;
using Json = Nivra::Json;

Json Level(std::vector<std::string> answers) { return Json{{"letters", "SEAT"}, {"answers", answers}}; }

// The model works on the data through a pointer, so the data is declared first and is destroyed
// after it.
class ConnectTest : public qmtest::ModeTest {
 protected:
  // May be called again within a test: the rows of the level before are replaced, and a level that
  // does not read leaves none.
  void Load(const Json& level) {
    data.Init(PuzzleType::MainConnect, 4, 0, level);
    model.Init(&data);
  }
  const Model::AnswerData& Answer(int i) const { return data.Answers()[static_cast<size_t>(i)]; }

  ConnectPuzzleData data;
  ConnectPuzzleModel model;
};

TEST_F(ConnectTest, RowsComeFromTheAnswersInLevelOrder) {
  Load(Level({"SEA:0", "EAT:1", "TEAS:2"}));
  ASSERT_TRUE(data.IsLevelValid());
  ASSERT_EQ(model.GetMapData().size(), 3u);
  EXPECT_EQ(Answer(2).AnswerIndex(), 2);
  EXPECT_EQ(Answer(2).Coin(), 2);
  const auto& row = model.GetMapData()[1];
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[2]->Letter(), u'T');
  EXPECT_EQ(row[2]->LetterIndex(), 2);
  // Both coin answers carry coins on every letter.
  for (const auto& letter : model.GetMapData()[2]) EXPECT_TRUE(letter->HasCoin());
  EXPECT_FALSE(model.GetMapData()[0][0]->HasCoin());
  // SEA, EAT and TEAS are rows 0 to 2, and SEA has letters 0 to 2, so both lookups are one past
  // the end and give null.
  EXPECT_EQ(model.GetLetterModel(3, 0), nullptr);
  EXPECT_EQ(model.GetLetterModel(0, 3), nullptr);
  // Rows are found by the answer index alone.
  EXPECT_EQ(model.GetAnswerLetterModels(Model::AnswerData{}).size(), 3u);
  EXPECT_EQ(model.GetPassPositionAnswers(*row[0])[0].Word(), "EAT");
}

TEST_F(ConnectTest, JudgingIgnoresCaseForAnswersOnly) {
  words = {"tea", "ate", "at"};
  Load(Level({"SEA:0", "EAT:0", "TEAS:0"}));
  model.AddExtraWord("ate");
  model.SpellAnswer(Answer(0));

  struct Case {
    std::string word;
    Result type;
  };
  // "sea" is a duplicate because its row was filled above, and "ate" because it was added as an
  // extra word. "TEA" is wrong although "tea" is in the word list, since that list is matched by
  // case. "at" is in the list too, but its length is judged first.
  const Case cases[] = {
      {"eat", Result::Right}, {"sea", Result::DuplicateSpelled},
      {"tea", Result::Extra}, {"ate", Result::DuplicateExtra},
      {"TEA", Result::Error}, {"at", Result::LengthError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(model.CheckResult(c.word).type, c.type);
  }
  // Judging fills nothing, so "eat" is still right the second time. The result carries the answer
  // as the level writes it.
  EXPECT_EQ(model.CheckResult("eat").answer->Word(), "EAT");
  // The word list is asked with the word exactly as spelled.
  EXPECT_NE(std::find(lookedUp.begin(), lookedUp.end(), "TEA"), lookedUp.end());
}

TEST_F(ConnectTest, SpellingARevealedRowFillsItWithOneStep) {
  Load(Level({"SEA:1", "EAT:0"}));
  for (int i = 0; i < 3; ++i) model.UseHint(HintType::Hint2, 0, i);
  // Hints alone have revealed the whole of SEA, which lists it as solved by hints but records no
  // spelling step; spelling it takes it off that list.
  EXPECT_EQ(model.GetHintSolvedAnswers().size(), 1u);
  model.SpellAnswer(Answer(0));
  EXPECT_EQ(data.SpellSteps().size(), 1u);
  EXPECT_TRUE(model.IsAnswerFilled(Answer(0)));
  EXPECT_TRUE(model.GetHintSolvedAnswers().empty());
  std::optional<Model::AnswerData> last;
  // Succeeds here because exactly one answer, EAT, is still unfilled.
  EXPECT_TRUE(model.GetLastAnswer(last));
  EXPECT_EQ(last->Word(), "EAT");
  EXPECT_EQ(data.HintCount(), 3);
  EXPECT_EQ(Stats().total_used_hint2, 3);
  EXPECT_EQ(Stats().total_stack_used_hint2, 0);
}

TEST_F(ConnectTest, HintsRevealCountAndStopWhenNothingIsLeft) {
  Load(Level({"SEA:0", "EAT:0"}));
  model.SpellAnswer(Answer(0));
  // SEA is already filled, so the hint reveals nothing, yet it is counted because EAT still has
  // letters to reveal.
  auto onFilled = model.UseHint(HintType::Hint2, 0, 1);
  EXPECT_FALSE(onFilled.success);
  EXPECT_EQ(data.Hint2(), 1);

  qmtest::ScriptedRandom random;
  // The letters left to hint are E, A and T of EAT, as the filled SEA offers none; index 2 picks
  // the T, which is answer 1, letter 2.
  random.Ints({2});
  auto one = model.UseHint(HintType::Hint1, -1, -1);
  ASSERT_TRUE(one.success);
  EXPECT_EQ((*one.hintLetters)[0]->AnswerIndex(), 1);
  EXPECT_EQ((*one.hintLetters)[0]->LetterIndex(), 2);
  ASSERT_EQ(data.HintSteps().size(), 1u);
  EXPECT_EQ(data.HintSteps()[0].LetterIndex(), 2);

  // Takes both letters that Hint1 left, E and A, after which no hint can be used.
  auto many = model.UseHint(HintType::Hint3, -1, -1);
  EXPECT_EQ(many.type, HintType::Hint3);
  EXPECT_EQ(many.hintLetters->size(), 2u);
  EXPECT_FALSE(model.CanUseHint(HintType::Hint1));
  // With nothing left to reveal, a hint must change neither the counters nor the player data. The
  // count of 3 below is the Hint2 on the filled letter, the Hint1 and the Hint3.
  const int64_t version = userData.Version();
  EXPECT_FALSE(model.UseHint(HintType::Hint2, 1, 0).success);
  EXPECT_EQ(data.Hint2(), 1);
  EXPECT_EQ(userData.Version(), version);
  EXPECT_EQ(data.HintCount(), 3);
  EXPECT_EQ(Stats().total_used_hint1 + Stats().total_used_hint2 + Stats().total_used_hint3, 3);
}

TEST_F(ConnectTest, SnapshotReplaysRepeatedAndOverlappingSteps) {
  Load(Level({"SEA:1", "EAT:0", "TEAS:0"}));
  model.UseHint(HintType::Hint2, 1, 0);
  model.SpellAnswer(Answer(1));
  // The repeated spelling is recorded as a second step, so replay has to cope with filling a
  // filled row.
  model.SpellAnswer(Answer(1));
  model.UseHint(HintType::Hint2, 0, 2);

  Json snapshot = data.ToSnapshot();
  EXPECT_EQ(snapshot["answers"][0].dump(), R"({"word":"SEA","coin":1,"answerIndex":0})");
  EXPECT_EQ(snapshot["spellSteps"].dump(), R"([{"answerIndex":1},{"answerIndex":1}])");
  // Damage that replay must step over.
  snapshot["hintSteps"].push_back(Json{{"answerIndex", 0}, {"letterIndex", 9}});
  snapshot["hintSteps"].push_back(Json{{"answerIndex", -3}, {"letterIndex", 0}});
  snapshot["spellSteps"].push_back(Json{{"answerIndex", 7}});

  ConnectPuzzleData restored;
  restored.FromSnapshot(snapshot);
  ConnectPuzzleModel again;
  again.Init(&restored);
  // EAT's first letter was hinted and then spelled; replay has to keep both facts, whichever list
  // of steps it runs first.
  auto hintedAndFilled = again.GetLetterModel(1, 0);
  EXPECT_TRUE(hintedAndFilled->IsHinted());
  EXPECT_EQ(hintedAndFilled->GetState(), Letter::State::Filled);
  EXPECT_TRUE(again.IsAnswerFilled(restored.Answers()[1]));
  // A hint collects the coin of the letter it reveals, here SEA's last one; the letters still
  // hidden keep theirs.
  EXPECT_TRUE(again.GetLetterModel(0, 2)->IsCoinReceived());
  EXPECT_FALSE(again.GetLetterModel(0, 1)->IsCoinReceived());
  // S and E of SEA and the four letters of TEAS; EAT is filled.
  EXPECT_EQ(again.GetLetterModelsCanHint().size(), 6u);
  EXPECT_FALSE(again.IsFillCompleted());
}

TEST_F(ConnectTest, LayoutSplitsAnswersIntoColumns) {
  struct Case {
    int answers;
    std::vector<int> columns;
  };
  const Case cases[] = {{0, {0}}, {5, {5}}, {6, {3, 3}}, {7, {4, 3}}, {10, {5, 5}}, {11, {4, 4, 3}}, {13, {5, 5, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    std::vector<std::string> answers;
    // Only the lengths matter, so the words are runs of A whose lengths go 2, 3, 4, 5 and start
    // over.
    for (int i = 0; i < c.answers; ++i) answers.push_back(std::string(static_cast<size_t>(2 + i % 4), 'A') + ":0");
    Load(Level(answers));
    // Starts at a value no layout gives, so a row count that is never written is noticed, even for
    // zero answers.
    int rows = -1;
    auto layout = model.GetLayout(rows);
    ASSERT_EQ(layout.size(), c.columns.size());
    int first = 0;
    // A layout entry is a column's number of answers and the length of its longest word. Answers
    // fill the columns in level order: six give lengths 2, 3, 4 and 5, 2, 3, so the entries are
    // (3, 4) and (3, 5).
    for (size_t i = 0; i < layout.size(); ++i) {
      EXPECT_EQ(layout[i].first, c.columns[i]);
      int longest = 0;
      for (int k = 0; k < c.columns[i]; ++k) longest = std::max(longest, 2 + (first + k) % 4);
      EXPECT_EQ(layout[i].second, longest);
      first += c.columns[i];
    }
    EXPECT_EQ(rows, c.columns[0]);
  }
  // The number of columns does not simply grow with the answers: 11 take three, 12 take two and 13
  // take three again.
  EXPECT_EQ(Model::GetColInfo(12), (std::vector<int>{6, 6}));
  EXPECT_EQ(Model::GetColInfo(13), (std::vector<int>{5, 5, 3}));
  EXPECT_EQ(Model::GetColInfo(4), (std::vector<int>{4}));
}

TEST_F(ConnectTest, NextLetterForAReminder) {
  Load(Level({"SEA:0", "EAT:0", "TEAS:0"}));
  model.UseHint(HintType::Hint2, 2, 1);
  int answer = 0, letter = 0;
  // The search starts after the given letter and skips revealed ones: from letter 0 of TEAS it
  // passes the hinted E and stops at the A. From letter 3 nothing follows, and the answer index is
  // set to -1.
  EXPECT_TRUE(model.FindNextElementPosInAnswer(Answer(2), answer, letter, 0));
  EXPECT_EQ(letter, 2);
  EXPECT_FALSE(model.FindNextElementPosInAnswer(Answer(2), answer, letter, 3));
  EXPECT_EQ(answer, -1);

  model.SpellAnswer(Answer(0));
  qmtest::ScriptedRandom random;
  random.Ints({1});
  EXPECT_TRUE(model.FindNextElementPosInMap(answer, letter, 1));
  // Only TEAS is left besides the current answer EAT.
  EXPECT_EQ(random.Trace(), "i0-1");
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(letter, 0);
  model.SpellAnswer(Answer(2));
  // EAT is still open, but it is the current answer and is left out of the search, so nothing is
  // found.
  EXPECT_FALSE(model.FindNextElementPosInMap(answer, letter, 1));
}

TEST_F(ConnectTest, UnreadableAnswersLeaveNoRows) {
  // In turn: no coin part, a coin that is no number, one part too many, and an answer that is not
  // a string.
  const Json bad[] = {Level({"SEA"}), Level({"SEA:yes"}), Level({"SEA:1:2"}), Json{{"answers", {3}}}};
  for (const Json& level : bad) {
    SCOPED_TRACE(level.dump());
    Load(level);
    EXPECT_FALSE(data.IsLevelValid());
    EXPECT_TRUE(model.GetMapData().empty());
    EXPECT_FALSE(model.IsFillCompleted()) << "a level that never read is not finished";
    EXPECT_FALSE(model.UseHint(HintType::Hint1, 0, 0).success);
  }
  EXPECT_TRUE(log.Contains("is not word:coin"));

  // This level is well formed for its own mode, so it is the kind of data, not damage, that leaves
  // the model without rows.
  CrossPuzzleData cross;
  cross.Init(PuzzleType::MainCross, 4, 0, Json{{"w", 3}, {"h", 1}, {"answers", {"0:0:0:SEA:0"}}});
  model.Init(&cross);
  EXPECT_TRUE(model.GetMapData().empty());
  EXPECT_FALSE(model.IsFillCompleted()) << "another mode's level is no finished Connect level";
}

TEST_F(ConnectTest, ARepeatedAnswerInAnyCaseIsRightUntilBothRowsAreFilled) {
  Load(Level({"SEA:0", "sea:0"}));
  // Judging returns the first matching row that is not filled, so row 0 has to be spelled before
  // "Sea" can lead to row 1.
  for (int row : {0, 1}) {
    auto r = model.CheckResult("Sea");
    EXPECT_EQ(r.type, Result::Right) << row;
    ASSERT_TRUE(r.answer);
    EXPECT_EQ(r.answer->AnswerIndex(), row);
    model.SpellAnswer(*r.answer);
  }
  EXPECT_TRUE(model.IsFillCompleted());
  EXPECT_EQ(model.CheckResult("SEA").type, Result::DuplicateSpelled);
}

TEST_F(ConnectTest, SavedAnswerIndicesThatAreNotTheirRowsAreMended) {
  Load(Level({"SEA:0", "EAT:0", "TEAS:0"}));
  Json snapshot = data.ToSnapshot();
  snapshot["answers"][1]["answerIndex"] = 0;   // repeated
  snapshot["answers"][2]["answerIndex"] = 99;  // outside the rows
  ConnectPuzzleData restored;
  restored.FromSnapshot(snapshot);
  ConnectPuzzleModel again;
  again.Init(&restored);
  EXPECT_TRUE(log.Contains("were mended"));
  // With the saved indices EAT would point at SEA's row and TEAS at none, and their own rows could
  // never be filled. Mending gives an answer its position in the list, so TEAS goes from 99 back
  // to 2.
  for (const char* word : {"SEA", "EAT", "TEAS"}) {
    auto r = again.CheckResult(word);
    ASSERT_EQ(r.type, Result::Right) << word;
    again.SpellAnswer(*r.answer);
    EXPECT_TRUE(again.IsAnswerFilled(*r.answer)) << word;
  }
  EXPECT_TRUE(again.IsFillCompleted()) << "every row can be filled";
  EXPECT_EQ(restored.Answers()[2].AnswerIndex(), 2);
}

TEST_F(ConnectTest, DumpAndUnreadableSnapshot) {
  Load(Level({"SEA:0"}));
  EXPECT_NE(data.Dump().find("\"answerIndex\": 0"), std::string::npos);
  ConnectPuzzleData restored;
  // A snapshot that is not an object is turned down without an exception, and the data keeps the
  // id -1.
  restored.FromSnapshot(Json("text"));
  EXPECT_EQ(restored.GetId(), -1);
}

}  // namespace
