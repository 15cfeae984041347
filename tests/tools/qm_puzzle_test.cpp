// qm-puzzle over the content kept in the repository, with one fault put in at a time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/storage.h"
#include "level_lines.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace {

using Result = qmtest::ToolResult;

class QmPuzzle : public qmtest::ToolTest {
 protected:
  QmPuzzle() {
    std::filesystem::create_directory(Assets());
    std::filesystem::copy_file(QM_ASSETS_DIR "/deploy_settings.json", Assets() / "deploy_settings.json");
  }
  std::filesystem::path Assets() const { return dir_.Path() / "assets"; }
  // Packs the level lines and builds the bundle from them and the word list.
  Result Build(const std::string& levelLines, const std::string& wordList) {
    const std::string plain = (dir_.Path() / "plain").string();
    Result packed = Run("qm-levels", "pack --plain " + Write("levels.jsonl", levelLines) + " " + plain);
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    return BuildPlain(plain, wordList);
  }
  // Builds the bundle from a plain level file as it stands, unchecked by the packer.
  Result BuildPlain(const std::string& plain, const std::string& wordList) {
    return Run("qm-puzzle", "build --levels " + plain + " --wordlist " + Write("wordlist.txt", wordList) +
                                " --exclusions " + kExclusions + " --assets " + Assets().string());
  }

  static constexpr const char* kExclusions = QM_SOURCE_DIR "/content/words/excluded";
  const std::string levelLines_ = *engine::ReadFile(QM_SOURCE_DIR "/content/levels/main_stack_levels.jsonl");
  const std::string wordList_ = *engine::ReadFile(QM_SOURCE_DIR "/content/words/wordlist.txt");
};

TEST_F(QmPuzzle, AnExcludedWordInTheListFailsTheBuild) {
  std::set<std::string> words;
  std::istringstream lines(wordList_);
  for (std::string w; std::getline(lines, w);) words.insert(w);
  words.insert("REDSKINS");
  std::string list;
  for (const auto& w : words) list += w + "\n";

  Result r = Build(levelLines_, list);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("wordlist.txt: 1 excluded word(s) in the list: REDSKINS"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(Assets() / "puzzle.bundle"));
}

TEST_F(QmPuzzle, TwoLevelsWithTheSameAnswersFailTheBuild) {
  StackBinaryLevelsData levels;
  std::string error;
  ASSERT_TRUE(ReadLevelLines(levelLines_, "levels", levels, &error)) << error;
  const StackBinaryLevelData* early = levels.levelsData.Find("40");
  ASSERT_NE(early, nullptr);
  StackBinaryLevelData late = *levels.levelsData.Find("2900");
  late.answers.assign(early->answers.rbegin(), early->answers.rend());
  late.reverse.assign(late.answers.size(), 0);
  levels.levelsData.Set("2900", late);

  Result r = Build(WriteLevelLines(levels), wordList_);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("level 2900: the same answers as level 40"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(Assets() / "puzzle.bundle"));
}

// The shipped levels build without a word on the error stream. However the packer was got round,
// the build fails naming each level that does not fit its desk: level 1531 put back as it once
// shipped, its letters filling every place, and a level given answers that no draw of a start lays
// within its rows.
TEST_F(QmPuzzle, ALevelThatDoesNotFitItsDeskFailsTheBuild) {
  Result shipped = Build(levelLines_, wordList_);
  EXPECT_EQ(shipped.exitCode, 0) << shipped.err;
  EXPECT_EQ(shipped.err, "");
  ASSERT_TRUE(std::filesystem::remove(Assets() / "puzzle.bundle"));

  StackBinaryLevelsData levels;
  std::string error;
  ASSERT_TRUE(ReadLevelLines(levelLines_, "levels", levels, &error)) << error;
  StackBinaryLevelData holes = *levels.levelsData.Find("1531");
  ASSERT_EQ(holes.sentence, "Things with holes");
  holes.maxCols = 5;
  levels.levelsData.Set("1531", holes);
  StackBinaryLevelData crowded = *levels.levelsData.Find("1814");
  crowded.maxCols = 5;
  crowded.answers = {"GUEST", "CAT", "BAGEL", "JAM", "CREAM", "SPOON", "ART"};
  crowded.reverse.assign(crowded.answers.size(), 1);
  levels.levelsData.Set("1814", crowded);
  const BinaryUtils::Bytes bytes = levels.ToBytes();
  Result r = BuildPlain(Write("plain", std::string(bytes.begin(), bytes.end())), wordList_);
  EXPECT_EQ(r.exitCode, 1);
  for (const char* named :
       {"qm-puzzle: level 1531 (\"Things with holes\"): 30 letters fill all 30 places of the desk",
        "qm-puzzle: level 1814 (\"Tea party\"): seed 104729: no draw laid the answers within 6 rows",
        "2 level(s) do not fit their desk or cannot be completed"})
    EXPECT_NE(r.err.find(named), std::string::npos) << named << "\n" << r.err;
  EXPECT_FALSE(std::filesystem::exists(Assets() / "puzzle.bundle"));
}

TEST_F(QmPuzzle, AThemeWithAnExcludedWordIsRefused) {
  const std::string themes = Write("themes.txt", "= Farm\nCOW PIG HEN EWE\n\n= People\nBAKER COOK SQUAW NURSE\n");
  Result r = Run("qm-puzzle", "levels --themes " + themes + " --exclusions " + kExclusions + " --out " +
                                  (dir_.Path() / "out.jsonl").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("themes.txt:4: theme \"People\" holds the excluded word SQUAW"), std::string::npos) << r.err;
}

}  // namespace
