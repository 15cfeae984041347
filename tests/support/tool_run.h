#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace qmtest {

struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a built command-line tool with `args` (passed to the shell as written), capturing its output
// in files under `scratch`.
ToolResult RunTool(const std::string& tool, const std::string& args, const std::filesystem::path& scratch);

// A test of the content tools as the build made them, in a scratch folder of its own.
class ToolTest : public ::testing::Test {
 protected:
  // Runs tools/<tool>/<tool> of the build folder.
  ToolResult Run(const std::string& tool, const std::string& args);
  // Writes `text` as a file of the scratch folder; answers its path.
  std::string Write(const std::string& name, const std::string& text);
  std::string PathOf(const std::string& name) const { return (dir_.Path() / name).string(); }

  TempDir dir_;
};

}  // namespace qmtest
