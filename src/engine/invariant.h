#pragma once

// Invariants: conditions that only a bug can break (a view holder missing a field its template
// always wires, a service asked for during play that start-up always makes). An expected absence
// (a screen already closed, a service gone at shutdown) is no invariant: test it plainly.
//
//   QM_ENSURE(view != nullptr);          // in a function returning void
//   QM_ENSURE(button != nullptr, false); // the value to return otherwise
//
// A broken one logs the condition with its file and line. Builds with assertions (Debug: the
// tests and the sanitizer runs) then stop the program, so the bug is seen where it happens; a
// release build returns from the function instead and the player's game goes on.
#define QM_ENSURE(condition, ...)                                \
  do {                                                           \
    if (!(condition)) [[unlikely]] {                             \
      ::engine::InvariantBroken(#condition, __FILE__, __LINE__); \
      return __VA_ARGS__;                                        \
    }                                                            \
  } while (0)

namespace engine {

// Logs the broken invariant; aborts in a build with assertions.
void InvariantBroken(const char* condition, const char* file, int line);

}  // namespace engine
