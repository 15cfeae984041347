/*
 * Drives one Stack model over small desks to pin down how a line of tiles is judged, what spelling
 * an answer does to the desk, and what hints and reshuffles change and count. A desk is built from
 * a JSON snapshot, the model is bound to it, and a test then reads the outcome both from the
 * returned result and from the level data, which the model changes in place. A line is given as
 * direction, start column, start row and letter count, with row 0 on the floor. The word list and
 * the user data reach the model through static hooks, which the fixture sets before a test and
 * clears after it.
 */
#include "data/stack_puzzle_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "data/user_data.h"
#include "desk_fixture.h"
#include "stack_puzzle_fixture.h"
#include "support/scene_fixture.h"

namespace {

using AnswerDir = StackPuzzleDeskData::AnswerDir;
using AnswerPosition = StackPuzzleDeskData::AnswerPosition;
using Type = StackPuzzleModel::LinkResultType;
using qmtest::Columns;
using qmtest::StackLevel;
using qmtest::StackSnapshot;

// Holds the level, the player's data and the model for one test. The model is handed a raw pointer
// to the level, so the level has to stay alive as long as the model is used.
class StackPuzzleModelTest : public qmtest::SceneTest {
 protected:
  // The list is chosen for contrast. CAT is both an answer and a listed word, so once spelled it
  // falls back to Extra, while DOG is not listed and falls back to Error. DO is listed to show
  // that length is judged before the list.
  StackPuzzleModelTest() {
    BasePuzzleModel::SetWordLookup(
        [](const std::string& w) { return w == "CATS" || w == "DO" || w == "CAT" || w == "DOGS"; });
    StackPuzzleModel::SetUserDataProvider([this] { return &userData; });
  }
  // The hooks are static and one of them captures this fixture, so leaving them set would let a
  // later test call into a destroyed object.
  ~StackPuzzleModelTest() override {
    BasePuzzleModel::SetWordLookup(nullptr);
    StackPuzzleModel::SetUserDataProvider(nullptr);
  }

  // Replaces the level, so found words and the level's own hint counts start afresh, while
  // userData carries on across calls. The old level is destroyed before Init hands over the new
  // one, so nothing may use the model between these two lines.
  StackPuzzleModel& Bind(const Nivra::Json& snapshot) {
    data = StackLevel(snapshot);
    model.Init(data.get());
    return model;
  }
  // Reads a statistic through its serialized form, so the key is the saved field's name.
  int Stat(const char* key) { return Nivra::JSDUtils::SerializeToJSON(userData.GetStatistics())[key].get<int>(); }

  // Members are destroyed in reverse order: the model goes first, then the level, then the user
  // data, so neither pointer outlives its target within the fixture.
  UserData userData;
  std::unique_ptr<StackPuzzleData> data;
  StackPuzzleModel model;
};

// Row 0 reads CATS, row 1 reads DOG.
Nivra::Json CatDogDesk(const std::vector<std::vector<int>>& states = {}, Nivra::Json hint = {{"dir", 0}}) {
  // "CD" puts C on the floor and D above it. The fourth column holds S alone, which turns CAT into
  // CATS on row 0 and leaves row 1 one tile shorter.
  return StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG", "S"}, 5, 1, 0, states, hint);
}

// The desk is bound once for the whole table, so the found words carry over from case to case and
// the order of the cases matters.
TEST_F(StackPuzzleModelTest, CheckResultJudgesInOrderRightThenLengthThenWordList) {
  Bind(CatDogDesk());
  struct Case {
    AnswerPosition line;
    std::string word;
    Type type;
  };
  // The three CATS rows rely on that order: the first find is Extra and the later two are
  // duplicates. GOD is read leftwards from column 2 of row 1; it crosses the tiles of DOG, but the
  // text in reading order is what counts, so it is an Error.
  const Case cases[] = {
      {{AnswerDir::LeftToRight, 0, 0, 3}, "CAT", Type::Right},
      // Two letters are too short even when the list has the word.
      {{AnswerDir::LeftToRight, 0, 1, 2}, "DO", Type::LengthError},
      {{AnswerDir::BottomToTop, 0, 0, 2}, "CD", Type::LengthError},
      {{AnswerDir::LeftToRight, 0, 0, 4}, "CATS", Type::Extra},
      {{AnswerDir::LeftToRight, 0, 0, 4}, "CATS", Type::DuplicateExtra},
      {{AnswerDir::LeftToRight, 0, 0, 4}, "CATS", Type::DuplicateExtra},
      {{AnswerDir::LeftToRight, 1, 0, 3}, "ATS", Type::Error},
      {{AnswerDir::RightToLeft, 2, 1, 3}, "GOD", Type::Error},
      {{AnswerDir::NotDetermined, 0, 0, 0}, "", Type::LengthError},
  };
  for (const Case& c : cases) {
    auto r = model.CheckResult(c.line);
    EXPECT_EQ(r.word, c.word);
    EXPECT_EQ(r.type, c.type) << c.word;
    EXPECT_EQ(r.answerPosition, c.line);
  }
  // The count includes the first find, so one Extra and two duplicates make 3, while the word
  // enters the found list once. CAT is recorded as found although judging has not spelled it, and
  // DO is not recorded because it was too short.
  EXPECT_EQ(data->ExtraFound().at("CATS"), 3);
  EXPECT_EQ(data->WordFound(), (std::vector<std::string>{"CAT", "CATS"}));
}

// A line with any missing tile must read as an empty word, not as the letters that happen to be
// there. Otherwise C, A and T could match the answer across a hole.
TEST_F(StackPuzzleModelTest, TilesThatDoNotTouchSpellNothing) {
  struct Case {
    std::vector<std::string> columns;
    AnswerPosition line;
    const char* why;
  };
  // In the first desk the third column is one tile high, so row 1 holds C, A, nothing, T, and the
  // line of four meets the hole at column 2. In the second the line asks for five letters from
  // three columns, although maxCols would allow five.
  const Case cases[] = {
      {{"XC", "XA", "X", "XT"}, {AnswerDir::LeftToRight, 0, 1, 4}, "C, A and T across a gap in a short column"},
      {{"C", "A", "T"}, {AnswerDir::LeftToRight, 0, 0, 5}, "a line running past the desk"},
  };
  for (const Case& c : cases) {
    Bind(StackSnapshot({"CAT"}, c.columns, 5));
    auto r = model.CheckResult(c.line);
    EXPECT_NE(r.type, Type::Right) << c.why;
    EXPECT_EQ(r.word, "") << c.why;
    EXPECT_FALSE(model.IsRightAnswer(r.word)) << c.why;
    EXPECT_TRUE(data->WordFound().empty()) << c.why;
    // Judging, even when it fails, must leave every tile where it was.
    EXPECT_EQ(Columns(data->GetDeskData()), c.columns) << c.why;
  }
}

// State 2 is Spelled, so CAT is no longer an answer left even though its tiles still lie on the
// desk. DOG has no states given and stays Empty, so it is still Right.
TEST_F(StackPuzzleModelTest, AnAnswerAlreadySpelledIsJudgedByTheWordList) {
  Bind(CatDogDesk({{2, 2, 2}}));
  EXPECT_FALSE(model.IsRightAnswer("CAT"));
  EXPECT_EQ(model.CheckResult({AnswerDir::LeftToRight, 0, 0, 3}).type, Type::Extra);
  EXPECT_EQ(model.CheckResult({AnswerDir::LeftToRight, 0, 1, 3}).type, Type::Right);
}

// Judging reads a packed copy of the desk and the answers: every way an answer can change,
// however it is reached, shows in the next judgement.
TEST_F(StackPuzzleModelTest, JudgingFollowsEveryChangeOfTheAnswers) {
  using Answers = std::vector<StackPuzzleDeskData::AnswerData>;
  // The change receives the desk and its answer list, so it can go through either. The two types
  // are what the CAT line and the DOG line must give afterwards.
  struct Case {
    const char* change;
    std::function<void(StackPuzzleDeskData&, Answers&)> apply;
    Type cat;
    Type dog;
  };
  // An answer that is gone shows up differently for each word: CAT turns into Extra because it is
  // in the word list, DOG into Error because it is not. When CAT is replaced by DOG, both entries
  // hold DOG and its line remains Right.
  const Case cases[] = {
      {"CAT spelled", [](StackPuzzleDeskData&, Answers& a) { a[0].BeSpelled(); }, Type::Extra, Type::Right},
      {"every letter of CAT set spelled",
       [](StackPuzzleDeskData&, Answers& a) {
         for (int i = 0; i < 3; ++i) a[0].SetLetterState(i, StackPuzzleDeskData::LetterState::Spelled);
       },
       Type::Extra, Type::Right},
      {"CAT spelled, then a letter hinted again",
       [](StackPuzzleDeskData&, Answers& a) {
         // This leaves the states Spelled, Hinted, Spelled. One letter short of fully spelled is
         // enough to make CAT an answer left again, so the mark has to be withdrawn as well as
         // set.
         a[0].BeSpelled();
         a[0].SetLetterState(1, StackPuzzleDeskData::LetterState::Hinted);
       },
       Type::Right, Type::Right},
      {"CAT replaced by DOG", [](StackPuzzleDeskData&, Answers& a) { a[0] = StackPuzzleDeskData::AnswerData("DOG"); },
       Type::Extra, Type::Right},
      {"DOG taken off the end", [](StackPuzzleDeskData&, Answers& a) { a.pop_back(); }, Type::Right, Type::Error},
      {"restored with CAT spelled",
       [](StackPuzzleDeskData& desk, Answers&) {
         // The desk restores from the nested deskData part of the snapshot, with the same tiles as
         // before, so the answers' states are the one difference.
         ASSERT_TRUE(desk.FromJSON(CatDogDesk({{2, 2, 2}})["deskData"]));
       },
       Type::Extra, Type::Right},
      {"the tiles moved right", [](StackPuzzleDeskData& desk, Answers&) { desk.AddCol(0); }, Type::LengthError,
       Type::LengthError},
  };
  const AnswerPosition cat{AnswerDir::LeftToRight, 0, 0, 3};
  const AnswerPosition dog{AnswerDir::LeftToRight, 0, 1, 3};
  for (const Case& c : cases) {
    Bind(CatDogDesk());
    // Judging once before the change makes sure a packed copy already exists. Without it, the
    // first judgement would build the copy after the change and a stale one would go unnoticed.
    ASSERT_EQ(model.CheckResult(cat).type, Type::Right) << c.change;
    StackPuzzleDeskData& desk = data->GetDeskData();
    // The answers are edited through a plain reference, with no call on the model to announce it.
    c.apply(desk, desk.GetAnswersData());
    EXPECT_EQ(model.CheckResult(cat).type, c.cat) << c.change;
    EXPECT_EQ(model.CheckResult(dog).type, c.dog) << c.change;
  }
}

// A right answer is recorded among the found words once; judging keeps a mark that it is, which
// must give way to every change of the list, however it is reached.
TEST_F(StackPuzzleModelTest, ARightAnswerIsRecordedFoundAfterEveryChangeOfTheFoundWords) {
  struct Case {
    const char* change;
    std::function<void(StackPuzzleData&)> apply;
    std::vector<std::string> found;
  };
  // Both changes take CAT out of the list behind the model's back. Judging it again has to append
  // it at the end, hence DOG before CAT in the second case.
  const Case cases[] = {
      {"the list emptied", [](StackPuzzleData& d) { d.SetWordFound({}); }, {"CAT"}},
      {"the list read from a snapshot",
       [](StackPuzzleData& d) {
         // The snapshot carries found words and no desk, and the tiles must survive it, since the
         // CAT line is judged again afterwards.
         const Nivra::Json snapshot = {{"wordsFound", Nivra::Json::array({"DOG"})}};
         ASSERT_TRUE(d.FromJSON(&snapshot));
       },
       {"DOG", "CAT"}},
  };
  const AnswerPosition cat{AnswerDir::LeftToRight, 0, 0, 3};
  for (const Case& c : cases) {
    Bind(CatDogDesk());
    // Repeated judging gives Right each time but records CAT once. It also leaves the mark set,
    // which the change below must undo.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(model.CheckResult(cat).type, Type::Right) << c.change;
    EXPECT_EQ(data->WordFound(), std::vector<std::string>{"CAT"}) << c.change;
    c.apply(*data);
    EXPECT_EQ(model.CheckResult(cat).type, Type::Right) << c.change;
    EXPECT_EQ(data->WordFound(), c.found) << c.change;
  }
}

// Desks and answers past what a shipped level holds are judged just the same.
TEST_F(StackPuzzleModelTest, LargeDesksAndLongAnswersAreJudgedAlike) {
  // The answer sits on the floor of the last three of 100 columns, so the start column 97 is far
  // beyond the small desks used elsewhere.
  std::vector<std::string> wide(100, "QQ");
  wide[97] = "CQ";
  wide[98] = "AQ";
  wide[99] = "TQ";
  Bind(StackSnapshot({"CAT"}, wide, 100));
  EXPECT_EQ(model.CheckResult({AnswerDir::LeftToRight, 97, 0, 3}).type, Type::Right);

  // An answer too long to pack beside the others, read up one tall column.
  const std::string tall(70000, 'A');
  Bind(CatDogDesk());
  StackPuzzleDeskData& desk = data->GetDeskData();
  // The desk is rebuilt in place while the model stays bound to it, so this also covers judging
  // after a full clear.
  desk.Clear();
  desk.InitStackList(4);
  desk.SetAnswers({"CAT", tall});
  // The long answer fills column 0 from the floor and CAT lies on the floor of columns 1 to 3, so
  // neither rests on the other.
  ASSERT_TRUE(desk.InsertAnswer(qmtest::Tiles(tall), {StackPuzzleDeskData::InsertDir::Vertical, 0, 0}, false));
  ASSERT_TRUE(desk.InsertAnswer(qmtest::Tiles("CAT"), {StackPuzzleDeskData::InsertDir::Horizontal, 1, 0}, false));
  auto r = model.CheckResult({AnswerDir::BottomToTop, 0, 0, 70000});
  EXPECT_EQ(r.type, Type::Right);
  EXPECT_EQ(r.word, tall);
  // Starting one row higher gives 69999 letters that match the answer as far as they go. The
  // length alone makes it an Error.
  EXPECT_EQ(model.CheckResult({AnswerDir::BottomToTop, 0, 1, 69999}).type, Type::Error);
  // The short answer must still be found beside one that could not be packed.
  EXPECT_EQ(model.CheckResult({AnswerDir::LeftToRight, 1, 0, 3}).type, Type::Right);
}

// Judging decides most answers by their first eight letters and their length: answers that share
// those, or differ only past them, must still be told apart, and a line whose far end lies off the
// desk (however long it claims to be) reads nothing.
TEST_F(StackPuzzleModelTest, AnswersAlikeInTheirFirstEightLettersAreToldApart) {
  // Row 0 reads ABCDEFGHIJ, row 1 ABCDEFGHIK, row 2 ABCDEFGH.
  std::vector<std::string> columns;
  for (char c = 'A'; c <= 'H'; ++c) columns.push_back(std::string(3, c));
  columns.push_back("II");
  columns.push_back("JK");
  Bind(StackSnapshot({"ABCDEFGH", "ABCDEFGHIK", "ABCDEFGHIJ"}, columns, 10));
  struct Case {
    AnswerPosition line;
    Type type;
    const char* word;
  };
  // The nine-letter line shares its first eight letters with all three answers and still matches
  // none. The huge counts must be turned down by where the line ends, without walking it. The last
  // two lines leave through the floor: one starts at row -1, and the other goes down from row 2
  // for four letters and would end at row -1.
  for (const Case& c : {Case{{AnswerDir::LeftToRight, 0, 0, 10}, Type::Right, "ABCDEFGHIJ"},
                        Case{{AnswerDir::LeftToRight, 0, 1, 10}, Type::Right, "ABCDEFGHIK"},
                        Case{{AnswerDir::LeftToRight, 0, 2, 8}, Type::Right, "ABCDEFGH"},
                        Case{{AnswerDir::LeftToRight, 0, 0, 9}, Type::Error, "ABCDEFGHI"},
                        Case{{AnswerDir::LeftToRight, 0, 0, 7}, Type::Error, "ABCDEFG"},
                        Case{{AnswerDir::LeftToRight, 0, 0, 0x7FFFFFFF}, Type::LengthError, ""},
                        Case{{AnswerDir::RightToLeft, 9, 0, 0x7FFFFFFF}, Type::LengthError, ""},
                        Case{{AnswerDir::BottomToTop, 0, -1, 3}, Type::LengthError, ""},
                        Case{{AnswerDir::TopToBottom, 0, 2, 4}, Type::LengthError, ""}}) {
    const auto r = model.CheckResult(c.line);
    EXPECT_EQ(r.type, c.type) << c.word;
    EXPECT_EQ(r.word, c.word);
  }
  StackPuzzleDeskData& desk = data->GetDeskData();
  std::string word;
  // The returned number is an index into the answers as the snapshot lists them, where ABCDEFGHIJ
  // comes third.
  EXPECT_EQ(desk.ReadLeftAnswer({AnswerDir::LeftToRight, 0, 0, 10}, word), 2) << "the answer of that text";
  desk.GetAnswersData()[2].BeSpelled();
  // With that answer spelled, the line must not fall through to ABCDEFGHIK, which has the same
  // length and the same first nine letters. The word is not in the list either, so it is an Error.
  EXPECT_EQ(model.CheckResult({AnswerDir::LeftToRight, 0, 0, 10}).type, Type::Error) << "once spelled";
  EXPECT_EQ(model.CheckResult({AnswerDir::LeftToRight, 0, 1, 10}).type, Type::Right);
}

// Letters beyond ASCII: judged by the same UTF-8 text as the answer.
TEST_F(StackPuzzleModelTest, LettersBeyondAsciiAreJudgedByTheirText) {
  // Counts are in tiles, not bytes: the first answer has three letters in five bytes, the second
  // three in nine. The states are written out because StackSnapshot's default makes one per byte,
  // which would be too many here.
  Bind(StackSnapshot({"\u00c9T\u00c9", "\u4e2d\u6587\u5b57"}, {"\u00c9\u4e2d", "T\u6587", "\u00c9\u5b57"}, 5, 1, 0,
                     {{0, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(model.CheckResult({AnswerDir::LeftToRight, 0, 0, 3}).type, Type::Right);
  auto r = model.CheckResult({AnswerDir::LeftToRight, 0, 1, 3});
  EXPECT_EQ(r.type, Type::Right);
  EXPECT_EQ(r.word, "\u4e2d\u6587\u5b57");
  // Read backwards the text differs from the answer, so matching the set of letters is not enough.
  EXPECT_EQ(model.CheckResult({AnswerDir::RightToLeft, 2, 1, 3}).type, Type::Error);

  // Letters of one byte beyond ASCII alone on the desk.
  Bind(StackSnapshot({"\u00c9T\u00c9"}, {"\u00c9", "T", "\u00c9"}, 5, 1, 0, {{0, 0, 0}}));
  // This answer reads the same both ways, so the leftward line is Right: the text is judged, not
  // the direction it was traced in.
  r = model.CheckResult({AnswerDir::RightToLeft, 2, 0, 3});
  EXPECT_EQ(r.type, Type::Right);
  EXPECT_EQ(r.word, "\u00c9T\u00c9");
}

// Follows one level from the first answer to the last, including what the result reports for the
// animation of each step.
TEST_F(StackPuzzleModelTest, SpellingEndsTheHint1LineAndLetsTilesFall) {
  // The hint line covers DOG on row 1, and its first tile, D, has been shown.
  Bind(CatDogDesk({}, {{"dir", 1}, {"x", 0}, {"y", 1}, {"count", 3}, {"hintedCount", 1}}));
  // Kept before spelling, because D drops to row 0 and could not be found at this position
  // afterwards.
  const LetterBlockPtr d = data->GetDeskData().GetLetterBlock(0, 1);
  auto r = model.SpellAnswer("CAT", {AnswerDir::LeftToRight, 0, 0, 3});

  ASSERT_TRUE(r.resumeHintedBlocks.has_value());
  ASSERT_EQ(r.resumeHintedBlocks->size(), 1u);
  // The same tile object has to come back, not a copy with the same letter, and only the one shown
  // tile is given back.
  EXPECT_EQ((*r.resumeHintedBlocks)[0], d);
  EXPECT_FALSE(data->GetDeskData().GetHintData().IsDetermined());
  ASSERT_EQ(r.spelledBlocks.size(), 3u);
  EXPECT_EQ(r.spelledBlocks[0]->ToString() + r.spelledBlocks[1]->ToString() + r.spelledBlocks[2]->ToString(), "CAT");
  // D, O and G each drop one row onto the floor. S had nothing removed beneath it, so it has no
  // move.
  ASSERT_EQ(r.gravityAdjustPositionsData.size(), 3u);
  for (const auto& move : r.gravityAdjustPositionsData) {
    EXPECT_EQ(move.fromY, 1);
    EXPECT_EQ(move.toY, 0);
    EXPECT_EQ(move.fromX, move.toX);
  }
  EXPECT_EQ(Columns(data->GetDeskData()), (std::vector<std::string>{"D", "O", "G", "S"}));
  ASSERT_NE(r.answerData, nullptr);
  EXPECT_EQ(r.answerData->Answer(), "CAT");
  EXPECT_TRUE(r.answerData->IsSpelled());
  EXPECT_FALSE(r.complete);
  // DOG can still be read along row 0, so no reshuffle is called for.
  EXPECT_FALSE(r.shuffleAdjustPositionsData.has_value());

  // DOG is now read from row 0, where it fell. S is still on the desk afterwards, so a level is
  // complete when its answers are spelled, not when the desk is empty, and no reshuffle follows.
  auto last = model.SpellAnswer("DOG", {AnswerDir::LeftToRight, 0, 0, 3});
  EXPECT_TRUE(last.complete);
  EXPECT_FALSE(last.shuffleAdjustPositionsData.has_value());
  EXPECT_FALSE(last.resumeHintedBlocks.has_value());
}

// A word that is no answer left spells nothing: the desk, its Hint1 line and the answers stay as
// they were (taking the line's tiles off would leave the answers short of letters).
TEST_F(StackPuzzleModelTest, SpellingAWordThatIsNoAnswerLeftChangesNothing) {
  Bind(CatDogDesk({}, {{"dir", 1}, {"x", 0}, {"y", 1}, {"count", 3}, {"hintedCount", 1}}));
  // ATS reads correctly off row 0 from column 1, so it is the missing answer, not a broken line,
  // that stops the spelling.
  auto r = model.SpellAnswer("ATS", {AnswerDir::LeftToRight, 1, 0, 3});
  EXPECT_EQ(r.answerData, nullptr);
  EXPECT_TRUE(r.spelledBlocks.empty());
  EXPECT_TRUE(r.gravityAdjustPositionsData.empty());
  EXPECT_FALSE(r.shuffleAdjustPositionsData.has_value());
  EXPECT_EQ(Columns(data->GetDeskData()), (std::vector<std::string>{"CD", "AO", "TG", "S"}));
  EXPECT_EQ(data->GetDeskData().GetHintData().hintedCount, 1);
}

TEST_F(StackPuzzleModelTest, NothingLeftToReadReshufflesWithTheSameTiles) {
  // Row 0 reads DCAT; without C, A and T the desk reads D G O, where DOG is nowhere.
  Bind(StackSnapshot({"CAT", "DOG"}, {"D", "CG", "AO", "T"}, 4));
  const StackPuzzleDeskData& desk = data->GetDeskData();
  // The three tiles are remembered by address before the spelling, so the later comparison can
  // tell moved tiles from new ones with the same letters.
  const std::set<const LetterBlock*> dog = {desk.GetLetterBlock(0, 0).get(), desk.GetLetterBlock(1, 1).get(),
                                            desk.GetLetterBlock(2, 1).get()};
  auto r = model.SpellAnswer("CAT", {AnswerDir::LeftToRight, 1, 0, 3});
  EXPECT_FALSE(r.complete);
  ASSERT_TRUE(r.shuffleAdjustPositionsData.has_value());

  std::set<const LetterBlock*> onDesk;
  for (const auto& col : desk.GetStackList())
    for (const auto& tile : col) onDesk.insert(tile.get());
  EXPECT_EQ(onDesk, dog) << "the tiles left after the crush, no new ones";
  for (const auto& m : *r.shuffleAdjustPositionsData) EXPECT_TRUE(onDesk.count(m.block.get()));
  // The point of the reshuffle: an answer can be read again once it is done.
  EXPECT_TRUE(data->CanSpellAnswer());
  EXPECT_EQ(data->Hint3(), 0) << "the automatic reshuffle is no hint";
  EXPECT_EQ(Stat("total_used_hint3"), 0);
}

TEST_F(StackPuzzleModelTest, ARepeatedAnswerIsSpelledOnceForEachOccurrence) {
  // The upper row is spelled first, so nothing falls and the second CAT is still on row 0.
  Bind(StackSnapshot({"CAT", "CAT"}, {"CC", "AA", "TT"}, 3));
  auto first = model.SpellAnswer("CAT", {AnswerDir::LeftToRight, 0, 1, 3});
  ASSERT_NE(first.answerData, nullptr);
  EXPECT_FALSE(first.complete);
  auto second = model.SpellAnswer("CAT", {AnswerDir::LeftToRight, 0, 0, 3});
  ASSERT_NE(second.answerData, nullptr);
  // Each spelling must take its own entry. Picking the first CAT again would leave the other
  // unspelled and the level could not complete.
  EXPECT_NE(first.answerData, second.answerData);
  EXPECT_TRUE(second.complete);
}

TEST_F(StackPuzzleModelTest, Hint1ShowsTheLineTileByTileAndCountsEachUse) {
  Bind(StackSnapshot({"DOG"}, {"D", "O", "G"}, 3));
  // The version is compared before and after, since it has to rise once for each hint that counts.
  const auto version = userData.Version();
  EXPECT_TRUE(model.CanUseHint(HintType::Hint1));
  std::string shown;
  for (int i = 0; i < 3; ++i) {
    auto r = model.UseHint(HintType::Hint1);
    ASSERT_TRUE(r.success);
    ASSERT_EQ(r.hintLetters.size(), 1u);
    shown += r.hintLetters[0]->ToString();
    // The hint reports solved with the tile that shows the last letter, here the third.
    EXPECT_EQ(r.solved, i == 2);
  }
  EXPECT_EQ(shown, "DOG");
  EXPECT_EQ(data->Hint1(), 3);
  EXPECT_EQ(Stat("total_used_hint1"), 3);
  EXPECT_EQ(Stat("total_stack_used_hint1"), 3);
  // A use raises two statistics, the overall one and the Stack one, but the version by a single
  // step.
  EXPECT_EQ(userData.Version(), version + 3);

  // A fourth use finds the line fully shown: nothing is shown and nothing counted.
  EXPECT_FALSE(model.UseHint(HintType::Hint1).success);
  EXPECT_EQ(data->Hint1(), 3);
}

TEST_F(StackPuzzleModelTest, Hint1FindsNothingOnAnUnreadableDesk) {
  // The row reads DGO, so no line in any direction spells DOG and there is nothing for the hint to
  // point at.
  Bind(StackSnapshot({"DOG"}, {"D", "G", "O"}, 3));
  EXPECT_FALSE(model.CanUseHint(HintType::Hint1));
  EXPECT_FALSE(model.UseHint(HintType::Hint1).success);
  EXPECT_EQ(Stat("total_used_hint1"), 0);
}

TEST_F(StackPuzzleModelTest, Hint2RevealsAtMostFiveEmptyLetters) {
  struct Case {
    std::vector<std::vector<int>> states;
    std::size_t revealed;
    int solved;  // -1: depends on the draw
  };
  // In the second case 4 + 5 - 1 = 8 letters are empty, four in each answer. Five draws may finish
  // one answer (4 + 1) or neither (3 + 2), so the number solved is left open.
  const Case cases[] = {
      // 3 empty letters left: all of them, completing both answers.
      {{{2, 0, 2}, {0, 1, 0}}, 3, 2},
      // 8 empty letters (one pre-hinted): 5 of them.
      {{{0, 0, 0, 0}, {0, 1, 0, 0, 0}}, 5, -1},
  };
  // Counts across both cases, because the statistics live in userData while the level's own Hint2
  // count restarts with each Bind.
  int uses = 0;
  for (const Case& c : cases) {
    const bool small = c.states[0].size() == 3;
    Bind(small ? StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG"}, 5, 1, 0, c.states)
               : StackSnapshot({"BEAR", "HORSE"}, {"BH", "EO", "AR", "RS", "E"}, 5, 1, 0, c.states));
    auto r = model.UseHint(HintType::Hint2);
    ++uses;
    ASSERT_TRUE(r.success);
    EXPECT_EQ(r.hintLetters.size(), c.revealed);
    if (c.solved >= 0) EXPECT_EQ(static_cast<int>(r.hintSolvedAnswers.size()), c.solved);
    int complete = 0;
    for (const auto& a : data->GetDeskData().GetAnswersData()) complete += a.IsSolved();
    // The reported answers must be exactly those whose letters are now all hinted or spelled. In
    // the first case CAT ends as Spelled, Hinted, Spelled.
    EXPECT_EQ(static_cast<int>(r.hintSolvedAnswers.size()), complete);
    for (const auto* a : r.hintSolvedAnswers) EXPECT_FALSE(a->IsSpelled()) << "completed answers stay to be spelled";
    int hinted = 0;
    for (const auto& a : data->GetDeskData().GetAnswersData())
      for (int i = 0; i < a.GetLettersCount(); ++i)
        hinted += a.GetLetterState(i) == StackPuzzleDeskData::LetterState::Hinted;
    EXPECT_EQ(hinted, 1 + static_cast<int>(c.revealed)) << "one letter was hinted before";
    // The revealed tiles are the answer rows' own, never the desk's.
    for (const auto& tile : r.hintLetters)
      EXPECT_FALSE(data->GetDeskData().FindLetterBlockPosition(tile.get()).has_value());
    EXPECT_EQ(data->Hint2(), 1);
  }
  EXPECT_EQ(Stat("total_used_hint2"), uses);
  EXPECT_EQ(Stat("total_stack_used_hint2"), uses);
}

TEST_F(StackPuzzleModelTest, Hint2WithNothingLeftToRevealCountsNothing) {
  // Every letter is hinted or spelled, so none is Empty. CAT is not spelled yet, which shows that
  // Hint2 looks at letters and not at answers left.
  Bind(CatDogDesk({{1, 1, 1}, {2, 2, 2}}));
  EXPECT_FALSE(model.CanUseHint(HintType::Hint2));
  EXPECT_FALSE(model.UseHint(HintType::Hint2).success);
  EXPECT_FALSE(model.UseHint(HintType::Hint3).success);
  EXPECT_EQ(data->Hint2(), 0);
  EXPECT_EQ(Stat("total_used_hint2"), 0);
}

TEST_F(StackPuzzleModelTest, TheShuffleBoosterEndsTheHint1LineAndCountsAsHint3) {
  Bind(CatDogDesk({}, {{"dir", 1}, {"x", 0}, {"y", 1}, {"count", 3}, {"hintedCount", 2}}));
  const auto version = userData.Version();
  auto r = model.Shuffle();
  ASSERT_TRUE(r.resumedHintBlocks.has_value());
  // Two tiles of the line were shown, so both are given back when it ends.
  EXPECT_EQ(r.resumedHintBlocks->size(), 2u);
  EXPECT_FALSE(data->GetDeskData().GetHintData().IsDetermined());
  EXPECT_EQ(data->Hint3(), 1);
  EXPECT_EQ(Stat("total_used_hint3"), 1);
  EXPECT_EQ(Stat("total_stack_used_hint3"), 1);
  EXPECT_EQ(userData.Version(), version + 1);

  // No line now: nothing to end. The re-lay is random and may put every tile back, which counts
  // nothing (see the next test).
  auto again = model.Shuffle();
  EXPECT_FALSE(again.resumedHintBlocks.has_value());
  EXPECT_EQ(data->Hint3(), again.shuffleAdjustPositionsData.empty() ? 1 : 2);
}

// One answer in a one-column desk has one place only (its reading order is fixed by the level), so
// the re-lay puts every tile back: that press must leave the Hint1 line and the counts alone.
TEST_F(StackPuzzleModelTest, AShuffleThatMovesNothingKeepsTheHint1LineAndCountsNothing) {
  // Column 0 from the bottom reads G, O, D: DOG top to bottom.
  Bind(StackSnapshot(
      {"DOG"}, {"GOD"}, 3, 1, 0, {},
      {{"dir", static_cast<int>(AnswerDir::TopToBottom)}, {"x", 0}, {"y", 2}, {"count", 3}, {"hintedCount", 1}}));
  // Column 0 has D on top at row 2, so the hint line starts there and runs down. The dump is taken
  // as text to compare the whole desk after the shuffle.
  const std::string before = data->GetDeskData().Dump();
  const auto version = userData.Version();
  auto r = model.Shuffle();
  ASSERT_TRUE(r.shuffleAdjustPositionsData.empty()) << data->GetDeskData().Dump();
  EXPECT_EQ(data->GetDeskData().Dump(), before);
  EXPECT_FALSE(r.resumedHintBlocks.has_value());
  // The line still fits the unmoved tiles, so it stays with its one shown tile, and the level
  // count, the statistic and the version all stay put.
  EXPECT_TRUE(data->GetDeskData().GetHintData().IsDetermined());
  EXPECT_EQ(data->GetDeskData().GetHintData().hintedCount, 1);
  EXPECT_EQ(data->Hint3(), 0);
  EXPECT_EQ(Stat("total_used_hint3"), 0);
  EXPECT_EQ(userData.Version(), version);
}

TEST_F(StackPuzzleModelTest, AnotherModesDataIsNoStackData) {
  // Init accepts the base type, so data of another kind can be bound. The model then reports no
  // Stack data, and judging and hinting answer with a plain failure.
  BasePuzzleData other;
  model.Init(&other);
  EXPECT_EQ(model.PuzzleData(), nullptr);
  EXPECT_EQ(model.CheckResult({AnswerDir::LeftToRight, 0, 0, 3}).type, Type::Error);
  EXPECT_FALSE(model.CanUseHint(HintType::Hint2));
  EXPECT_FALSE(model.UseHint(HintType::Hint1).success);
}

}  // namespace
