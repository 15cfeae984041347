#include "engine/random.h"

#include <chrono>

#include "engine/engine.h"

namespace engine {
namespace {

class DefaultSource final : public IRandomSource {
 public:
  explicit DefaultSource(std::uint32_t seed) : engine_(seed) {}
  int RangeInt(int minInclusive, int maxExclusive) override {
    std::uniform_int_distribution<long long> dist(minInclusive, static_cast<long long>(maxExclusive) - 1);
    return static_cast<int>(dist(engine_));
  }
  float RangeFloat(float minInclusive, float maxInclusive) override {
    // Drawn on [0,1] inclusive, then scaled, so both ends can come out.
    std::uniform_int_distribution<std::uint32_t> dist(0, 1u << 24);
    float t = static_cast<float>(dist(engine_)) / static_cast<float>(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * t;
  }

 private:
  std::mt19937 engine_;
};

std::uint32_t TimeSeed() {
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

struct RandomState final : EngineService {
  std::unique_ptr<IRandomSource> source = std::make_unique<DefaultSource>(TimeSeed());
};

std::unique_ptr<IRandomSource>& Source() { return Engine::Get().service<RandomState>(ServiceId::Random).source; }

}  // namespace

std::unique_ptr<EngineService> MakeRandomService() { return std::make_unique<RandomState>(); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  return Source()->RangeInt(minInclusive, maxExclusive);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive < minInclusive) return minInclusive;
  return Source()->RangeFloat(minInclusive, maxInclusive);
}

float Random::Value() { return Range(0.0f, 1.0f); }

void Random::InitState(std::uint32_t seed) { Source() = std::make_unique<DefaultSource>(seed); }

void Random::SetSource(std::unique_ptr<IRandomSource> source) {
  Source() = source ? std::move(source) : std::make_unique<DefaultSource>(TimeSeed());
}

PrivateRandom::PrivateRandom() : engine_(TimeSeed()) {}
PrivateRandom::PrivateRandom(std::uint32_t seed) : engine_(seed) {}

int PrivateRandom::Next(int maxExclusive) { return Next(0, maxExclusive); }

int PrivateRandom::Next(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<long long> dist(minInclusive, static_cast<long long>(maxExclusive) - 1);
  return static_cast<int>(dist(engine_));
}

double PrivateRandom::NextDouble() {
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  return dist(engine_);
}

void PrivateRandom::Seed(std::uint32_t seed) { engine_.seed(seed); }

}  // namespace engine
