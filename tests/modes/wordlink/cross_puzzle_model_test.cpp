/*
 * Exercises the word grid of the Cross mode through its two halves, the puzzle data and the model
 * built on it. A test writes a small level as JSON, loads it into the data, lets the model build a
 * grid from it, then spells answers or uses hints and reads the effect back from both. The model
 * writes found words, steps and hint counts into the data, so the data must be filled first and
 * must outlive the model's use of it. Later tests send the same state through snapshots, intact
 * and damaged, into a second data and model pair.
 */
#include "modes/wordlink/rules/cross_puzzle_model.h"

#include <gtest/gtest.h>

#include "data/scripted_random.h"
#include "modes/mode_fixture.h"

namespace {

using Model = CrossPuzzleModel;
using Cell = CrossPuzzleModel::LetterModel;
using Result = CrossPuzzleModel::LinkResultType;
using Json = Nivra::Json;

// Each answer string is x:y:v:word:coin, with v 1 running down. The letters stay CATOW even for
// answers such as SEA that need others.
Json Level(int w, int h, std::vector<std::string> answers) {
  return Json{{"letters", "CATOW"}, {"w", w}, {"h", h}, {"answers", answers}};
}

// C A T
// O . O
// W
// CAT across, COW (a coin answer, after CAT) and TO down.
Json CrossingLevel() { return Level(4, 4, {"0:0:0:CAT:0", "0:0:1:COW:1", "2:0:1:TO:0"}); }

// The data is declared before the model, so the model, which works on it through a pointer, is
// destroyed first.
class CrossTest : public qmtest::ModeTest {
 protected:
  // The data goes first because the model builds its grid from the parsed answers. The loop over
  // unplayable levels calls this repeatedly on the same pair, so nothing of an earlier level may
  // linger.
  void Load(const Json& level) {
    data.Init(PuzzleType::MainCross, 9, 0, level);
    model.Init(&data);
  }
  // Indexes in level order and needs an index within range: for CrossingLevel 0 is CAT, 1 is COW
  // and 2 is TO.
  const CrossAnswerData& Answer(int i) const { return data.Answers()[static_cast<size_t>(i)]; }
  // Dereferences both lookups, so it needs a built grid and a letter at that position. Holes and
  // unplayable levels are tested through the pointers instead.
  Cell& At(int x, int y) { return *model.GetMapModel()->GetLetterModel(x, y); }

  CrossPuzzleData data;
  CrossPuzzleModel model;
};

TEST_F(CrossTest, LevelAnswersReadFromTheirFiveFields) {
  Load(Level(6, 3, {"1:2:0:SEA:0", "3:0:1:ASK:7", "0:0:2:OWL:0"}));
  ASSERT_TRUE(data.IsLevelValid());
  ASSERT_EQ(data.Answers().size(), 3u);
  EXPECT_EQ(Answer(1).Word(), "ASK");
  EXPECT_EQ(Answer(1).X(), 3);
  EXPECT_TRUE(Answer(1).IsVertical());
  EXPECT_EQ(Answer(1).Coin(), 7);
  EXPECT_EQ(data.Width(), 6);
  EXPECT_EQ(data.Height(), 3);
  EXPECT_EQ(data.Letters(), "CATOW");
  EXPECT_EQ(data.CoinAnswers()->Word(), "ASK");
  // Any v other than 1 lies across.
  EXPECT_NE(model.GetMapModel()->GetLetterModel(2, 0), nullptr);
  // OWL starts at (0,0) with v 2, so its third letter lands on (2,0).
  EXPECT_EQ(At(2, 0).Letter(), u'L');
}

TEST_F(CrossTest, CrossingCellIsMadeOnceByTheEarlierAnswer) {
  Load(CrossingLevel());
  ASSERT_NE(model.GetMapModel(), nullptr);
  // CAT and COW both start here, and each answer passing through a cell counts as one reference.
  EXPECT_EQ(At(0, 0).ReferenceCount(), 2);
  EXPECT_EQ(At(0, 0).Letter(), u'C');
  // The coin answer COW comes after CAT: their shared cell carries no coin.
  EXPECT_FALSE(At(0, 0).HasCoin());
  EXPECT_TRUE(At(0, 1).HasCoin());
  EXPECT_TRUE(At(0, 2).HasCoin());
  EXPECT_TRUE(model.GetMapModel()->IsNone(1, 1));
  // Shared cells count once: three of CAT, then O and W of COW, then the O of TO.
  EXPECT_EQ(model.GetMapModel()->GetLetterModelsCanHint().size(), 6u);

  model.SpellAnswer(Answer(0));
  EXPECT_EQ(data.SpellSteps().size(), 3u);
  model.SpellAnswer(Answer(1));
  // Only O and W are new.
  ASSERT_EQ(data.SpellSteps().size(), 5u);
  // Steps 0 to 2 are the cells of CAT. The C of COW is filled by then, so step 3 is its O at
  // (0,1).
  EXPECT_EQ(data.SpellSteps()[3].X(), 0);
  EXPECT_EQ(data.SpellSteps()[3].Y(), 1);
  // Coins are the screen's to pay.
  EXPECT_FALSE(At(0, 1).IsCoinReceived());
  EXPECT_EQ(data.WordFound(), (std::vector<std::string>{"CAT", "COW"}));
  EXPECT_FALSE(model.GetMapModel()->IsFillCompleted());
  // CAT has already filled the T of TO, so the one cell at (2,1) completes the grid.
  model.SpellAnswer(Answer(2));
  EXPECT_TRUE(model.GetMapModel()->IsFillCompleted());
}

TEST_F(CrossTest, JudgingWords) {
  words = {"ACT", "TA", "A"};
  Load(CrossingLevel());
  // ACT is recorded beforehand so that it is judged a repeated extra word, while TA, just as
  // valid, is still a new one.
  model.AddExtraWord("ACT");
  model.SpellAnswer(Answer(0));

  struct Case {
    std::string word;
    Result type;
    const char* answer;
  };
  // The match is case-sensitive, so "cow" is an error. TA passes the length check because TO makes
  // two-letter words legal here, A is too short even though it is a known word, and OW is long
  // enough but neither an answer nor a known word.
  const Case cases[] = {
      {"COW", Result::Right, "COW"},   {"CAT", Result::DuplicateSpelled, "CAT"},
      {"cow", Result::Error, nullptr}, {"ACT", Result::DuplicateExtra, nullptr},
      {"TA", Result::Extra, nullptr},  {"A", Result::LengthError, nullptr},
      {"OW", Result::Error, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    auto result = model.CheckResult(c.word);
    EXPECT_EQ(result.type, c.type);
    EXPECT_EQ(result.answer.has_value(), c.answer != nullptr);
    if (c.answer) {
      EXPECT_EQ(result.answer->Word(), c.answer);
    }
  }
  // Judging records nothing.
  EXPECT_EQ(data.ExtraFound().size(), 1u);
}

TEST_F(CrossTest, WithoutTwoLetterAnswersTwoLetterWordsAreTooShort) {
  words = {"TA"};
  Load(Level(3, 3, {"0:0:0:CAT:0", "0:0:1:COW:0"}));
  EXPECT_FALSE(model.HasTwoLettersAnswer());
  EXPECT_EQ(model.CheckResult("TA").type, Result::LengthError);
  // TA is a known word here, but its length is judged before any lookup, so the dictionary is not
  // asked.
  EXPECT_TRUE(lookedUp.empty());
}

TEST_F(CrossTest, LastAnswerAndHintSolvedAnswers) {
  Load(CrossingLevel());
  std::optional<CrossAnswerData> last;
  // The return value tells whether exactly one answer is left, while the out parameter receives
  // the last open answer in level order even when more remain. With all three open that gives
  // false and TO.
  EXPECT_FALSE(model.GetLastAnswer(last));
  EXPECT_EQ(last->Word(), "TO");

  model.SpellAnswer(Answer(0));
  EXPECT_FALSE(model.GetLastAnswer(last));
  EXPECT_EQ(last->Word(), "TO");

  // TO's second cell revealed: TO is solved (not filled) and listed until spelled.
  At(2, 1).SetIsHinted(true);
  ASSERT_EQ(model.GetHintSolvedAnswers().size(), 1u);
  EXPECT_EQ(model.GetHintSolvedAnswers()[0].Word(), "TO");
  model.SpellAnswer(Answer(2));
  EXPECT_TRUE(model.GetHintSolvedAnswers().empty());
  EXPECT_TRUE(model.GetLastAnswer(last));
  EXPECT_EQ(last->Word(), "COW");

  model.SpellAnswer(Answer(1));
  // With nothing left the result is false again and the out parameter is emptied, so a caller must
  // not read false as "several remain".
  EXPECT_FALSE(model.GetLastAnswer(last));
  EXPECT_FALSE(last.has_value());
  EXPECT_EQ(model.GetPassPositionAnswers(0, 0).size(), 2u);
  EXPECT_EQ(model.GetPassPositionAnswers(0, 2)[0].Word(), "COW");
}

TEST_F(CrossTest, HintsRevealCountAndRecord) {
  Load(CrossingLevel());
  model.SpellAnswer(Answer(0));
  model.SpellAnswer(Answer(1));
  // The version is compared before and after to show that a hint changes the user data exactly
  // once.
  const int64_t version = userData.Version();

  // Hint2 on a filled cell reveals nothing but counts.
  auto tapped = model.UseHint(Model::HintType::Hint2, 0, 0);
  EXPECT_FALSE(tapped.success);
  EXPECT_FALSE(tapped.hintLetters.has_value());
  EXPECT_EQ(data.Hint2(), 1);
  EXPECT_EQ(Stats().total_used_hint2, 1);
  EXPECT_EQ(userData.Version(), version + 1);

  // Hint2 on the one open cell of TO.
  tapped = model.UseHint(Model::HintType::Hint2, 2, 1);
  ASSERT_TRUE(tapped.success);
  EXPECT_EQ(tapped.type, Model::HintType::Hint2);
  EXPECT_TRUE(At(2, 1).IsHinted());
  // A hint sets its own flag and leaves the state empty, so the answer still has to be spelled.
  EXPECT_EQ(At(2, 1).GetState(), Cell::State::Empty);
  ASSERT_EQ(data.HintSteps().size(), 1u);
  EXPECT_EQ(data.HintSteps()[0].X(), 2);

  // Nothing left to reveal: no change, no count.
  EXPECT_FALSE(model.CanUseHint(Model::HintType::Hint1));
  EXPECT_FALSE(model.UseHint(Model::HintType::Hint1, 0, 0).success);
  EXPECT_EQ(data.Hint1(), 0);
  EXPECT_EQ(Stats().total_used_hint1, 0);
  // The stack mode keeps its own hint counter, which Cross hints must not touch.
  EXPECT_EQ(Stats().total_stack_used_hint2, 0);
}

TEST_F(CrossTest, RandomHintsPickDistinctCellsFromTheScanOrder) {
  Load(CrossingLevel());
  model.SpellAnswer(Answer(1));  // C, O, W filled; A, T and TO's O open.
  qmtest::ScriptedRandom random;
  // The scripted draw is an index into the list of open cells, so 1 selects the second. The
  // coordinates of -1 below name no cell, as a random hint picks its own.
  random.Ints({1});
  auto one = model.UseHint(Model::HintType::Hint1, -1, -1);
  ASSERT_TRUE(one.success);
  ASSERT_EQ(one.hintLetters->size(), 1u);
  // Scan order is x first, then y: (1,0), (2,0), (2,1); the draw took the second.
  EXPECT_EQ((*one.hintLetters)[0]->X(), 2);
  EXPECT_EQ((*one.hintLetters)[0]->Y(), 0);

  auto many = model.UseHint(Model::HintType::Hint3, -1, -1);
  ASSERT_TRUE(many.success);
  // Only (1,0) and (2,1) are still open, so this hint takes both.
  EXPECT_EQ(many.hintLetters->size(), 2u);
  EXPECT_EQ(data.Hint1(), 1);
  EXPECT_EQ(data.Hint3(), 1);
  EXPECT_EQ(Stats().total_used_hint3, 1);
  // Counts revealed cells rather than hints used: one from the first hint and two from the second.
  EXPECT_EQ(data.HintCount(), 3);
  EXPECT_FALSE(model.CanUseHint(Model::HintType::Hint3));
  // All of TO is revealed or filled.
  EXPECT_EQ(model.GetHintSolvedAnswers().size(), 2u);
}

TEST_F(CrossTest, Hint3RevealsEveryCellWhenFewerThanFiveRemain) {
  Load(CrossingLevel());
  model.SpellAnswer(Answer(1));
  auto result = model.UseHint(Model::HintType::Hint3, -1, -1);
  EXPECT_TRUE(result.success);
  // COW leaves A, T and the O of TO open. No draw is scripted, because taking every cell makes the
  // result independent of chance.
  EXPECT_EQ(result.hintLetters->size(), 3u);
}

TEST_F(CrossTest, SnapshotRestoresTheSameGrid) {
  Load(CrossingLevel());
  model.SpellAnswer(Answer(1));
  model.UseHint(Model::HintType::Hint2, 1, 0);
  At(0, 1).SetIsCoinReceived(true);
  data.SetCombo(3);

  const Json snapshot = data.ToSnapshot();
  // Snapshots spell the size keys out as width and height, unlike the level format with w and h,
  // so the two forms cannot be swapped.
  EXPECT_EQ(snapshot["width"], 4);
  EXPECT_FALSE(snapshot.contains("w"));
  EXPECT_EQ(snapshot["answers"][1].dump(), R"({"word":"COW","x":0,"y":0,"v":1,"coin":1})");
  EXPECT_EQ(snapshot["hintSteps"].dump(), R"([{"x":1,"y":0}])");
  EXPECT_EQ(snapshot["hint2"], 1);

  CrossPuzzleData restored;
  restored.FromSnapshot(snapshot);
  EXPECT_EQ(restored.ToJSON(), snapshot);
  // The second model gets no grid from the first; it has to rebuild the cells by replaying the
  // recorded steps.
  CrossPuzzleModel again;
  again.Init(&restored);
  ASSERT_NE(again.GetMapModel(), nullptr);
  auto& grid = *again.GetMapModel();
  EXPECT_TRUE(grid.IsFilled(0, 2));
  EXPECT_TRUE(grid.IsHinted(1, 0));
  EXPECT_TRUE(grid.IsEmpty(1, 0));
  // Coins of filled or hinted cells count as paid.
  EXPECT_TRUE(grid.GetLetterModel(0, 1)->IsCoinReceived());
  // CAT has C filled and A hinted but its T is still hidden, and TO is wholly hidden, so neither
  // is solved.
  EXPECT_EQ(again.GetHintSolvedAnswers().size(), 0u);
  EXPECT_EQ(restored.Combo(), 3);
}

TEST_F(CrossTest, DamagedStepsAreSkippedOnReplay) {
  Load(CrossingLevel());
  Json snapshot = data.ToSnapshot();
  // Of the four hints only (1,0) names a letter: two lie outside the grid and (1,1) is a hole. Of
  // the spelled steps only (0,2) does, since y 4 is one past the last row and (3,3) is empty.
  snapshot["hintSteps"] = Json::parse(R"([{"x":-1,"y":0},{"x":1,"y":1},{"x":99,"y":2},{"x":1,"y":0}])");
  snapshot["spellSteps"] = Json::parse(R"([{"x":0,"y":4},{"x":3,"y":3},{"x":0,"y":2}])");
  CrossPuzzleData restored;
  restored.FromSnapshot(snapshot);
  CrossPuzzleModel again;
  again.Init(&restored);
  auto& grid = *again.GetMapModel();
  // Six cells less one hinted and one filled leave four.
  EXPECT_EQ(grid.GetLetterModelsCanHint().size(), 4u);
  EXPECT_TRUE(grid.IsHinted(1, 0));
  EXPECT_TRUE(grid.IsFilled(0, 2));
}

TEST_F(CrossTest, SnapshotWithoutIdsIsLevelOneAndUnreadableOneMatchesNothing) {
  CrossPuzzleData restored;
  restored.FromSnapshot(Json{{"width", 2}});
  EXPECT_EQ(restored.GetId(), 1);
  EXPECT_EQ(restored.GetSmallId(), 0);
  // An array is not a readable snapshot, so the ids set by the previous call are overwritten with
  // -1.
  restored.FromSnapshot(Json::array());
  EXPECT_EQ(restored.GetId(), -1);
  EXPECT_EQ(restored.GetSmallId(), -1);
}

TEST_F(CrossTest, UnplayableLevelsBuildNoGrid) {
  const Json bad[] = {
      Level(4, 4, {"0:0:0:CAT"}),       // four fields
      Level(4, 4, {"0:zero:0:CAT:0"}),  // no integer
      Level(2, 4, {"0:0:0:CAT:0"}),     // leaves the grid
      Level(4, 4, {"0:-1:1:CAT:0"}),    // starts outside
      Level(100000, 100000, {}),        // absurd size
      Json{{"w", 3}, {"h", 3}, {"answers", {1, 2}}},
  };
  for (const Json& level : bad) {
    SCOPED_TRACE(level.dump());
    Load(level);
    EXPECT_EQ(model.GetMapModel(), nullptr);
    EXPECT_FALSE(model.CanUseHint(Model::HintType::Hint1));
    EXPECT_FALSE(model.UseHint(Model::HintType::Hint1, 0, 0).success);
    EXPECT_EQ(data.Hint1(), 0);
    // Without a grid no answer counts as filled, so the level can never look finished.
    for (const CrossAnswerData& answer : data.Answers()) EXPECT_FALSE(model.IsAnswerFilled(answer));
    std::optional<CrossAnswerData> last;
    // An answer that fails to parse may not be kept, so the expectation follows the number of
    // answers actually held instead of the number written in the level.
    EXPECT_EQ(model.GetLastAnswer(last), data.Answers().size() == 1);
    EXPECT_EQ(last.has_value(), !data.Answers().empty());
  }
  EXPECT_TRUE(log.Contains("is not x:y:v:word:coin"));
  EXPECT_TRUE(log.Contains("leaves the grid"));
}

TEST_F(CrossTest, ARepeatedAnswerIsRightUntilBothAreFilled) {
  // CAT across rows 0 and 2.
  Load(Level(4, 4, {"0:0:0:CAT:0", "0:2:0:CAT:0"}));
  for (int y : {0, 2}) {
    // The first pass finds the CAT in row 0. Once that is filled the same word must lead to the
    // open one in row 2.
    auto r = model.CheckResult("CAT");
    EXPECT_EQ(r.type, Result::Right) << y;
    ASSERT_TRUE(r.answer);
    EXPECT_EQ(r.answer->Y(), y);
    model.SpellAnswer(*r.answer);
  }
  EXPECT_TRUE(model.GetMapModel()->IsFillCompleted());
  auto again = model.CheckResult("CAT");
  EXPECT_EQ(again.type, Result::DuplicateSpelled);
  // With both filled, the duplicate is reported at the first of them.
  EXPECT_EQ(again.answer->Y(), 0);
}

TEST_F(CrossTest, ASnapshotWhoseAnswersLeaveTheGridIsRefused) {
  Load(CrossingLevel());
  const Json good = data.ToSnapshot();
  struct Case {
    const char* why;
    void (*damage)(Json&);
  };
  // CAT needs columns 0 to 2, so a width of 2 is too small. TO runs down two cells, so from y 3 it
  // would reach row 4 of a grid whose last row is 3.
  const Case cases[] = {
      {"grid too narrow", [](Json& j) { j["width"] = 2; }},
      {"answer moved off the edge", [](Json& j) { j["answers"][2]["y"] = 3; }},
      {"answer before the first column", [](Json& j) { j["answers"][0]["x"] = -1; }},
      {"absurd size", [](Json& j) { j["height"] = 1e9; }},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy, so one kind of damage cannot hide another.
    Json damaged = good;
    c.damage(damaged);
    CrossPuzzleData restored;
    restored.FromSnapshot(damaged);
    EXPECT_EQ(restored.GetId(), -1) << c.why;
    EXPECT_EQ(restored.GetSmallId(), -1) << c.why;
  }
  EXPECT_TRUE(log.Contains("snapshot refused"));
  CrossPuzzleData restored;
  // The undamaged snapshot restores id 9 from Load, which shows that the refusals came from the
  // damage.
  restored.FromSnapshot(good);
  EXPECT_EQ(restored.GetId(), 9);
}

TEST_F(CrossTest, DumpFramesTheReadableJson) {
  Load(CrossingLevel());
  const std::string dump = data.Dump();
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(dump.rfind("=================== Puzzle Dump ================\n{\n", 0), 0u);
  EXPECT_NE(dump.find("\"width\": 4"), std::string::npos);
  // The last 49 characters are a newline and the closing rule, so nothing may follow the frame.
  EXPECT_EQ(dump.substr(dump.size() - 49), "\n================================================");
}

}  // namespace
