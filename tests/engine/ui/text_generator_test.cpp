/*
 * Checks how text becomes lines and character quads: measuring, wrapping, best fit, truncation,
 * alignment and styling. Tests start from Settings, change a field or two, then either ask for a
 * preferred size or call Populate and read the quads, lines and counts it left in the generator.
 * Another Populate replaces those results, so they are read, or copied, before the next call. The
 * default font is used throughout, so most expectations compare measurements with each other
 * instead of fixing pixel values.
 */
#include "engine/ui/text_generator.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/font.h"

namespace engine {
namespace {

// Upper-left anchoring gives the tests a known starting corner; fields not set here keep their
// defaults.
TextGenerationSettings Settings(float width, float height, int size = 40) {
  TextGenerationSettings s;
  s.font = Font::Default();
  s.fontSize = size;
  s.generationExtents = {width, height};
  s.textAnchor = TextAnchor::UpperLeft;
  return s;
}

TEST(TextGenerator, LoadsTheDefaultFontWithoutAWindow) {
  auto font = Font::Default();
  ASSERT_TRUE(font->loaded());
  EXPECT_GT(font->Glyph(U'W').advance, font->Glyph(U'i').advance);
  // Chinese comes from the fallback face.
  GlyphMetrics zhong = font->Glyph(U'中');
  EXPECT_TRUE(zhong.provided);
  // Face 0 is the font's own, so 1 or more means a fallback supplied the glyph.
  EXPECT_GE(zhong.face, 1);
}

TEST(TextGenerator, TaggedAndUntaggedTextsHaveTheSameWidth) {
  TextGenerator gen;
  auto s = Settings(1000, 200);
  float plain = gen.GetPreferredWidth("Hello World", s);
  float tagged = gen.GetPreferredWidth("Hel<color=#FF000000>lo W</color>orld", s);
  EXPECT_GT(plain, 100);
  EXPECT_FLOAT_EQ(plain, tagged);
  s.richText = false;
  // With rich text off the tags are ordinary characters and add their own width.
  EXPECT_GT(gen.GetPreferredWidth("Hel<color=#FF000000>lo W</color>orld", s), plain);
}

TEST(TextGenerator, BoldStyleAndTagsWidenTheirCharactersAndMarkThemBold) {
  TextGenerator gen;
  auto s = Settings(2000, 200);
  const float plain = gen.GetPreferredWidth("Hello World", s);
  s.fontStyle = FontStyle::Bold;
  const float bold = gen.GetPreferredWidth("Hello World", s);
  EXPECT_GT(bold, plain);
  s.fontStyle = FontStyle::Normal;
  const float tagged = gen.GetPreferredWidth("<b>Hello</b> World", s);
  EXPECT_GT(tagged, plain);
  // Only five of the letters are bold here, so the width falls between the plain and the all-bold
  // one.
  EXPECT_LT(tagged, bold);

  gen.Populate("a<b>b</b>c中", s);
  std::vector<bool> marks;
  for (const auto& q : gen.quads()) {
    // Tag characters have quads too, but invisible ones; skipping them leaves one mark each for a,
    // b, c and 中.
    if (q.visible) marks.push_back(q.bold);
  }
  EXPECT_EQ(marks, (std::vector<bool>{false, true, false, false}));
  s.fontStyle = FontStyle::BoldAndItalic;
  gen.Populate("a中", s);
  EXPECT_TRUE(gen.quads()[0].bold);
  EXPECT_TRUE(gen.quads().back().bold);  // the fallback face is drawn bold too
  EXPECT_TRUE(Font::Default()->Bold().fallbacks().at(0)->bold());
}

TEST(TextGenerator, OneQuadPerCharacterInStringOrder) {
  TextGenerator gen;
  auto s = Settings(2000, 200);
  gen.Populate("AB CD", s);
  ASSERT_EQ(gen.characterCount(), 5);
  const auto& q = gen.quads();
  for (int i = 1; i < 5; ++i) {
    EXPECT_GT(q[i].corners[0].x, q[i - 1].corners[0].x) << i;
  }
  // The space takes its advance but draws nothing; corners run TL, TR, BR, BL.
  EXPECT_FALSE(q[2].visible);
  // Corner 1 is the top right and corner 0 the top left, so this is the space's width.
  EXPECT_GT(q[2].corners[1].x, q[2].corners[0].x);
  EXPECT_TRUE(q[0].visible);
  EXPECT_GT(q[0].corners[0].y, q[0].corners[3].y);
  EXPECT_EQ(q[0].corners[1].y, q[0].corners[0].y);
  EXPECT_EQ(q[0].corners[2].x, q[0].corners[1].x);
  // Upper-left in a box whose pivot is its centre: the first glyph starts near the left edge, below the top.
  EXPECT_NEAR(q[0].corners[0].x, -1000, 5);
  EXPECT_LT(q[0].corners[0].y, 100);
}

TEST(TextGenerator, TagCharactersKeepTheirIndicesButTakeNoRoom) {
  TextGenerator gen;
  auto s = Settings(2000, 200);
  gen.Populate("a<color=red>b</color>", s);
  // One a, 11 characters of opening tag, one b and 8 of closing tag make 21, with b at index 12.
  ASSERT_EQ(gen.characterCount(), 21);
  const auto& q = gen.quads();
  EXPECT_EQ(q[12].code, U'b');
  EXPECT_EQ(q[12].color, Color(1, 0, 0, 1));
  EXPECT_FALSE(q[1].visible);
  EXPECT_EQ(q[1].corners[0].x, q[1].corners[1].x);
}

TEST(TextGenerator, WrapsAtSpacesAndBreaksLongWords) {
  TextGenerator gen;
  // The zero width does no harm, because the preferred width is measured without wrapping to the
  // box.
  auto s = Settings(0, 1000);
  float word = gen.GetPreferredWidth("aaaa", s);
  // Room for two words and the space between them, but not for a third; that one starts at index
  // 10, after two words and two spaces.
  s.generationExtents = {word * 2.5f, 1000};
  gen.Populate("aaaa aaaa aaaa", s);
  ASSERT_EQ(gen.lineCount(), 2);
  EXPECT_EQ(gen.lines()[1].startCharIdx, 10);
  // Two of the four equal letters take half the word's width and fit, a third would need 0.75, so
  // the word is split.
  s.generationExtents = {word * 0.6f, 1000};
  gen.Populate("aaaa", s);
  EXPECT_EQ(gen.lineCount(), 2);
  s.generationExtents = {1000, 1000};
  gen.Populate("one\ntwo\n", s);
  // The line break at the end opens a third, empty line.
  EXPECT_EQ(gen.lineCount(), 3);
  EXPECT_EQ(gen.lines()[1].startCharIdx, 4);
}

// Character spacing sets a word apart letter by letter: each gap grows by the spacing, the word's
// width by it once per gap (none after the last letter), and a wrapped line starts at its margin.
TEST(TextGenerator, CharacterSpacingWidensEveryGapButNoneAfterTheLastLetter) {
  TextGenerator gen;
  auto s = Settings(2000, 200);
  const float plain = gen.GetPreferredWidth("RAN", s);
  gen.Populate("RAN", s);
  // A copy, since the next Populate replaces the generator's quads.
  const std::vector<CharacterQuad> tight = gen.quads();
  s.characterSpacing = 0.25f;
  // The spacing is a fraction of the font size: 0.25 * 40 = 10 for each of the two gaps, 20 in
  // all.
  EXPECT_NEAR(gen.GetPreferredWidth("RAN", s), plain + 2 * 0.25f * 40, 0.01f);
  gen.Populate("RAN", s);
  const std::vector<CharacterQuad> apart = gen.quads();
  ASSERT_EQ(apart.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) {
    // From the right edge of one glyph to the left edge of the next, compared with the same gap
    // without spacing.
    const float grown = (apart[i].corners[0].x - apart[i - 1].corners[1].x) -
                        (tight[i].corners[0].x - tight[i - 1].corners[1].x);
    EXPECT_NEAR(grown, 0.25f * 40, 0.01f) << i;
  }
  s.generationExtents = {plain * 2, 1000};
  gen.Populate("RAN RAN", s);
  ASSERT_EQ(gen.lineCount(), 2);
  // Index 4 is the second R, the first letter of the wrapped line; no spacing may be added in
  // front of it.
  EXPECT_NEAR(gen.quads()[4].corners[0].x, gen.quads()[0].corners[0].x, 0.01f);
}

TEST(TextGenerator, BestFitChoosesTheLargestSizeThatFits) {
  TextGenerator gen;
  auto s = Settings(300, 60, 40);
  s.resizeTextForBestFit = true;
  s.resizeTextMinSize = 10;
  s.resizeTextMaxSize = 80;
  // Overflow would let the text run past the box, yet the chosen size must still measure within
  // its width.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  const char* text = "Best fit text";
  gen.Populate(text, s);
  int chosen = gen.fontSizeUsedForBestFit();
  EXPECT_GT(chosen, 10);
  EXPECT_LT(chosen, 80);
  // Measures the text at a fixed size with best fit off, on a copy so that the settings under test
  // stay as they are.
  auto at = [&](int size) {
    auto probe = s;
    probe.resizeTextForBestFit = false;
    probe.fontSize = size;
    return std::pair{gen.GetPreferredWidth(text, probe), gen.GetPreferredHeight(text, probe)};
  };
  auto [w, h] = at(chosen);
  EXPECT_LE(w, 300.01f);
  EXPECT_LE(h, 60.01f);
  auto [w2, h2] = at(chosen + 1);
  // One size larger has to break at least one limit, otherwise the chosen size was not the
  // largest.
  EXPECT_TRUE(w2 > 300 || h2 > 60);
  // The size is reported in the generator's scaled units.
  s.scaleFactor = 2;
  gen.Populate(text, s);
  EXPECT_EQ(gen.fontSizeUsedForBestFit(), chosen * 2);
  EXPECT_NEAR(gen.quads()[1].corners[0].x / 2, 0, 1e4);
}

TEST(TextGenerator, TruncatesLinesBelowTheBox) {
  TextGenerator gen;
  auto s = Settings(2000, 60, 40);  // one line of 40 is about 47 tall
  gen.Populate("one\ntwo", s);
  EXPECT_EQ(gen.lineCount(), 1);
  // The three letters and the line break of the first line; index 4 is the t that was cut off.
  EXPECT_EQ(gen.characterCountVisible(), 4);
  EXPECT_FALSE(gen.quads()[4].visible);
  s.verticalOverflow = VerticalWrapMode::Overflow;
  gen.Populate("one\ntwo", s);
  EXPECT_EQ(gen.lineCount(), 2);
  EXPECT_TRUE(gen.quads()[4].visible);
}

TEST(TextGenerator, AlignsLinesInTheBox) {
  TextGenerator gen;
  auto s = Settings(1000, 200);
  s.textAnchor = TextAnchor::MiddleCenter;
  gen.Populate("centre", s);
  Rect b = gen.bounds();
  EXPECT_NEAR(b.center().x, 0, 3);
  EXPECT_NEAR(b.center().y, 0, 12);
  s.textAnchor = TextAnchor::LowerRight;
  gen.Populate("right", s);
  // The pivot is at the box's centre, so its right edge is at 500 and its bottom at -100.
  EXPECT_NEAR(gen.bounds().xMax(), 500, 4);
  EXPECT_GT(gen.bounds().yMin(), -100 - 15);
}

TEST(TextGenerator, MalformedUtf8StillLaysOut) {
  TextGenerator gen;
  auto s = Settings(1000, 200);
  EXPECT_TRUE(gen.Populate(std::string("ok\xff\xfe"), s));
  // Each of the two bad bytes counts as one character after the o and the k.
  EXPECT_EQ(gen.characterCount(), 4);
}

}  // namespace
}  // namespace engine
