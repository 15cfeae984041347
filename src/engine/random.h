#pragma once

#include <cstdint>
#include <memory>
#include <random>

namespace engine {

// What the global generator draws from; tests install a scripted one.
class IRandomSource {
 public:
  virtual ~IRandomSource() = default;
  // An int in [minInclusive, maxExclusive); callers never pass an empty range.
  virtual int RangeInt(int minInclusive, int maxExclusive) = 0;
  // A float in [minInclusive, maxInclusive].
  virtual float RangeFloat(float minInclusive, float maxInclusive) = 0;
};

// The platform's global random generator.
class Random {
 public:
  // An int in [minInclusive, maxExclusive); an empty range returns minInclusive.
  static int Range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  static float Value();

  static void InitState(std::uint32_t seed);
  // Replaces the source; nullptr restores the default seeded generator.
  static void SetSource(std::unique_ptr<IRandomSource> source);
};

// std::mt19937's numbers, word for word, with its state made as the numbers are asked for: a
// level seeds both generators and draws a few dozen numbers, which read only the head of the
// seeded state, while seeding and twisting it whole was a tenth of laying out and playing a level.
// The head the first numbers read is kept for the last few seeds drawn from on each thread: the
// level check seeds every level with the same few, and making a head is some 400 steps that each
// wait for the one before.
class Mt19937 {
 public:
  using result_type = std::uint_fast32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xFFFFFFFFu; }

  // The seeded words the first numbers of a seed read (the first twist's sixteen and the words
  // it mixes in).
  static constexpr int HEAD = 16 + 397;

  explicit Mt19937(std::uint32_t seed = 5489u) { Restart(seed); }
  void seed(std::uint32_t value) { Restart(value); }
  result_type operator()();

 private:
  static constexpr int N = 624;
  static constexpr int M = 397;
  static_assert(HEAD == 16 + M);
  void Restart(std::uint32_t value);
  void TwistTo(int end);

  std::uint32_t state_[N];
  // Words 0..seeded_-1 hold the seeded state (once every word is seeded they stay so); words
  // 0..twisted_-1 of this round are twisted, and next_ is the next one handed out.
  int seeded_ = 0;
  int twisted_ = 0;
  int next_ = 0;
  // The head of this seed is to be kept once made.
  bool keepHead_ = false;
};

// A generator owned by the helper that uses it (the C#-style System.Random of the helpers).
class PrivateRandom {
 public:
  PrivateRandom();
  explicit PrivateRandom(std::uint32_t seed);

  // [0, maxExclusive); 0 when maxExclusive <= 0.
  int Next(int maxExclusive);
  // [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Next(int minInclusive, int maxExclusive);
  // [0, 1).
  double NextDouble();
  void Seed(std::uint32_t seed);

 private:
  Mt19937 engine_;
};

}  // namespace engine
