#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/singleton.h"
#include "data/tables/table_manager.h"
#include "engine/engine.h"
#include "engine/time.h"
#include "runtime/game_runtime.h"
#include "runtime/hb_manager.h"
#include "support/temp_dir.h"

namespace {

constexpr long kNow = 1800000000L;

// A runtime object on a fake clock, a tuning row of cap 5 and step 300 s, and a cash curve of 102
// entries from level 3 to level 3000 (the shape of the shipped one).
class EconomyScene {
 public:
  EconomyScene() {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(&clock);
    SingletonRegistry::ResetAllForTesting();
    std::vector<std::string> cells(38, "0");
    cells[0] = "1";
    cells[33] = "5";
    cells[34] = "300";
    cells[36] = "1";
    cells[37] = "10";
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? "\t" : "") + cells[i];
    TableManager::Instance().LoadOneTable("game_config", row + "\n");
    std::string curve;
    for (int id = 1; id <= 102; ++id) {
      const int lv = id <= 40 ? id * 5 : 200 + (id - 40) * 45;
      curve += std::to_string(id) + "\t" + std::to_string(lv) + "\t0\t0\t" + (id <= 20 ? "-1" : "0") + "\t0\t" +
               std::to_string(id * 30) + "\t0\n";
    }
    TableManager::Instance().LoadOneTable("hb_reward", curve);
    runtime = GameRuntime::Instance();
    HBManager::Instance()->RefreshHbCfg();
    runtime->SyncServerTime(kNow, true);
    UserData& data = runtime->GetUserData();
    for (int i = 0; i < 50; ++i) {
      data.AddTransactionRecord(std::to_string(i), 1, 2000, "p@mail.example", "",
                                UserData::DateTime(std::chrono::seconds(kNow)), i % 3);
    }
  }
  ~EconomyScene() {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(nullptr);
  }

  engine::FakeWallClock clock;
  qmtest::ScopedDataFolder folder;
  GameRuntime* runtime = nullptr;
};

// The common call: the countdown runs and no whole step has passed yet.
void BM_RefreshEnergyWaiting(benchmark::State& state) {
  EconomyScene scene;
  UserData& data = scene.runtime->GetUserData();
  data.ConsumeEnergy(data.Energy());
  data.AddEnergy(2, "bench");
  data.SetIsEnergyInCD(true);
  data.RecordEnergyTime(UserData::DateTime(std::chrono::seconds(kNow - 100)));
  for (auto _ : state) scene.runtime->RefreshEnergy();
  benchmark::DoNotOptimize(data.Energy());
}
BENCHMARK(BM_RefreshEnergyWaiting);

// A refill of one unit each time (and the unit taken again, as the level gate does).
void BM_RefreshEnergyRefill(benchmark::State& state) {
  EconomyScene scene;
  UserData& data = scene.runtime->GetUserData();
  data.ConsumeEnergy(data.Energy());
  data.AddEnergy(2, "bench");
  data.SetIsEnergyInCD(true);
  for (auto _ : state) {
    data.RecordEnergyTime(UserData::DateTime(std::chrono::seconds(kNow - 301)));
    scene.runtime->RefreshEnergy();
    data.ConsumeEnergy(1);
  }
  benchmark::DoNotOptimize(data.Energy());
}
BENCHMARK(BM_RefreshEnergyRefill);

// The balance of a player at `range(0)` cleared levels with 50 cash-out records.
void BM_GetBalance(benchmark::State& state) {
  EconomyScene scene;
  scene.runtime->GetUserData()
      .GetPuzzleRecord(PuzzleType::MainStack)
      ->SetMaxClearLevel(static_cast<int>(state.range(0)));
  int balance = 0;
  for (auto _ : state) {
    scene.runtime->GetBalance([&](int b, int) { balance = b; });
    benchmark::DoNotOptimize(balance);
  }
}
BENCHMARK(BM_GetBalance)->Arg(150)->Arg(1500)->Arg(3500);

}  // namespace
