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

// Seeds are kept for a few reseeds: generators reseeded again and again with more seeds than are
// kept, in turn and drawn from in any amount (none, part of a round, past one), stay std::mt19937's.
TEST(Mt19937, ReseedingWithSeedsSeenBeforeGivesTheSameNumbers) {
  engine::Mt19937 first, second;
  std::mt19937 firstReference, secondReference;
  const int draws[] = {0, 1, 16, 17, 40, 625, 1300};
  for (int round = 0; round < 40; ++round) {
    // Three seeds over and over, as the level check has them, and now and then a new one.
    const auto r = static_cast<std::uint32_t>(round);
    const std::uint32_t seed = round % 5 == 4 ? r * 31u + 7u : 104729u * (r % 3);
    const int count = draws[round % 7];
    first.seed(seed);
    firstReference.seed(seed);
    second.seed(seed * 7919u + 1u);
    secondReference.seed(seed * 7919u + 1u);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(first(), firstReference()) << round << " " << i;
      ASSERT_EQ(second(), secondReference()) << round << " " << i;
    }
  }
  // A new generator of a seed kept.
  engine::Mt19937 again(0);
  std::mt19937 reference(0);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(again(), reference()) << i;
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
