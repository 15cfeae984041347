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
  std::mt19937 engine_;
};

}  // namespace engine
