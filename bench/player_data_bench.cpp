/*
 * Measures turning a well-filled player record into JSON text, saving it to a file and loading it
 * back. All three start from the same generated record, so their figures can be set side by side.
 * The save also reads the thread's CPU usage around its loop, because its elapsed time includes
 * waiting for the disk.
 */
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "data/user_data.h"
#include "support/temp_dir.h"

namespace {

// A long-time player: 100 delivered orders and 50 cash-out records.
void FillPlayer(UserData& data) {
  data.GenNew();
  data.SetFBAvatarUrl("");
  for (int i = 0; i < 100; ++i) {
    Order order;
    // The added number keeps twelve digits, from 100000000000 to 100000000099, so the ids are
    // distinct and equally long.
    order.orderId = "3f2a9c1e-0000-4000-8000-" + std::to_string(100000000000 + i);
    order.prodId = "coin_pack_" + std::to_string(i % 6);
    order.platformOrder = "GPA.3345-6789-0123-" + std::to_string(10000 + i);
    order.prodPrice = 4.99f;
    order.prodCount = "1";
    order.state = 1;
    data.AddShippedOrder(order);
  }
  for (int i = 0; i < 50; ++i) {
    data.AddTransactionRecord(std::to_string(i), i % 2, 500 + i, "player" + std::to_string(i) + "@mail.example",
                              "gift@mail.example", UserData::DateTime(std::chrono::seconds(1767225600 + i)), i % 3);
  }
  data.GetStatistics().TrySetTrackPageData({{"MainDialog", 30.0f}, {"MainShopDialog", 4.0f}}, {{"MainDialog", 3}},
                                           {{"MainDialog", 30.0f}}, {{"MainDialog", 3}}, "MainDialog", 30.0f);
}

void BM_UserDataToJsonText(benchmark::State& state) {
  UserData data;
  FillPlayer(data);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = data.ToJSON().dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_UserDataToJsonText);

// The local save as the saving logic runs it: document, scrambling, atomic write with fsync.
void BM_UserDataSaveToFile(benchmark::State& state) {
  qmtest::TempDir folder;
  const std::string path = (folder.Path() / "userdata.dat").string();
  UserData data;
  FillPlayer(data);
  // Folds seconds and microseconds into one figure: 2 s and 500 us give 2000500.
  auto cpuUs = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
  rusage before{};
  // RUSAGE_THREAD counts the calling thread alone, so CPU used by other threads stays out.
  getrusage(RUSAGE_THREAD, &before);
  for (auto _ : state) benchmark::DoNotOptimize(data.SaveToFile(path));
  rusage after{};
  getrusage(RUSAGE_THREAD, &after);
  // The CPU of a save, against its goal of 1 ms, split into our own work and the kernel's (the
  // flush and the two renames that keep a save crash-safe).
  const auto n = static_cast<double>(state.iterations());
  state.counters["user_cpu_us"] = (cpuUs(after.ru_utime) - cpuUs(before.ru_utime)) / n;
  state.counters["kernel_cpu_us"] = (cpuUs(after.ru_stime) - cpuUs(before.ru_stime)) / n;
  // Reported beside the measured figures for comparison; a slower save doesn't fail the run.
  state.counters["goal_cpu_us"] = 1000.0;
}
BENCHMARK(BM_UserDataSaveToFile)->Unit(benchmark::kMicrosecond);

void BM_UserDataLoadFromFile(benchmark::State& state) {
  qmtest::TempDir folder;
  const std::string path = (folder.Path() / "userdata.dat").string();
  UserData data;
  FillPlayer(data);
  // The file is written once, outside the timed loop, so the figure holds loading alone.
  if (!data.SaveToFile(path)) state.SkipWithError("write failed");
  // One object takes every load, so each pass after the first loads into a record already used.
  UserData loaded;
  for (auto _ : state) loaded.LoadFromFile(path);
}
BENCHMARK(BM_UserDataLoadFromFile)->Unit(benchmark::kMicrosecond);

}  // namespace
