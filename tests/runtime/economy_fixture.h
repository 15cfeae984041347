#pragma once

#include "data/tables/table_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "support/core_scene_test.h"
#include "support/tuning_row.h"

namespace qmtest {

// The runtime object over a tuning row of our choosing (cap, step, cash-out limit) and no hooks.
class EconomyTest : public CoreSceneTest {
 protected:
  static constexpr long T0 = 1800000000L;

  EconomyTest() {
    RuntimeHooks::Reset();
    LoadTuning(5, 60);
    runtime = GameRuntime::Instance();
    data = &runtime->GetUserData();
  }
  ~EconomyTest() override { RuntimeHooks::Reset(); }

  // Energy mode on, with this cap, refill step (seconds) and cash-out limit.
  static void LoadTuning(int cap, int step, int hbLimit = 10) {
    LoadTuningRow({{TableGameConfigDef::ID_LIGHTNING_RECOVERLIMIT_COUNT, cap},
                   {TableGameConfigDef::ID_LIGHTNING_RECOVER_TIME, step},
                   {TableGameConfigDef::ID_IS_ENERGY_MODE, 1},
                   {TableGameConfigDef::ID_HB_LIMIT, hbLimit}});
  }

  // Energy set to exactly `value`.
  void SetEnergy(int value) {
    data->ConsumeEnergy(data->Energy());
    data->AddEnergy(value, "test");
  }

  GameRuntime* runtime = nullptr;
  UserData* data = nullptr;
};

}  // namespace qmtest
