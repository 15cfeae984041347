#pragma once

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "support/log_recorder.h"
#include "support/temp_dir.h"

namespace qmtest {

// A clean engine for one test: fake wall clock, empty scene, a temporary data folder, fixed frame
// steps. Everything is torn down again when the test ends.
class SceneTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  SceneTest() {
    engine::Engine::Get().Reset();
    // The built assets wherever the test program is started from (a script may run it from the
    // repository root, where "assets" resolves to nothing).
    engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
    engine::Time::SetWallClock(&clock_);
  }
  ~SceneTest() override {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(nullptr);
    engine::Random::SetSource(nullptr);
  }

  // Steps `frames` frames of `delta` seconds; the fake wall clock moves with them.
  void Step(int frames = 1, double delta = kFrame) {
    for (int i = 0; i < frames; ++i) {
      clock_.Advance(delta);
      engine::Engine::Get().Step(delta);
    }
  }
  // Steps whole frames until at least `seconds` have passed.
  void StepSeconds(double seconds, double delta = kFrame) {
    int frames = static_cast<int>(seconds / delta + 0.999999);
    Step(frames, delta);
  }

  engine::FakeWallClock& clock() { return clock_; }

  engine::FakeWallClock clock_;
  ScopedDataFolder dataFolder_;
};

}  // namespace qmtest
