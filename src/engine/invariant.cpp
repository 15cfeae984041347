/*
 * Logs a failed condition with its place and, where NDEBUG is not defined, stops the program.
 */
#include "engine/invariant.h"

#include <cstdlib>
#include <string>

#include "engine/log.h"

namespace engine {

void InvariantBroken(const char* condition, const char* file, int line) {
  Log::Error("Invariant", std::string(condition) + " does not hold at " + file + ":" + std::to_string(line));
#ifndef NDEBUG
  std::abort();
#endif
}

}  // namespace engine
