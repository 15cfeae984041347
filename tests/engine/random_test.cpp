#include "engine/random.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Every saved level layout and every content check replays std::mt19937's numbers: the lazily
// made state must give them word for word, across rounds of the state and through a reseed at
// any point of a round.
TEST(Mt19937, GivesStdMt19937sNumbersWordForWord) {
  for (std::uint32_t seed : {0u, 1u, 5489u, 104729u, 829297312u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    engine::Mt19937 ours(seed);
    std::mt19937 reference(seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours(), reference()) << i;
    for (int stop : {0, 1, 15, 16, 17, 226, 227, 228, 623, 624, 625}) {
      ours.seed(seed + static_cast<std::uint32_t>(stop));
      reference.seed(seed + static_cast<std::uint32_t>(stop));
      for (int i = 0; i < stop; ++i) ASSERT_EQ(ours(), reference()) << stop << " " << i;
    }
  }
  engine::Mt19937 byDefault;
  std::mt19937 reference;
  for (int i = 0; i < 700; ++i) ASSERT_EQ(byDefault(), reference()) << i;
  // The distributions the game draws through see the same generator.
  engine::Mt19937 ours(7);
  reference.seed(7);
  std::uniform_int_distribution<long long> ints(-3, 1'000'000'007LL);
  std::uniform_real_distribution<double> reals(0.0, 1.0);
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(ints(ours), ints(reference)) << i;
    ASSERT_EQ(reals(ours), reals(reference)) << i;
  }
}

TEST(Random, InitStateReplaysTheSameDrawsAndAScriptedSourceGivesWay) {
  struct Fixed final : engine::IRandomSource {
    int RangeInt(int minInclusive, int) override { return minInclusive; }
    float RangeFloat(float minInclusive, float) override { return minInclusive; }
  };
  engine::Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(engine::Random::Range(0, 1000));
  engine::Random::SetSource(std::make_unique<Fixed>());
  EXPECT_EQ(engine::Random::Range(5, 1000), 5);
  for (int round = 0; round < 2; ++round) {
    engine::Random::InitState(42);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(engine::Random::Range(0, 1000), first[i]) << round << " " << i;
  }
  engine::Random::SetSource(nullptr);
}

}  // namespace
