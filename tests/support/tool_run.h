#pragma once

#include <filesystem>
#include <string>

namespace qmtest {

struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a built command-line tool with `args` (passed to the shell as written), capturing its output
// in files under `scratch`.
ToolResult RunTool(const std::string& tool, const std::string& args, const std::filesystem::path& scratch);

}  // namespace qmtest
