#pragma once

#include <string>

namespace qmtest {

// A file of the source tree by its path from the top ("content/words/wordlist.txt"); empty when it
// is missing, so the check that reads it fails rather than the test program.
std::string ReadSourceFile(const std::string& relative);

// The text of one of the game's own design tables, group 0 ("string" -> content/tables/0/string.txt).
std::string ShippedTable(const std::string& name);

}  // namespace qmtest
