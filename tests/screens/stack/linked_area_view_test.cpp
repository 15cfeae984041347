/*
 * Checks the panel that previews the linked word, in its two variants: one built from pooled
 * letter blocks, the other from a single text. The first tests run the fades, the shake and the
 * pulse against each other, because these overlap in play and one must not undo another's result.
 * The later ones check the layout: board width, letter positions and the reuse of blocks, and last
 * the longest words of the level file.
 */
#include "screens/stack/linked_area_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/text.h"
#include "screens/stack/board_fixture.h"
#include "support/screen_checks.h"
#include "support/source_files.h"

namespace {

using T = ReusableGameObjectType;
using engine::Vector3;

class LinkedAreaViewTest : public qmtest::BoardTest {
 protected:
  LinkedAreaView* Blocks() {
    LinkedAreaView* panel = PuzzleFrameTemplates::LinkedAreaWithPrefab(Root(), {0, 400});
    // Init comes before any other use of the panel.
    panel->Init(engine::Color::White());
    return panel;
  }
  LinkedAreaView* Text() {
    LinkedAreaView* panel = PuzzleFrameTemplates::LinkedAreaWithText(Root(), {0, 400});
    panel->Init(engine::Color::White());
    return panel;
  }
  static std::vector<char16_t> Chars(std::u16string_view s) { return {s.begin(), s.end()}; }
  static float BoardWidth(LinkedAreaView* p) { return p->linkedAreaBoard->sizeDelta().x; }
};

TEST_F(LinkedAreaViewTest, ShowFadesInOnceAndHideOnAHiddenPanelDoesNothing) {
  LinkedAreaView* panel = Text();
  EXPECT_EQ(panel->Alpha(), 0.0f);
  panel->Hide();
  EXPECT_TRUE(panel->gameObject()->activeSelf()) << "Init leaves it as the template did";
  panel->Show();
  StepSeconds(0.1);
  const float halfway = panel->Alpha();
  // A second Show during the fade-in must be ignored: a restart from zero would put the alpha 0.05
  // s later below the value just read.
  panel->Show();
  StepSeconds(0.05);
  EXPECT_GT(panel->Alpha(), halfway) << "not restarted";
  StepSeconds(0.1);
  EXPECT_EQ(panel->Alpha(), 1.0f);

  panel->Hide();
  // Once faded out the panel also switches its object off, which the next tests rely on as the
  // sign that a fade-out has finished.
  StepSeconds(0.55);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_FALSE(panel->IsShowing());
}

TEST_F(LinkedAreaViewTest, ShowDuringTheFadeOutFadesBackFromWhereItWasAndKeepsThePanelActive) {
  LinkedAreaView* panel = Text();
  panel->Show();
  StepSeconds(0.3);
  panel->Hide();
  // Stops partway through the fade-out; the loose bounds below only make sure that it is neither
  // barely begun nor nearly done.
  StepSeconds(0.25);
  const float reached = panel->Alpha();
  EXPECT_LT(reached, 0.9f);
  EXPECT_GT(reached, 0.1f);
  panel->Show();
  Step(1);
  // One frame into the new fade the alpha may not have dropped back, so it has to start from the
  // reached value and not from zero.
  EXPECT_GT(panel->Alpha(), reached - 0.01f);
  // Long enough for the old fade-out to have ended. Had it been left running, its end would switch
  // the panel off here.
  StepSeconds(0.6);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->Alpha(), 1.0f);
}

TEST_F(LinkedAreaViewTest, AWrongWordShakesAndFadesTogetherAndAPulseStopsTheShakeWhereItIs) {
  LinkedAreaView* panel = Text();
  panel->Show();
  StepSeconds(0.3);
  panel->DoErrorAnim();
  // The panel counts as hidden from the moment the error starts, although it is still fading on
  // screen.
  EXPECT_FALSE(panel->IsShowing());
  StepSeconds(0.15);
  const float x = panel->transform()->localPosition().x;
  EXPECT_NE(x, 0.0f);
  // The pulse starts from scale 1, peaks at 1.3 after 0.1 s and is back at 1 by 0.25 s. It kills
  // the shake but not the fade-out, so the position freezes while the alpha goes on falling.
  panel->DoSpelledAnim();
  EXPECT_EQ(panel->transform()->localScale(), Vector3::One());
  StepSeconds(0.1);
  EXPECT_NEAR(panel->transform()->localScale().x, 1.3f, 0.01);
  StepSeconds(0.15);
  EXPECT_EQ(panel->transform()->localScale(), Vector3::One());
  EXPECT_EQ(panel->transform()->localPosition().x, x) << "the shake stays where it stopped";
  StepSeconds(0.5);
  EXPECT_FALSE(panel->gameObject()->activeSelf()) << "the fade-out went on";

  // On a hidden panel the shake runs without a fade.
  panel->gameObject()->SetActive(true);
  panel->DoErrorAnim();
  StepSeconds(0.55);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  // A shake that runs to its end returns to x = 0, even though this one began at the offset left
  // by the stopped one.
  EXPECT_EQ(panel->transform()->localPosition().x, 0.0f);
}

TEST_F(LinkedAreaViewTest, TheBlockVariantKeepsItsBlocksAndCentresTheRow) {
  LinkedAreaView* panel = Blocks();
  auto* blocks = dynamic_cast<LinkedAreaWithPrefab*>(panel);
  ASSERT_NE(blocks, nullptr);
  panel->SetChars(Chars(u"crane"));
  ASSERT_EQ(blocks->LetterViews().size(), 5u);
  // Copies the references before the word shrinks, to compare identity afterwards and not just
  // letters.
  const auto firstThree =
      std::vector<engine::Ref<LinkedAreaLetterView>>(blocks->LetterViews().begin(), blocks->LetterViews().begin() + 3);
  const float w = blocks->LetterViews()[0]->rectTransfrom()->rect().width;
  EXPECT_FLOAT_EQ(BoardWidth(panel), 5 * w + LinkedAreaView::BOARD_PADDING);
  // Letter i of n sits at (i - (n - 1) / 2) * w. Five letters run from -2w to 2w, and the three of
  // the next word from -w to w.
  EXPECT_FLOAT_EQ(blocks->LetterViews()[0]->transform()->localPosition().x, -2 * w);
  EXPECT_EQ(blocks->LetterViews()[4]->letterText->text(), "E") << "the block shows its letter";

  panel->SetChars(Chars(u"cat"));
  ASSERT_EQ(blocks->LetterViews().size(), 3u);
  EXPECT_EQ(Idle(T::LinkedAreaLetterView), 3) << "two returned, and the width probe";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(blocks->LetterViews()[i], firstThree[i]) << "kept, not fetched again";
  EXPECT_FLOAT_EQ(blocks->LetterViews()[0]->transform()->localPosition().x, -w);
  EXPECT_FLOAT_EQ(blocks->LetterViews()[2]->transform()->localPosition().x, w);
  EXPECT_EQ(blocks->LetterViews()[1]->letterText->text(), "A");

  const auto positions = panel->GetLetterPositions();
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[1], blocks->LetterViews()[1]->transform()->position());

  // An empty word gives back the remaining blocks and leaves a board of padding alone.
  panel->SetChars({});
  EXPECT_TRUE(blocks->LetterViews().empty());
  EXPECT_FLOAT_EQ(BoardWidth(panel), LinkedAreaView::BOARD_PADDING);
}

TEST_F(LinkedAreaViewTest, TheTextVariantShowsCapitalsAndPlacesEachLetterOnItsGlyph) {
  LinkedAreaView* panel = Text();
  auto* text = dynamic_cast<LinkedAreaWithText*>(panel);
  ASSERT_NE(text, nullptr);
  // Lower case goes in and capitals come out, so offsets have to be measured on the capitals that
  // are drawn.
  panel->SetChars(Chars(u"wiw"));
  EXPECT_EQ(text->linkedText->text(), "WIW");
  EXPECT_FLOAT_EQ(BoardWidth(panel), text->linkedText->preferredWidth() + LinkedAreaView::BOARD_PADDING);

  const auto offsets = text->GetLetterOffsetX();
  ASSERT_EQ(offsets.size(), 3u);
  // A narrow I between two wide Ws: the gaps are equal, and each is more than half a W.
  EXPECT_NEAR(offsets[1] - offsets[0], offsets[2] - offsets[1], 0.5f);
  // The word is symmetrical, so its middle letter falls on the text's centre.
  EXPECT_NEAR(offsets[1], 0.0f, 0.5f);
  const auto positions = panel->GetLetterPositions();
  ASSERT_EQ(positions.size(), 3u);
  // Offsets are local to the text object; the positions handed to flyers are the same points in
  // world space.
  EXPECT_EQ(positions[0], text->linkedText->transform()->TransformPoint({offsets[0], 0, 0}));

  panel->SetChars(Chars(u"wwi"));
  const auto uneven = text->GetLetterOffsetX();
  EXPECT_GT(uneven[1] - uneven[0], uneven[2] - uneven[1] + 5) << "positions follow the glyphs, not a fixed pitch";

  panel->SetChars({});
  EXPECT_TRUE(text->GetLetterPositions().empty());
  EXPECT_FLOAT_EQ(BoardWidth(panel), text->linkedText->preferredWidth() + LinkedAreaView::BOARD_PADDING);
}

// The preview at its longest words, those of the most letters among the shipped levels' answers, is
// held to the label check: the letters stand on one line on their board, clear of its round ends.
TEST_F(LinkedAreaViewTest, TheLongestWordsStandClearOfTheBoardsEnds) {
  std::vector<std::string> longest;
  std::istringstream levels(qmtest::ReadSourceFile("content/levels/main_stack_levels.jsonl"));
  for (std::string line; std::getline(levels, line);) {
    if (line.empty()) continue;
    // With exceptions turned off a bad line yields a discarded value, which the next check reports
    // together with the line's text.
    const auto level = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(level.is_object()) << line;
    for (const auto& answer : level["record"]["answers"]) {
      const std::string word = answer.get<std::string>();
      // Keeps all words that tie for the greatest length: shorter ones are skipped and a longer
      // one empties the list. Lengths 4, 6, 5, 6 leave both words of six.
      if (!longest.empty() && word.size() < longest.front().size()) continue;
      if (!longest.empty() && word.size() > longest.front().size()) longest.clear();
      longest.push_back(word);
    }
  }
  ASSERT_FALSE(longest.empty()) << "the shipped levels";
  LinkedAreaView* panel = Text();
  panel->Show();
  StepSeconds(LinkedAreaView::SHOW_DURATION + 0.1);
  for (const std::string& word : longest) {
    panel->SetChars({word.begin(), word.end()});
    // Gives the new word a frame to be laid out before its overlaps are measured.
    Step();
    std::string found;
    for (const auto& o : qmtest::Overlaps()) {
      // Other overlaps on the canvas are not this test's concern, so only pairs that name the
      // panel are kept.
      if (o.first.find("LinkedArea") != std::string::npos || o.second.find("LinkedArea") != std::string::npos)
        found += "\n  " + o.first + " / " + o.second;
    }
    EXPECT_EQ(found, "") << word;
  }
}

}  // namespace
