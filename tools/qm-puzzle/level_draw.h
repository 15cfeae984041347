#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

// The random draw of the level builders. Only the engine's raw output is used: it is fixed by the
// standard, while the standard distributions and std::shuffle differ between libraries, so the
// levels come out the same with any compiler.
class LevelDraw {
 public:
  explicit LevelDraw(std::uint32_t seed) : engine_(seed) {}

  // [0, n), n > 0, without modulo bias.
  std::size_t Index(std::size_t n) {
    const std::uint64_t range = n;
    const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % range;
    std::uint64_t v;
    do v = engine_();
    while (v >= limit);
    return static_cast<std::size_t>(v % range);
  }
  // [lo, hi].
  int Int(int lo, int hi) { return lo + static_cast<int>(Index(static_cast<std::size_t>(hi - lo + 1))); }
  // [0, 1) with 53 bits.
  double Unit() {
    const std::uint64_t a = engine_() >> 5, b = engine_() >> 6;
    return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) / 9007199254740992.0;
  }
  bool Chance(double p) { return Unit() < p; }
  // An index drawn in proportion to the weights (all positive).
  std::size_t Weighted(const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) total += w;
    double r = Unit() * total;
    for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
      if (r < weights[i]) return i;
      r -= weights[i];
    }
    return weights.size() - 1;
  }
  // The same with whole weights (all positive), free of floating point altogether.
  std::size_t Weighted(const std::vector<int>& weights) {
    std::size_t total = 0;
    for (int w : weights) total += static_cast<std::size_t>(w);
    std::size_t r = Index(total);
    for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
      if (r < static_cast<std::size_t>(weights[i])) return i;
      r -= static_cast<std::size_t>(weights[i]);
    }
    return weights.size() - 1;
  }
  // Fisher-Yates from the back.
  template <class Sequence>
  void Shuffle(Sequence& items) {
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[Index(i)]);
  }

 private:
  std::mt19937 engine_;
};
