#pragma once

#include "core/singleton.h"
#include "support/scene_fixture.h"

namespace qmtest {

// SceneTest for code built on the core: every singleton class starts the test fresh again (the
// engine reset of the previous test destroyed them, which otherwise reads as "after shutdown").
class CoreSceneTest : public SceneTest {
 protected:
  CoreSceneTest() { SingletonRegistry::ResetAllForTesting(); }
  ~CoreSceneTest() override {
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
  }
};

}  // namespace qmtest
