/*
 * Runs command-line tools through the shell and hands back their exit code and output, with a
 * fixture that keeps the files in its own temp folder.
 */
#include "support/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "engine/storage.h"

namespace qmtest {

ToolResult RunTool(const std::string& tool, const std::string& args, const std::filesystem::path& scratch) {
  const auto outFile = scratch / "stdout";
  const auto errFile = scratch / "stderr";
  const std::string command = tool + " " + args + " >" + outFile.string() + " 2>" + errFile.string();
  const int status = std::system(command.c_str());
  ToolResult r;
  // A shell that did not exit normally, or could not be started, gives -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = engine::ReadFile(outFile).value_or("");
  r.err = engine::ReadFile(errFile).value_or("");
  return r;
}

ToolResult ToolTest::Run(const std::string& tool, const std::string& args) {
  return RunTool(std::string(QM_BINARY_DIR) + "/tools/" + tool + "/" + tool, args, dir_.Path());
}

std::string ToolTest::Write(const std::string& name, const std::string& text) {
  const auto path = dir_.Path() / name;
  // The temporary stream closes at the end of this statement, so the text is on disk before a tool
  // reads it.
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

}  // namespace qmtest
