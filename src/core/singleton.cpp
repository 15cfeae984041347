#include "core/singleton.h"

#include <vector>

namespace {
std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}
}  // namespace

void SingletonRegistry::Register(void (*reset)()) { Resets().push_back(reset); }

void SingletonRegistry::ResetAllForTesting() {
  for (auto reset : Resets()) reset();
}
