#pragma once

#include <algorithm>
#include <climits>

// Counts and balances the player keeps are clamped rather than wrapped: an overflow would turn a
// rich player poor, or a long-running counter negative.
inline int SaturatedAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}
