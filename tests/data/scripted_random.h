#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/random.h"

namespace qmtest {

// Installs a scripted global generator while it lives: ints and floats come from the queues
// (an int is taken modulo its range), then the low end of the range; every draw is recorded.
class ScriptedRandom {
 public:
  struct Draw {
    bool isFloat = false;
    float min = 0;
    float max = 0;
  };
  struct State {
    std::deque<int> ints;
    std::deque<float> floats;
    std::vector<Draw> draws;
  };

  ScriptedRandom() : state_(std::make_shared<State>()) { engine::Random::SetSource(std::make_unique<Source>(state_)); }
  ~ScriptedRandom() { engine::Random::InitState(1); }
  ScriptedRandom(const ScriptedRandom&) = delete;
  ScriptedRandom& operator=(const ScriptedRandom&) = delete;

  ScriptedRandom& Ints(std::initializer_list<int> values) {
    state_->ints.insert(state_->ints.end(), values);
    return *this;
  }
  ScriptedRandom& Floats(std::initializer_list<float> values) {
    state_->floats.insert(state_->floats.end(), values);
    return *this;
  }
  const std::vector<Draw>& Draws() const { return state_->draws; }
  // The draws as text: "i0-100" for an int range, "f" for a float.
  std::string Trace() const {
    std::string out;
    for (const Draw& d : state_->draws) {
      if (!out.empty()) out += ' ';
      out += d.isFloat ? std::string("f")
                       : "i" + std::to_string(static_cast<int>(d.min)) + "-" + std::to_string(static_cast<int>(d.max));
    }
    return out;
  }

 private:
  class Source final : public engine::IRandomSource {
   public:
    explicit Source(std::shared_ptr<State> state) : state_(std::move(state)) {}
    int RangeInt(int minInclusive, int maxExclusive) override {
      state_->draws.push_back({false, static_cast<float>(minInclusive), static_cast<float>(maxExclusive)});
      if (state_->ints.empty()) return minInclusive;
      int v = state_->ints.front();
      state_->ints.pop_front();
      return minInclusive + v % (maxExclusive - minInclusive);
    }
    float RangeFloat(float minInclusive, float maxInclusive) override {
      state_->draws.push_back({true, minInclusive, maxInclusive});
      if (state_->floats.empty()) return minInclusive;
      float v = state_->floats.front();
      state_->floats.pop_front();
      return v;
    }

   private:
    std::shared_ptr<State> state_;
  };

  std::shared_ptr<State> state_;
};

}  // namespace qmtest
