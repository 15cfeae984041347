#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "core/event_manager.h"
#include "core/init_task.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/engine.h"

// Counts every global allocation of the bench program so the bus benchmark can report what a send
// allocates. NOTE: the one replacement of the global operator new in qm_bench; other benchmarks can
// read gAllocations through QmAllocationCount().
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

long long QmAllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

namespace {
void* CountedAlloc(std::size_t size, std::size_t align) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  if (align <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}
void* CountedAllocOrThrow(std::size_t size, std::size_t align) {
  if (void* p = CountedAlloc(size, align)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Every form, so that no allocation bypasses the count and every delete matches its new.
void* operator new(std::size_t n) { return CountedAllocOrThrow(n, 0); }
void* operator new[](std::size_t n) { return CountedAllocOrThrow(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return CountedAllocOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return CountedAllocOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return CountedAlloc(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return CountedAlloc(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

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

class QueueRunner : public engine::Component {};

// The start-up queue's own cost: 24 steps that finish inside their function, stepped frame by frame
// on an otherwise empty scene until the finish notification (25 frames).
void BM_InitTaskQueueOf24Steps(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Warning);  // keep the per-step timing lines out of the figure
  engine::Engine::Get().Reset();
  int frames = 0;
  for (auto _ : state) {
    InitTask::ResetForTesting();
    bool finished = false;
    InitTask::AddFinishListener([&finished] { finished = true; });
    for (int i = 0; i < 24; ++i) {
      InitTask::AddTask([](const std::shared_ptr<InitTask>& t) { t->Done(); }, "step" + std::to_string(i),
                        i == 5 ? 6 : 1);
    }
    auto* runner = engine::GameObject::Create("Runtime")->AddComponent<QueueRunner>();
    runner->StartCoroutine(InitTask::Execute());
    frames = 0;
    while (!finished) {
      engine::Engine::Get().Step(1.0 / 60.0);
      ++frames;
    }
    engine::DestroyImmediate(runner->gameObject());
  }
  state.counters["frames"] = frames;
  InitTask::ResetForTesting();
  engine::Engine::Get().Reset();
  engine::Log::SetFilter(engine::LogLevel::Info);
}
BENCHMARK(BM_InitTaskQueueOf24Steps);

}  // namespace
