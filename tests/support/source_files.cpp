/*
 * Reads source tree files for tests; ShippedTable only builds a path and leaves the reading to
 * ReadSourceFile.
 */
#include "support/source_files.h"

#include "engine/storage.h"

namespace qmtest {

std::string ReadSourceFile(const std::string& relative) {
  return engine::ReadFile(std::string(QM_SOURCE_DIR) + "/" + relative).value_or("");
}

std::string ShippedTable(const std::string& name) { return ReadSourceFile("content/tables/0/" + name + ".txt"); }

}  // namespace qmtest
