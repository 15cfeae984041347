#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/event_manager.h"
#include "engine/engine.h"

// Counts every global allocation of the bench program so the bus benchmark can report what a send
// allocates. NOTE: the one replacement of the global operator new in qm_bench; other benchmarks can
// read gAllocations through QmAllocationCount().
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

long long QmAllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class BenchPing : public GameEventBase<BenchPing> {
 public:
  int value = 0;
  static std::unique_ptr<BenchPing> Create(int value) {
    auto e = GameEventBase::Create();
    e->value = value;
    return e;
  }
};

void BM_EventSendTo10Listeners(benchmark::State& state) {
  engine::Engine::Get().Reset();
  SingletonRegistry::ResetAllForTesting();
  EventManager& bus = *EventManager::Instance();
  long long sum = 0;
  for (int i = 0; i < 10; ++i) bus.Listen<BenchPing>([&sum](const BenchPing& e) { sum += e.value; });
  bus.Send(BenchPing::Create(0));  // warm the pool
  long long before = gAllocations.load();
  int n = 0;
  for (auto _ : state) {
    bus.Send(BenchPing::Create(++n));
  }
  benchmark::DoNotOptimize(sum);
  state.counters["allocs_per_send"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
  // Leave no scene behind: the engine tears a left-over scene down badly at process exit.
  engine::Engine::Get().Reset();
}
BENCHMARK(BM_EventSendTo10Listeners);

}  // namespace
