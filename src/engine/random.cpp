#include "engine/random.h"

#include <algorithm>
#include <chrono>

#include "engine/engine.h"

namespace engine {
namespace {

class DefaultSource final : public IRandomSource {
 public:
  explicit DefaultSource(std::uint32_t seed) : engine_(seed) {}
  void Seed(std::uint32_t seed) { engine_.seed(seed); }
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
  Mt19937 engine_;
};

std::uint32_t TimeSeed() {
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

struct RandomState final : EngineService {
  std::unique_ptr<IRandomSource> source = std::make_unique<DefaultSource>(TimeSeed());
};

std::unique_ptr<IRandomSource>& Source() { return Engine::Get().service<RandomState>(ServiceId::Random).source; }

// The seeded heads of the last few seeds drawn from on this thread, the oldest replaced first.
class SeededHeads {
 public:
  static constexpr int KEPT = 8;
  const std::uint32_t* Find(std::uint32_t seed) const {
    for (int i = 0; i < used_; ++i) {
      if (seeds_[i] == seed) return words_[i];
    }
    return nullptr;
  }
  void Keep(std::uint32_t seed, const std::uint32_t* words) {
    const int slot = used_ < KEPT ? used_++ : next_;
    next_ = (slot + 1) % KEPT;
    seeds_[slot] = seed;
    std::copy_n(words, Mt19937::HEAD, words_[slot]);
  }

 private:
  std::uint32_t seeds_[KEPT] = {};
  std::uint32_t words_[KEPT][Mt19937::HEAD] = {};
  int used_ = 0;
  int next_ = 0;
};

// Made on the first seed a thread draws from.
SeededHeads& Heads() {
  thread_local std::unique_ptr<SeededHeads> heads = std::make_unique<SeededHeads>();
  return *heads;
}

}  // namespace

void Mt19937::Restart(std::uint32_t value) {
  twisted_ = 0;
  next_ = 0;
  if (const std::uint32_t* head = Heads().Find(value)) {
    std::copy_n(head, HEAD, state_);
    seeded_ = HEAD;
    keepHead_ = false;
  } else {
    state_[0] = value;
    seeded_ = 1;
    keepHead_ = true;
  }
}

// The state of words 0..end-1 twisted (end at most N), seeding first the words they read: word j
// reads words j+1 and j+M, and past N - M the words of this round already twisted.
void Mt19937::TwistTo(int end) {
  for (const int need = std::min(end + M, N); seeded_ < need; ++seeded_) {
    const std::uint32_t prev = state_[seeded_ - 1];
    state_[seeded_] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<std::uint32_t>(seeded_);
  }
  // The first twist of the seed's first round: its head is seeded and none of it twisted yet.
  if (keepHead_ && seeded_ >= HEAD) {
    Heads().Keep(state_[0], state_);
    keepHead_ = false;
  }
  for (int j = twisted_; j < end; ++j) {
    const std::uint32_t y = (state_[j] & 0x80000000u) | (state_[j + 1 < N ? j + 1 : 0] & 0x7FFFFFFFu);
    state_[j] = state_[j + M < N ? j + M : j + M - N] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
  twisted_ = end;
}

Mt19937::result_type Mt19937::operator()() {
  if (next_ == N) {
    next_ = 0;
    twisted_ = 0;
  }
  // A few words at a time: most levels ask for a few dozen.
  if (next_ == twisted_) TwistTo(std::min(next_ + 16, N));
  std::uint32_t z = state_[next_++];
  z ^= z >> 11;
  z ^= (z << 7) & 0x9D2C5680u;
  z ^= (z << 15) & 0xEFC60000u;
  z ^= z >> 18;
  return z;
}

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

void Random::InitState(std::uint32_t seed) {
  // The default source is seeded where it stands: the level check seeds it for every level.
  auto& source = Source();
  if (auto* current = dynamic_cast<DefaultSource*>(source.get())) {
    current->Seed(seed);
  } else {
    source = std::make_unique<DefaultSource>(seed);
  }
}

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
