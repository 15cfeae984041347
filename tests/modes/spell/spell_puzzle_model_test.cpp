/*
 * Checks how a small spell level becomes a rack of letter tiles, how those tiles are typed,
 * cleared, hinted and excluded, and how a game is saved and rebuilt. SpellPuzzleData holds the
 * level, the tile string and lists of tile indices; SpellPuzzleModel puts tile objects over it and
 * writes the player's moves back. The data must therefore be filled, by Init or FromSnapshot,
 * before the model's Init receives its address. Tests that rely on the position of a filler tile
 * script the random draws first.
 */
#include "modes/spell/rules/spell_puzzle_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/scripted_random.h"
#include "modes/mode_fixture.h"

namespace {

using Json = Nivra::Json;
using State = SpellLetterModel::State;

// An empty blanks list leaves the whole target to be typed; otherwise the positions not listed are
// shown as fixed letters. Positions count from 0.
Json SmallLevel(const std::string& target, int total, std::vector<std::string> ctrls, std::vector<int> blanks) {
  return Json{{"target", target}, {"total", total}, {"ctrls", ctrls}, {"blanks", blanks}};
}

class SpellTest : public qmtest::ModeTest {
 protected:
  // Ids 3 and 1 are what GetId and GetSmallId return later. A second Load in the same test starts
  // a new board on the same two objects.
  void Load(const Json& level) {
    data.Init(PuzzleType::MainSpell, 3, 1, level);
    model.Init(&data);
  }
  // The first free tile with this letter.
  SpellLetterModelPtr Tile(char16_t c) {
    // Searches in rack order, so of two equal letters the lower tile index is typed first. Tiles
    // already typed or excluded are passed over.
    for (const auto& tile : model.SelectLetters()) {
      if (tile->Char() == c && tile->GetState() == State::Unselect) return tile;
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so Type goes on to hand the null
    // result to PushLetter.
    ADD_FAILURE() << "no free tile " << static_cast<char>(c);
    return nullptr;
  }
  void Type(const std::string& letters) {
    for (char c : letters) model.PushLetter(Tile(static_cast<char16_t>(c)));
  }
  std::string TilesInPlay() {
    std::string out;
    for (const auto& tile : model.GetLettersNotExclusion()) out += static_cast<char>(tile->Char());
    return out;
  }

  // The model keeps the pointer it gets in Init. Declared first, the data is destroyed after the
  // model.
  SpellPuzzleData data;
  SpellPuzzleModel model;
};

TEST_F(SpellTest, TilesCoverTheBlanksAndEachControlWord) {
  qmtest::ScriptedRandom random;
  random.Ints({0, 0});
  Load(SmallLevel("Cat", 6, {"ACT", "tact"}, {}));
  EXPECT_EQ(data.Target(), "cat");
  EXPECT_EQ(data.CtrlWords(), (std::vector<std::string>{"act", "tact"}));
  // c, a, t from the blanks, a second t for "tact", then two fillers drawn from the pool's start.
  EXPECT_EQ(data.SelectLetters(), "cattbd");
  // Filler letters come from the alphabet without v, x, z and the letters already on the rack: 26
  // - 3 - 3 = 20 choices, then 19 once b is taken.
  EXPECT_EQ(random.Trace(), "i0-20 i0-19");
  EXPECT_EQ(data.BlanksFixedState(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(data.BlanksFilledState(), (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(data.GetId(), 3);
  EXPECT_EQ(data.GetSmallId(), 1);
}

TEST_F(SpellTest, OnlyBlankLettersAreNeededAndFillersNeverRepeat) {
  // Position 9 does not exist in a five-letter word, so it is logged and dropped. The total of 3
  // is a lower bound: the four tiles needed all stay.
  Load(SmallLevel("house", 3, {"use"}, {1, 3, 9}));
  // o and s for the blanks, u and e for "use"; no filler as the total is already reached.
  EXPECT_EQ(data.SelectLetters(), "osue");
  EXPECT_EQ(data.BlanksFixedState(), (std::vector<bool>{true, false, true, false, true}));
  EXPECT_TRUE(log.Contains("blank 9 lies outside"));

  Load(SmallLevel("ab", 40, {}, {}));
  const std::string tiles = data.SelectLetters();
  // Two target letters plus the 21 fillers the pool can give; the rack stays short of 40 rather
  // than repeat a letter.
  EXPECT_EQ(tiles.size(), 23u);
  EXPECT_EQ(std::set<char>(tiles.begin(), tiles.end()).size(), tiles.size());
  EXPECT_EQ(tiles.find_first_of("vxz"), std::string::npos);
  EXPECT_TRUE(log.Contains("only 23 tiles of 40"));
}

TEST_F(SpellTest, TypingFillsTheLeftmostFreeBlank) {
  qmtest::ScriptedRandom random;  // fillers a and b
  words = {"hsuoe"};
  Load(SmallLevel("house", 4, {}, {1, 3}));
  EXPECT_EQ(model.GetSpelledWord(), "h_u_e");
  EXPECT_EQ(model.GetBlankNoFixedCount(), 2);
  EXPECT_EQ(model.TargetLetters()[0]->GetState(), State::Fixed);

  auto s = Tile(u's');
  // PushLetter returns the blank it filled, chosen by position and not by fit: the s belongs at 3
  // but lands on 1, which is why IsBlankFillRight(1) is false.
  EXPECT_EQ(model.PushLetter(s), 1);
  EXPECT_EQ(s->GetState(), State::Selected);
  EXPECT_EQ(model.GetLetterIndex(s.get()), 1);
  EXPECT_FALSE(model.IsBlankFillRight(1));
  EXPECT_TRUE(model.CanSpell());
  EXPECT_EQ(model.PushLetter(Tile(u'o')), 3);
  EXPECT_TRUE(model.IsFillFull());
  auto spare = Tile(u'a');
  // With no free blank the result is -1 and the tile stays free.
  EXPECT_EQ(model.PushLetter(spare), -1);
  EXPECT_EQ(spare->GetState(), State::Unselect);
  EXPECT_EQ(model.GetSpelledWord(), "hsuoe");
  // The entry's position is the blank; its value is the index of the tile on the rack.
  EXPECT_EQ(data.BlanksFilledState()[1], s->Index());

  auto result = model.CheckResult();
  EXPECT_EQ(result.type, SpellResultType::Extra);
  EXPECT_EQ(result.word, "hsuoe");
  model.AddExtraWord("hsuoe");
  EXPECT_EQ(model.CheckResult().type, SpellResultType::DuplicateExtra);

  // Emptying a blank leaves a gap: the o at 3 does not move down to 1.
  EXPECT_EQ(model.UnfillLetter(1), s);
  EXPECT_EQ(s->GetState(), State::Unselect);
  EXPECT_FALSE(model.IsBlankFilled(1));
  EXPECT_EQ(model.GetSpelledWord(), "h_uoe");
  model.UnfillLetter(3);
  Type("os");
  EXPECT_EQ(model.CheckResult().type, SpellResultType::Right);
  EXPECT_EQ(model.CheckResult().word, "house");
  EXPECT_EQ(model.GetSpelledLettersNoFixed().size(), 2u);
}

TEST_F(SpellTest, ClearingKeepsTheLeadingRightTiles) {
  qmtest::ScriptedRandom random;
  random.Ints({0, 0});
  Load(SmallLevel("house", 7, {}, {}));  // tiles h o u s e a b
  Type("hobse");
  std::vector<SpellLetterModelPtr> taken;
  // Only the unbroken run of right tiles from the start is kept. The b at 2 ends it, so s and e
  // are taken as well although they stand in their right places.
  EXPECT_EQ(model.ClearSpelledLetters(true, 5, taken), 2);
  EXPECT_EQ(taken.size(), 3u);
  EXPECT_EQ(model.GetSpelledWord(), "ho___");

  // A right tile beyond maxKeepLetters is emptied too.
  EXPECT_EQ(model.ClearSpelledLetters(true, 1, taken), 1);
  EXPECT_EQ(model.GetSpelledWord(), "h____");
  Type("ouse");
  // The whole word is right and within the limit, so nothing is emptied. The result is 0 even
  // though five tiles stay; only the empty list tells this from a full clear. The list is also
  // reset on each of these calls, not added to.
  EXPECT_EQ(model.ClearSpelledLetters(true, 5, taken), 0);
  EXPECT_TRUE(taken.empty());

  EXPECT_EQ(model.ClearSpelledLetters(false, 0, taken), 0);
  EXPECT_EQ(taken.size(), 5u);
  EXPECT_EQ(model.GetSpelledWord(), "_____");
  for (const auto& tile : taken) EXPECT_EQ(tile->GetState(), State::Unselect);
}

TEST_F(SpellTest, Hint1ExcludesDownToTheWordThenReveals) {
  Load(SmallLevel("house", 12, {}, {}));
  EXPECT_TRUE(model.CanUseHint(HintType::Hint1, -1));
  // Twelve tiles for five blanks leave seven spare: the first use takes out five, the next two one
  // each (12, 7, 6, 5). After that there is nothing left to exclude and the hint reveals blanks
  // from the left.
  auto first = model.UseHint(HintType::Hint1, -1);
  EXPECT_EQ(first.type, SpellHintResultType::Exclude);
  EXPECT_EQ(first.exclusionLetters.size(), 5u);
  EXPECT_EQ(data.ExclusionLettersIndex().size(), 5u);
  for (const auto& tile : first.exclusionLetters) EXPECT_EQ(tile->GetState(), State::Exclusion);
  // One tile of each blank letter is protected.
  std::string inPlay = TilesInPlay();
  for (char c : std::string("house")) EXPECT_NE(inPlay.find(c), std::string::npos) << c;

  EXPECT_EQ(model.UseHint(HintType::Hint1, -1).exclusionLetters.size(), 1u);  // 7 in play
  EXPECT_EQ(model.UseHint(HintType::Hint1, -1).exclusionLetters.size(), 1u);  // 6 in play
  EXPECT_EQ(TilesInPlay().size(), 5u);
  for (int position = 0; position < 5; ++position) {
    auto reveal = model.UseHint(HintType::Hint1, -1);
    EXPECT_EQ(reveal.type, SpellHintResultType::Spell);
    EXPECT_EQ(reveal.hintTargetBlanksIndex, std::vector<int>{position});
  }
  EXPECT_FALSE(model.CanUseHint(HintType::Hint1, -1));
  const int64_t version = userData.Version();
  EXPECT_EQ(model.UseHint(HintType::Hint1, -1).type, SpellHintResultType::Invalid);
  // Three exclusions and five reveals. The refused ninth use is not counted and leaves the user
  // data's version unchanged.
  EXPECT_EQ(data.Hint1(), 8);
  EXPECT_EQ(Stats().total_used_hint1, 8);
  EXPECT_EQ(userData.Version(), version);

  // Every blank revealed: the letters a hint shows are no tiles, so a wrong word stays wrong; the
  // right one is right and names the target.
  Type("house");
  model.UnfillLetter(0);
  model.UnfillLetter(1);
  model.PushLetter(Tile(u'o'));
  model.PushLetter(Tile(u'h'));
  EXPECT_EQ(model.GetSpelledWord(), "ohuse");
  EXPECT_EQ(model.CheckResult().type, SpellResultType::Error);
  model.UnfillLetter(0);
  model.UnfillLetter(1);
  model.PushLetter(Tile(u'h'));
  model.PushLetter(Tile(u'o'));
  const SpellResult right = model.CheckResult();
  EXPECT_EQ(right.type, SpellResultType::Right);
  EXPECT_EQ(right.word, "house");
}

TEST_F(SpellTest, Hint2RevealsTheTappedBlankOnly) {
  Load(SmallLevel("house", 4, {}, {1, 3}));
  // Blank 0 is a fixed letter, so there is nothing to reveal.
  EXPECT_FALSE(model.CanUseHint(HintType::Hint2, 0));
  EXPECT_EQ(model.UseHint(HintType::Hint2, 0).type, SpellHintResultType::Invalid);
  auto result = model.UseHint(HintType::Hint2, 3);
  EXPECT_EQ(result.type, SpellHintResultType::Spell);
  EXPECT_TRUE(model.IsBlankHinted(3));
  EXPECT_EQ(model.UseHint(HintType::Hint2, 3).type, SpellHintResultType::Invalid);
  EXPECT_EQ(model.UseHint(HintType::Hint2, 17).type, SpellHintResultType::Invalid);
  EXPECT_EQ(model.UseHint(HintType::Hint3, 1).type, SpellHintResultType::Invalid);
  EXPECT_FALSE(model.IsBlankHinted(1));
  // Of the five UseHint calls only the one on blank 3 counts; the fixed, already hinted and
  // out-of-range positions and the other hint type cost nothing.
  EXPECT_EQ(data.Hint2(), 1);
  EXPECT_EQ(Stats().total_used_hint2, 1);
  EXPECT_FALSE(model.HintBlank(5));
}

TEST_F(SpellTest, ExtraWordTilesLeaveButOnePerBlankLetterStays) {
  qmtest::ScriptedRandom random;
  random.Ints({0, 0});
  Load(SmallLevel("cat", 6, {"tact"}, {}));  // tiles c a t t b d
  const auto& tiles = model.SelectLetters();
  // The player spelled "tt b": the first t is kept for the blank t, whichever tile was typed.
  auto excluded = model.ExcludeExtra({tiles[3], tiles[2], tiles[4]});
  ASSERT_EQ(excluded.size(), 2u);
  EXPECT_EQ(excluded[0], tiles[3]);
  EXPECT_EQ(excluded[1], tiles[4]);
  EXPECT_EQ(data.ExclusionLettersIndex(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(tiles[2]->GetState(), State::Unselect);
  EXPECT_EQ(model.FindLetterCanSpell(2), tiles[2]);
  // c, a, t and d are still in play for three blanks, so the d can still go.
  EXPECT_TRUE(model.CanHintExclude());
}

TEST_F(SpellTest, SnapshotRestoresTypedExcludedAndHintedTiles) {
  qmtest::ScriptedRandom random;
  random.Ints({0, 0});
  Load(SmallLevel("house", 7, {}, {0, 1, 2}));  // blanks h o u; tiles h o u a b c d
  Type("hb");
  model.UseHint(HintType::Hint2, 2);
  model.ExcludeLetters(std::vector<SpellLetterModelPtr>{model.SelectLetters()[5]});

  const Json snapshot = data.ToSnapshot();
  EXPECT_EQ(snapshot["blanksHintState"].dump(), "[false,false,true,false,false]");
  // Tile 0 is on blank 0 and tile 4, the b, on blank 1. Blank 2 is hinted but not filled, and the
  // fixed letters at 3 and 4 hold no tile, so all three are -1.
  EXPECT_EQ(snapshot["blanksFilledState"].dump(), "[0,4,-1,-1,-1]");
  EXPECT_EQ(snapshot["exclusionLettersIndex"].dump(), "[5]");
  EXPECT_EQ(snapshot["totalCount"], 7);

  SpellPuzzleData restored;
  restored.FromSnapshot(snapshot);
  EXPECT_EQ(restored.ToJSON(), snapshot);
  SpellPuzzleModel again;
  again.Init(&restored);
  EXPECT_EQ(again.GetSpelledWord(), "hb_se");
  EXPECT_EQ(again.SelectLetters()[4]->GetState(), State::Selected);
  EXPECT_EQ(again.SelectLetters()[5]->GetState(), State::Exclusion);
  // The blank and the rack share one tile object, so a change of state shows in both.
  EXPECT_EQ(again.TargetLetters()[1], again.SelectLetters()[4]);
  EXPECT_TRUE(again.IsBlankHinted(2));
  // Typed tiles still count; only the excluded one is left out of the seven.
  EXPECT_EQ(again.GetSelectLetterNoExcludeCount(), 6);
}

TEST_F(SpellTest, DamagedSnapshotIsMendedToAPlayableBoard) {
  Load(SmallLevel("house", 5, {}, {}));
  Json snapshot = data.ToSnapshot();
  // One entry short for five blanks, with an index past the rack, a tile used twice and a negative
  // other than -1.
  snapshot["blanksFilledState"] = Json::parse("[99, 1, 1, -7]");
  snapshot["blanksHintState"] = Json::parse("[true]");
  snapshot["exclusionLettersIndex"] = Json::parse("[-1, 4, 50]");

  SpellPuzzleData restored;
  restored.FromSnapshot(snapshot);
  SpellPuzzleModel again;
  again.Init(&restored);
  EXPECT_TRUE(log.Contains("was mended"));
  // Tile 1 typed once; the second use of it and the bad indices are dropped. Tile 4 is the only e:
  // excluded, it would leave four tiles for five blanks, so it is back in play.
  EXPECT_EQ(restored.BlanksFilledState(), (std::vector<int32_t>{-1, 1, -1, -1, -1}));
  EXPECT_EQ(restored.BlanksHintState().size(), 5u);
  EXPECT_TRUE(restored.ExclusionLettersIndex().empty());
  EXPECT_EQ(again.SelectLetters()[4]->GetState(), State::Unselect);
  EXPECT_TRUE(again.CanBeFinished());
  EXPECT_EQ(again.GetSpelledWord(), "_o___");
  EXPECT_EQ(again.PushLetter(again.SelectLetters()[0]), 0);
  EXPECT_TRUE(again.IsBlankHinted(0));
  EXPECT_FALSE(again.IsBlankHinted(4));
  for (int tile : {2, 3, 4}) again.PushLetter(again.SelectLetters()[static_cast<size_t>(tile)]);
  EXPECT_EQ(again.GetSpelledWord(), "house");
  EXPECT_EQ(again.CheckResult().type, SpellResultType::Right);
}

// Only what a blank letter lacks comes back, the latest exclusion first; tiles missing from the tile
// string cannot be mended.
TEST_F(SpellTest, AMendedBoardKeepsTheExclusionsItCanAndSaysWhenItCannotBeFinished) {
  Load(SmallLevel("rest", 6, {"tree"}, {}));  // tiles r e e s t, then a filler
  // Copies of a letter stand together, and e gets two because "tree" needs them. The indices below
  // depend on this order, so the test stops here if it differs.
  ASSERT_EQ(data.SelectLetters().substr(0, 5), "reest");
  Json snapshot = data.ToSnapshot();
  // Taking out both e tiles leaves none for the blank e. Going back from the end of the list, tile
  // 2 returns, which is enough, so tile 1 stays out.
  snapshot["exclusionLettersIndex"] = Json::parse("[1, 5, 2]");
  SpellPuzzleData restored;
  restored.FromSnapshot(snapshot);
  SpellPuzzleModel again;
  again.Init(&restored);
  EXPECT_EQ(restored.ExclusionLettersIndex(), (std::vector<int32_t>{1, 5})) << "one e back, the filler still out";
  EXPECT_TRUE(again.CanBeFinished());

  snapshot["exclusionLettersIndex"] = Json::array();
  // Still six tiles, but none is an s, and with no exclusions there is none to bring back.
  snapshot["selectLetters"] = "reeteb";
  SpellPuzzleData short_of_s;
  short_of_s.FromSnapshot(snapshot);
  again.Init(&short_of_s);
  EXPECT_FALSE(again.CanBeFinished());
}

}  // namespace
