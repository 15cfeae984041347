#include "core/singleton.h"

#include <vector>

#include "engine/engine.h"

namespace {
std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}
}  // namespace

void SingletonRegistry::Register(void (*reset)()) {
  // An engine reset starts a new run, in which every singleton may be made again.
  static const bool hooked = (engine::Engine::Get().AddResetHandler([] { ResetAllForTesting(); }), true);
  (void)hooked;
  Resets().push_back(reset);
}

void SingletonRegistry::ResetAllForTesting() {
  for (auto reset : Resets()) reset();
}
