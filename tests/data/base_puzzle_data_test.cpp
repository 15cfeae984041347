/*
 * Checks the saved state of a puzzle and the model that edits its word lists. BasePuzzleData turns
 * itself into a snapshot and back, and BasePuzzleModel works on the data object handed to Init, so
 * words added through the model show up in the data and its snapshot.
 */
#include "data/base_puzzle_data.h"

#include <gtest/gtest.h>

#include "data/base_puzzle_model.h"
#include "support/log_recorder.h"

namespace {

// A mode's data with one saved member of its own, declared the way every subclass does it.
class TestPuzzleData : public BasePuzzleData {
 public:
  int maxCols = 0;
  // The base members are visited first, which puts maxCols last in the dump below. Without the
  // base call they would be missing from it.
  template <class V>
  void VisitJSD(V& v) {
    BasePuzzleData::VisitJSD(v);
    JSD(v, maxCols);
  }
  // A template such as VisitJSD cannot be virtual, so each subclass overrides this pair. Here
  // *this has the subclass type, and maxCols is written even through a base reference.
  Nivra::Json ToJSON() const override { return Nivra::JSDUtils::SerializeToJSON(*this); }
  bool FromJSON(const Nivra::Json* json) override { return Nivra::JSDUtils::Load(json, *this); }
};

TEST(BasePuzzleData, InitReadsTheRecordAndStartsAfresh) {
  TestPuzzleData data;
  data.ExtraFound()["OLD"] = 2;
  // The record's id 99 and combo 4 are overruled: the id comes from the argument and the combo
  // starts at 0.
  data.Init(PuzzleType::MainStack, 7, 0, Nivra::Json{{"maxCols", 5}, {"id", 99}, {"combo", 4}});
  EXPECT_EQ(data.maxCols, 5);
  EXPECT_EQ(data.GetId(), 7);
  EXPECT_EQ(data.GetPuzzleType(), PuzzleType::MainStack);
  EXPECT_TRUE(data.ExtraFound().empty());
  EXPECT_EQ(data.Combo(), 0);
}

TEST(BasePuzzleData, SnapshotRoundTripKeepsSubclassMembers) {
  TestPuzzleData data;
  data.Init(PuzzleType::MainSpell, 12, 3, Nivra::Json{{"maxCols", 6}});
  BasePuzzleModel model;
  model.Init(&data);
  // An extra word is entered as found too, so TEA appears in both lists and SEA in one.
  model.AddExtraWord("TEA");
  model.TryAddFoundWord("SEA");
  data.SetCombo(2);

  const BasePuzzleData& base = data;
  Nivra::Json snapshot = base.ToSnapshot();
  EXPECT_EQ(
      snapshot.dump(),
      R"({"puzzleType":3,"id":12,"smallId":3,"extraFound":{"TEA":1},"wordsFound":["TEA","SEA"],"combo":2,"maxCols":6})");

  TestPuzzleData restored;
  restored.FromSnapshot(snapshot);
  EXPECT_EQ(restored.ToJSON(), snapshot);
}

TEST(BasePuzzleData, SnapshotDefaultsAndDamage) {
  TestPuzzleData data;
  data.FromSnapshot(Nivra::Json{{"smallId", 2}});
  EXPECT_EQ(data.GetId(), 1);
  EXPECT_EQ(data.GetSmallId(), 2);
  data.FromSnapshot(Nivra::Json::object());
  EXPECT_EQ(data.GetSmallId(), 0);

  qmtest::LogRecorder log;
  // A snapshot that is no object gives -1 for both ids, while an object without them gives 1 and
  // 0.
  data.FromSnapshot(Nivra::Json::array({1, 2}));
  EXPECT_EQ(data.GetId(), -1);
  EXPECT_EQ(data.GetSmallId(), -1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_FALSE(data.FromJSON(nullptr));
}

TEST(BasePuzzleModel, ExtraAndFoundWords) {
  TestPuzzleData data;
  BasePuzzleModel model;
  model.Init(&data);
  EXPECT_FALSE(model.IsDuplicateExtraWord("OAR"));
  model.AddExtraWord("OAR");
  model.AddExtraWord("OAR");
  EXPECT_EQ(data.ExtraFound().at("OAR"), 2);
  EXPECT_EQ(data.WordFound(), std::vector<std::string>{"OAR"});
  EXPECT_TRUE(model.IsDuplicateExtraWord("OAR"));

  data.ExtraFound()["RAT"] = 3;
  model.MergeExtraWords({{"RAT", 1}, {"TAR", 4}});
  EXPECT_EQ(data.ExtraFound().at("RAT"), 1) << "a merged count replaces";
  EXPECT_EQ(data.ExtraFound().at("TAR"), 4);
  // OAR keeps its place, new words follow in the order given, and the second TAR is dropped.
  model.MergeFoundWords({"TAR", "OAR", "ART", "TAR"});
  EXPECT_EQ(data.WordFound(), (std::vector<std::string>{"OAR", "TAR", "ART"}));
}

TEST(BasePuzzleModel, ExtraWordsNeedTheWordList) {
  BasePuzzleModel model;
  EXPECT_FALSE(model.IsExtraWord("CAT"));
  BasePuzzleModel::SetWordLookup([](const std::string& w) { return w == "CAT"; });
  EXPECT_TRUE(model.IsExtraWord("CAT"));
  EXPECT_FALSE(model.IsExtraWord("cat"));
  // The lookup is static and shared by the models, so it is taken out again. Without one, no word
  // counts as extra.
  BasePuzzleModel::SetWordLookup(nullptr);
  EXPECT_FALSE(model.IsExtraWord("CAT"));
}

}  // namespace
