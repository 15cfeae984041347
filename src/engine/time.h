#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

namespace engine {

// The device clocks. The system one is used by default; tests install a fake.
class IWallClock {
 public:
  virtual ~IWallClock() = default;
  virtual std::int64_t UtcUnixMillis() = 0;
  // Local time minus UTC, in seconds.
  virtual int UtcOffsetSeconds() = 0;
  // A monotonic clock in seconds from an arbitrary origin.
  virtual double MonotonicSeconds() = 0;
};

// A hand-driven clock for tests (and for replaying a fixed session).
class FakeWallClock final : public IWallClock {
 public:
  explicit FakeWallClock(std::int64_t utcMillis = 1767225600000LL /* 2026-01-01 00:00 UTC */, int offset = 0)
      : utcMillis_(utcMillis), offset_(offset) {}
  std::int64_t UtcUnixMillis() override { return utcMillis_; }
  int UtcOffsetSeconds() override { return offset_; }
  double MonotonicSeconds() override { return monotonic_; }

  // Moves both the wall clock and the monotonic clock. Parts of a millisecond are kept, so sixty
  // steps of 1/60 s move the wall clock by exactly one second.
  void Advance(double seconds) {
    monotonic_ += seconds;
    pendingMillis_ += seconds * 1000.0;
    // A hair of tolerance: 1/60 s summed sixty times lands a few ulps short of 1000.
    auto whole = static_cast<std::int64_t>(std::floor(pendingMillis_ + 1e-6));
    utcMillis_ += whole;
    pendingMillis_ -= static_cast<double>(whole);
  }
  void SetUtcMillis(std::int64_t ms) {
    utcMillis_ = ms;
    pendingMillis_ = 0.0;
  }
  void SetUtcOffsetSeconds(int s) { offset_ = s; }

 private:
  std::int64_t utcMillis_;
  int offset_;
  double monotonic_ = 0.0;
  double pendingMillis_ = 0.0;  // the part of a millisecond not yet shown, in [0, 1)
};

// The engine's clocks, as of the current frame (the frame step moves them).
class Time {
 public:
  // Scaled game time since start-up and this frame's scaled delta.
  static double time();
  static double deltaTime();
  static double unscaledTime();
  static double unscaledDeltaTime();
  // Real time since start-up, read from the monotonic clock when asked.
  static double realtimeSinceStartup();
  static int frameCount();
  static double timeScale();
  static void SetTimeScale(double scale);

  // The device's wall clock.
  static std::int64_t UtcNowMillis();
  static std::int64_t UtcNowSeconds();
  static int LocalUtcOffsetSeconds();
  static std::int64_t LocalNowSeconds();

  // nullptr restores the system clock. The clock must outlive its use (tests keep it in the fixture).
  static void SetWallClock(IWallClock* clock);
  static IWallClock& WallClock();

  // Called by the engine's frame step.
  static void BeginFrame(double unscaledDelta);
  static void Reset();
};

}  // namespace engine
