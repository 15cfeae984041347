#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/source_files.h"

namespace {

// The README sends engineers to notes by their paths; a clone of the repository must hold each one.
TEST(RepositoryNotes, EveryNoteTheReadmeNamesIsInTheRepository) {
  const std::string readme = qmtest::ReadSourceFile("README.md");
  ASSERT_FALSE(readme.empty());
  const std::regex note(R"(([A-Za-z0-9_./-]+)\.md\b)");
  std::set<std::string> named;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), note); it != std::sregex_iterator(); ++it) {
    named.insert((*it)[1].str() + ".md");
  }
  EXPECT_TRUE(named.count("docs/architecture.md")) << "the layers' notes are not named";
  for (const std::string& path : named) {
    EXPECT_FALSE(path.starts_with("..") || path.starts_with("/")) << path << " lies outside the repository";
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(QM_SOURCE_DIR) / path)) << path;
  }
}

}  // namespace
