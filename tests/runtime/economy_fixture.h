#pragma once

#include <string>
#include <vector>

#include "data/tables/table_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "support/core_scene_test.h"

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

  static void LoadTuning(int cap, int step, int hbLimit = 10) {
    std::vector<std::string> cells(38, "0");
    cells[0] = "1";
    cells[33] = std::to_string(cap);
    cells[34] = std::to_string(step);
    cells[36] = "1";
    cells[37] = std::to_string(hbLimit);
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? "\t" : "") + cells[i];
    ASSERT_TRUE(TableManager::Instance().LoadOneTable("game_config", row + "\n").ok);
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
