#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace qmfuzz {

void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace qmfuzz
