#include <gtest/gtest.h>

#include "modes/spell/spell_screen_fixture.h"
#include "support/shot_window.h"

namespace {

// The sentence screen and its board drawn by the real window, written to shots/spell/ in the build
// folder to be looked at: the first blank mid-typing, then the second blank after the first was
// solved.
class SpellWindowTest : public qmtest::SpellScreenTest {};

TEST_F(SpellWindowTest, ScreenshotsOfTheSentenceAndTheBoard) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("spell"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);

  words = {"tones", "note"};
  SpellLevels::SetLevels(
      {Level("A quiet ##river## still carves the ##stone## in time.",
             {Small("river", 9, {"rive"}), Small("stone", 12, {"tones", "note"}, {0, 1, 2, 4})}, 2, "Old saying")});
  MainSpellPuzzleDialog* d = Open();
  ASSERT_NE(d, nullptr);
  Type(d, u"ri");
  StepSeconds(0.6);
  ASSERT_TRUE(shots.Take("board_typing"));

  Type(d, u"ver");
  StepSeconds(1.5 + 0.3 + 0.8 + 0.5);
  ASSERT_EQ(d->smallLevel, 1);
  ASSERT_TRUE(shots.Take("second_blank"));
}

}  // namespace
