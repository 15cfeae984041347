/*
 * Keeps the engine's clocks in one service state that the static Time functions read. Frame times
 * advance only in BeginFrame, so reads between two frame steps agree, while real and UTC time are
 * asked of the current wall clock on each call. An installed clock is borrowed by pointer; without
 * one, the state's own system clock answers.
 */
#include "engine/time.h"

#include <chrono>
#include <ctime>

#include "engine/engine.h"

namespace engine {
namespace {

class SystemClock final : public IWallClock {
 public:
  std::int64_t UtcUnixMillis() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  int UtcOffsetSeconds() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff);
  }
  double MonotonicSeconds() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
};

struct TimeState final : EngineService {
  double time = 0.0;
  double delta = 0.0;
  double unscaled = 0.0;
  double unscaledDelta = 0.0;
  double scale = 1.0;
  int frame = 0;
  double startMonotonic = 0.0;
  bool started = false;
  IWallClock* clock = nullptr;
  SystemClock system;
};

TimeState& State() { return Engine::Get().service<TimeState>(ServiceId::Time); }

}  // namespace

std::unique_ptr<EngineService> MakeTimeService() { return std::make_unique<TimeState>(); }

double Time::time() { return State().time; }
double Time::deltaTime() { return State().delta; }
double Time::unscaledTime() { return State().unscaled; }
double Time::unscaledDeltaTime() { return State().unscaledDelta; }
int Time::frameCount() { return State().frame; }
double Time::timeScale() { return State().scale; }
void Time::SetTimeScale(double scale) { State().scale = scale < 0.0 ? 0.0 : scale; }

double Time::realtimeSinceStartup() {
  auto& s = State();
  // The first call fixes the origin, so it returns a value near zero.
  if (!s.started) {
    s.started = true;
    s.startMonotonic = WallClock().MonotonicSeconds();
  }
  return WallClock().MonotonicSeconds() - s.startMonotonic;
}

std::int64_t Time::UtcNowMillis() { return WallClock().UtcUnixMillis(); }
std::int64_t Time::UtcNowSeconds() {
  std::int64_t ms = UtcNowMillis();
  // Rounds down before 1970 too, where plain division would round toward zero: -1500 ms gives
  // -(2499 / 1000) = -2.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}
int Time::LocalUtcOffsetSeconds() { return WallClock().UtcOffsetSeconds(); }
std::int64_t Time::LocalNowSeconds() { return UtcNowSeconds() + LocalUtcOffsetSeconds(); }

void Time::SetWallClock(IWallClock* clock) {
  auto& s = State();
  s.clock = clock;
  // Real time since start-up counts from the moment a clock is installed.
  s.started = true;
  // Read after the pointer is set, because origins of different monotonic clocks cannot be
  // compared.
  s.startMonotonic = WallClock().MonotonicSeconds();
}

IWallClock& Time::WallClock() {
  auto& s = State();
  return s.clock ? *s.clock : static_cast<IWallClock&>(s.system);
}

void Time::BeginFrame(double unscaledDelta) {
  auto& s = State();
  if (unscaledDelta < 0.0) unscaledDelta = 0.0;
  // Called for its side effect: it fixes the real-time origin if nothing has yet.
  realtimeSinceStartup();
  s.frame += 1;
  s.unscaledDelta = unscaledDelta;
  s.unscaled += unscaledDelta;
  // At scale 0.5 a step of 0.02 s adds 0.01 to time and 0.02 to unscaled.
  s.delta = unscaledDelta * s.scale;
  s.time += s.delta;
}

void Time::Reset() {
  // The installed clock survives the wipe; the time scale returns to 1.
  IWallClock* clock = State().clock;
  State() = TimeState{};
  SetWallClock(clock);
}

}  // namespace engine
