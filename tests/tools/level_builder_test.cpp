/*
 * Runs the level builder and the table check on small inputs whose outcome is known. One test
 * builds a whole curve and holds every level to the plan, one starves the builder of words or
 * themes and expects the exact error, and one feeds hand-made tables to the check. The error texts
 * are compared in full, so rewording a message in the builder or the check means changing it here
 * too.
 */
#include "level_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "level_lines.h"

namespace {

// Twelve themes of twelve words, 3 to 8 letters each: enough for every level of a short curve, with
// few enough combinations of short words that repeats would show.
std::vector<LevelTheme> SmallThemes() {
  // LIME stands in two pools, so a word alone does not tell its theme.
  const char* const pools[] = {
      "ANT BEE EMU OWL APE BAT CAT DOG COW YAK GNU ELK",
      "FIG YAM PEA OAT RYE KALE BEAN CORN LEEK PLUM PEAR LIME",
      "RED TAN TEAL BLUE PINK GOLD GREY ROSE CYAN LIME JADE RUBY",
      "CUP MUG POT PAN JAR JUG TRAY BOWL DISH FORK LADLE KNIFE",
      "SUN FOG HAIL MIST RAIN SNOW WIND STORM CLOUD FROST SLEET BREEZE",
      "ARM LEG EAR EYE TOE LIP HIP CHIN KNEE NECK THUMB ELBOW",
      "BUS CAR VAN CAB JEEP TAXI TRAM BIKE TRUCK COACH WAGON TRACTOR",
      "OAK ELM ASH FIR YEW PINE PALM BIRCH MAPLE CEDAR WILLOW CHESTNUT",
      "HAT CAP TIE BELT SOCK SHOE BOOT COAT VEST SCARF GLOVE JACKET",
      "SAW AXE HOE AWL RAKE FILE DRILL SPADE PLANE CHISEL HAMMER TROWEL",
      "ZIP PEN INK MAP BOOK DESK GLUE TAPE CHALK RULER ERASER PENCIL",
      "GYM RUN SKI ROW GOLF POLO JUDO SWIM RUGBY CHESS TENNIS HOCKEY",
  };
  std::vector<LevelTheme> themes;
  std::string text;
  int n = 0;
  // Each theme becomes a heading line and a line of words, such as "= Theme 1" over "ANT BEE ...".
  for (const char* pool : pools) text += "= Theme " + std::to_string(++n) + "\n" + pool + "\n";
  std::string error;
  // An EXPECT, because a gtest ASSERT returns without a value and cannot stand in a function that
  // returns one.
  EXPECT_TRUE(ParseThemes(text, "themes", themes, &error)) << error;
  return themes;
}

TEST(LevelBuilder, LevelsHaveNewAnswerSetsSpacedTitlesAndRisingCounts) {
  const auto themes = SmallThemes();
  LevelPlan plan;
  plan.count = 150;
  plan.minTitleGap = 6;
  StackBinaryLevelsData levels;
  std::string error;
  ASSERT_TRUE(BuildLevels(themes, plan, levels, &error)) << error;
  // Unique answer sets, well-formed answers within maxCols, keys 1..150.
  EXPECT_EQ(CheckLevelTable(levels, plan.count), "");

  std::map<std::string, const LevelTheme*> byTitle;
  // The pointers lead into themes, which must not be resized while the map is in use.
  for (const auto& t : themes) byTitle[t.title] = &t;
  std::map<std::string, int> lastSeen;
  int previousCount = 0;
  for (int level = 1; level <= plan.count; ++level) {
    const StackBinaryLevelData* record = levels.levelsData.Find(std::to_string(level));
    ASSERT_NE(record, nullptr);
    // With a gap of 6, a title used at level 3 may come back at level 9 at the soonest.
    if (auto it = lastSeen.find(record->sentence); it != lastSeen.end())
      EXPECT_GE(level - it->second, plan.minTitleGap) << record->sentence << " at level " << level;
    lastSeen[record->sentence] = level;
    const auto count = static_cast<int>(record->answers.size());
    EXPECT_EQ(count, AnswerCount(level, plan.count)) << level;
    EXPECT_GE(count, previousCount) << level;
    previousCount = count;
    // The answers are looked up in the pool of the level's own title; at() throws for a title that
    // no theme has.
    const auto& pool = byTitle.at(record->sentence)->words;
    for (const auto& a : record->answers) EXPECT_NE(std::find(pool.begin(), pool.end(), a), pool.end()) << a;
  }
  EXPECT_EQ(AnswerCount(1, plan.count), 2);
  // After the loop this holds the count of the last level, 150.
  EXPECT_EQ(previousCount, 9);

  // The same themes give the same levels.
  StackBinaryLevelsData again;
  ASSERT_TRUE(BuildLevels(themes, plan, again, &error));
  // Comparing the written lines covers the records in the form they are saved in.
  EXPECT_EQ(WriteLevelLines(again), WriteLevelLines(levels));
}

TEST(LevelBuilder, ThemesThatCannotFillALevelFailNamingIt) {
  // Themes of four words cannot fill a level of five answers.
  auto themes = SmallThemes();
  themes.resize(3);
  for (auto& t : themes) t.words.resize(4);
  LevelPlan plan;
  plan.count = 40;
  // A gap of 1 lets a theme serve two levels running, so only the lack of words can stop the
  // builder. Four words still fill the levels before 8, the first to ask for five.
  plan.minTitleGap = 1;
  StackBinaryLevelsData levels;
  std::string error;
  EXPECT_FALSE(BuildLevels(themes, plan, levels, &error));
  EXPECT_EQ(error, "level 8: no theme unused for 1 levels has a new set of 5 answers");

  // Three themes cannot keep four levels between two uses of one.
  themes = SmallThemes();
  // The themes have their twelve words again, so now the gap is what fails: levels 1 to 3 use up
  // the three themes, and the first of them is not free again before level 5.
  themes.resize(3);
  plan.minTitleGap = 4;
  EXPECT_FALSE(BuildLevels(themes, plan, levels, &error));
  EXPECT_EQ(error, "level 4: no theme unused for 4 levels has a new set of 3 answers");
}

TEST(LevelBuilder, TableCheckNamesTheFault) {
  auto record = [](std::vector<std::string> answers, int maxCols = 8) {
    StackBinaryLevelData r;
    r.maxCols = maxCols;
    r.answers = std::move(answers);
    // One flag for each answer, so a record passes the flag check and a case shows only the fault
    // it was made for.
    r.reverse.assign(r.answers.size(), 0);
    return r;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, StackBinaryLevelData>> levels;
    const char* problem;
  };
  // The tables are checked for a count of 2. DONKEY has 6 letters, within the 3 to 8 allowed, so
  // only its maxCols of 5 can reject it.
  const std::vector<Case> cases = {
      {"sound", {{"1", record({"CAT", "DOG"})}, {"2", record({"CAT", "EMU"})}}, ""},
      {"same set in another order",
       {{"1", record({"CAT", "DOG"})}, {"2", record({"DOG", "CAT"})}},
       "level 2: the same answers as level 1"},
      {"gap in the keys",
       {{"1", record({"CAT", "DOG"})}, {"3", record({"CAT", "EMU"})}},
       "level 2 is missing (found key \"3\")"},
      {"too wide",
       {{"1", record({"CAT", "DONKEY"}, 5)}, {"2", record({"CAT", "EMU"})}},
       "level 1: \"DONKEY\" is longer than maxCols"},
      {"twice", {{"1", record({"CAT", "CAT"})}, {"2", record({"CAT", "EMU"})}}, "level 1: \"CAT\" is there twice"},
      {"letters",
       {{"1", record({"CAT", "Dog"})}, {"2", record({"CAT", "EMU"})}},
       "level 1: \"Dog\" is not 3 to 8 letters A to Z"},
      {"short table", {{"1", record({"CAT", "DOG"})}}, "the table has 1 levels, not 2"},
  };
  for (const auto& c : cases) {
    StackBinaryLevelsData table;
    for (const auto& [key, r] : c.levels) table.levelsData.Set(key, r);
    EXPECT_EQ(CheckLevelTable(table, 2), c.problem) << c.name;
  }
  StackBinaryLevelsData flags;
  auto bad = record({"CAT", "DOG"});
  // Leaves one flag for two answers, which record() by itself cannot produce.
  bad.reverse.pop_back();
  flags.levelsData.Set("1", bad);
  EXPECT_EQ(CheckLevelTable(flags, 1), "level 1: the reverse flags do not match the answers");
}

}  // namespace
