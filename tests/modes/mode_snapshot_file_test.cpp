/*
 * Plays a little of a cross, a connect and a spell level, saves each to its snapshot, and rebuilds
 * fresh models from what is read back. All three are saved before anything is resumed, so a mode
 * that overwrote another's file would show up. Requests for the wrong level come before the right
 * ones, which therefore also prove that a refusal leaves the snapshot in place.
 */
#include <gtest/gtest.h>

#include "data/puzzle_manager.h"
#include "data/scripted_random.h"
#include "modes/spell/rules/spell_puzzle_model.h"
#include "modes/wordlink/rules/connect_puzzle_model.h"
#include "modes/wordlink/rules/cross_puzzle_model.h"
#include "support/core_scene_test.h"

namespace {

using Json = Nivra::Json;

// Each dormant mode's play state survives its own snapshot file, and only for its own level.
class ModeSnapshotFileTest : public qmtest::CoreSceneTest {};

TEST_F(ModeSnapshotFileTest, EachModeResumesFromItsOwnFile) {
  PuzzleManager* pm = PuzzleManager::Instance();

  CrossPuzzleData cross;
  cross.Init(PuzzleType::MainCross, 5, 0, Json{{"letters", "CAT"}, {"w", 3}, {"h", 1}, {"answers", {"0:0:0:CAT:1"}}});
  CrossPuzzleModel crossModel;
  crossModel.Init(&cross);
  // The model was given a pointer to cross, so the hint lands in the data saved next.
  crossModel.UseHint(CrossPuzzleModel::HintType::Hint2, 1, 0);
  ASSERT_TRUE(pm->SaveSnapshot(PuzzleType::MainCross, cross));

  ConnectPuzzleData connect;
  connect.Init(PuzzleType::MainConnect, 6, 0, Json{{"letters", "SEA"}, {"answers", {"SEA:0", "SEE:1"}}});
  ConnectPuzzleModel connectModel;
  connectModel.Init(&connect);
  connectModel.SpellAnswer(connect.Answers()[1]);
  ASSERT_TRUE(pm->SaveSnapshot(PuzzleType::MainConnect, connect));

  qmtest::ScriptedRandom random;
  SpellPuzzleData spell;
  spell.Init(PuzzleType::MainSpell, 7, 2,
             Json{{"target", "sun"}, {"total", 5}, {"ctrls", Json::array()}, {"blanks", {0, 2}}});
  SpellPuzzleModel spellModel;
  spellModel.Init(&spell);
  // Relies on tile 0 being the s. With u given, the word now reads "su_"; the hint below reveals
  // blank 2 without typing it.
  spellModel.PushLetter(spellModel.SelectLetters()[0]);  // s
  spellModel.UseHint(HintType::Hint2, 2);
  ASSERT_TRUE(pm->SaveSnapshot(PuzzleType::MainSpell, spell));

  EXPECT_EQ(PuzzleManager::SnapshotPath(PuzzleType::MainCross).filename(), "main_cross12.snapshot");
  EXPECT_EQ(PuzzleManager::SnapshotPath(PuzzleType::MainSpell).filename(), "main_spell12.snapshot");
  // Level 6 is refused because 5 was saved. The spell request below has the right level, 7, but
  // asks for 0 where 2 was saved, so both numbers must match.
  EXPECT_EQ(pm->TryResumeSnapshot<CrossPuzzleData>(PuzzleType::MainCross, 6, 0), nullptr);
  EXPECT_EQ(pm->TryResumeSnapshot<SpellPuzzleData>(PuzzleType::MainSpell, 7, 0), nullptr);

  auto crossBack = pm->TryResumeSnapshot<CrossPuzzleData>(PuzzleType::MainCross, 5, 0);
  ASSERT_NE(crossBack, nullptr);
  CrossPuzzleModel crossAgain;
  // The model gets a raw pointer, so crossBack has to stay alive while crossAgain is used.
  crossAgain.Init(crossBack.get());
  EXPECT_TRUE(crossAgain.GetMapModel()->IsHinted(1, 0));
  EXPECT_TRUE(crossAgain.GetMapModel()->GetLetterModel(1, 0)->IsCoinReceived());

  auto connectBack = pm->TryResumeSnapshot<ConnectPuzzleData>(PuzzleType::MainConnect, 6, 0);
  ASSERT_NE(connectBack, nullptr);
  ConnectPuzzleModel connectAgain;
  connectAgain.Init(connectBack.get());
  std::optional<ConnectPuzzleData::AnswerData> last;
  EXPECT_TRUE(connectAgain.GetLastAnswer(last));
  EXPECT_EQ(last->Word(), "SEA");

  auto spellBack = pm->TryResumeSnapshot<SpellPuzzleData>(PuzzleType::MainSpell, 7, 2);
  ASSERT_NE(spellBack, nullptr);
  SpellPuzzleModel spellAgain;
  spellAgain.Init(spellBack.get());
  EXPECT_EQ(spellAgain.GetSpelledWord(), "su_");
  EXPECT_TRUE(spellAgain.IsBlankHinted(2));
  // Filled blanks refer to tiles by index, so the rack must return in the same order.
  EXPECT_EQ(spellBack->SelectLetters(), spell.SelectLetters());
}

}  // namespace
