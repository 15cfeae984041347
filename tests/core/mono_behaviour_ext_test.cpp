/*
 * Exercises the coroutine helpers, the text formatter with the logger, and AsyncLoader, frame by
 * frame. DelayedCalls supplies an owner component on which the helpers and the loader run, so
 * their work ends with it. AsyncLoaderTest reuses that owner and plays the platform: its loading
 * function records requests in pending, and CompleteLoads marks them done before the next frame.
 * The counters and the list of loaded ids then show what the loader did and when.
 */
#include "core/mono_behaviour_ext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/async_loader.h"
#include "core/game_logger.h"
#include "core/string_format.h"
#include "engine/time.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"

namespace {

class Owner : public engine::Component {};

class DelayedCalls : public qmtest::CoreSceneTest {
 protected:
  // Member initialisers run after the base constructor, so the base fixture is already set up when
  // this object is created.
  Owner* owner = engine::GameObject::Create("Screen")->AddComponent<Owner>();
};

TEST_F(DelayedCalls, ZeroDelayRunsOnTheNextFrameNotAtOnce) {
  int calls = 0;
  auto handle = MonoBehaviourExt::Delay(owner, 0, [&] { ++calls; });
  EXPECT_TRUE(handle.IsRunning());
  EXPECT_EQ(calls, 0);
  Step();
  EXPECT_EQ(calls, 1);
  Step(3);
  EXPECT_EQ(calls, 1);
  // Without a callback there is nothing to wait for, so the handle comes back already stopped.
  EXPECT_FALSE(MonoBehaviourExt::Delay(owner, 1, nullptr).IsRunning());
}

TEST_F(DelayedCalls, DelayCountsScaledGameTime) {
  int calls = 0;
  MonoBehaviourExt::Delay(owner, 0.5, [&] { ++calls; });
  // At half speed 0.9 seconds of stepping are 0.45 game seconds, short of the 0.5 asked for; 1.1
  // seconds are 0.55 and pass it.
  engine::Time::SetTimeScale(0.5);
  StepSeconds(0.9);
  EXPECT_EQ(calls, 0);
  StepSeconds(0.2);
  EXPECT_EQ(calls, 1);
}

TEST_F(DelayedCalls, DestroyedOrDeactivatedOwnerEndsItsCallsSilently) {
  int calls = 0;
  MonoBehaviourExt::Delay(owner, 0.1, [&] { ++calls; });
  // WaitUntil makes its first test on a later frame, so even a true condition has not called back
  // when the owner goes.
  MonoBehaviourExt::WaitUntil(
      owner, [] { return true; }, [&] { ++calls; });
  engine::DestroyImmediate(owner->gameObject());
  StepSeconds(1.0);
  EXPECT_EQ(calls, 0);

  auto* other = engine::GameObject::Create("Other")->AddComponent<Owner>();
  // The timeout alone would call back after 0.2 seconds, so a silent full second shows that
  // deactivation ended the wait.
  MonoBehaviourExt::WaitUntilOrTimeout(
      other, [] { return false; }, 0.2, [&] { ++calls; });
  other->gameObject()->SetActive(false);
  StepSeconds(1.0);
  EXPECT_EQ(calls, 0);
}

TEST_F(DelayedCalls, WaitUntilTestsOncePerFrame) {
  int checks = 0;
  bool ready = false;
  int calls = 0;
  MonoBehaviourExt::WaitUntil(
      owner,
      [&] {
        ++checks;
        return ready;
      },
      [&] { ++calls; });
  Step(3);
  EXPECT_EQ(calls, 0);
  // Three frames give three checks, so none was made inside the WaitUntil call itself.
  EXPECT_EQ(checks, 3);
  ready = true;
  Step();
  EXPECT_EQ(calls, 1);
}

TEST_F(DelayedCalls, WaitUntilOrTimeout) {
  int calls = 0;
  // Already true: called on the first check, inside the call.
  MonoBehaviourExt::WaitUntilOrTimeout(
      owner, [] { return true; }, 1.0, [&] { ++calls; });
  EXPECT_EQ(calls, 1);

  // Never true: about one second of frames later.
  int frames = 0;
  bool called = false;
  MonoBehaviourExt::WaitUntilOrTimeout(
      owner, [] { return false; }, 1.0, [&] { called = true; });
  // The cap of 200 frames ends the loop even if the callback never comes.
  while (!called && frames < 200) {
    Step();
    ++frames;
  }
  // One second is 60 frames; two frames of slack absorb the rounding of summed frame times and the
  // frame on which the wait begins.
  EXPECT_NEAR(frames, 60, 2);

  // Holds halfway: called in that frame; no callback is allowed too.
  bool flag = false;
  int at = -1;
  MonoBehaviourExt::WaitUntilOrTimeout(
      owner, [&] { return flag; }, 5.0, [&] { at = engine::Time::frameCount(); });
  auto silent = MonoBehaviourExt::WaitUntilOrTimeout(
      owner, [&] { return flag; }, 5.0, nullptr);
  Step(10);
  flag = true;
  Step();
  EXPECT_EQ(at, engine::Time::frameCount());
  // A wait without a callback still ends when its condition holds.
  EXPECT_FALSE(silent.IsRunning());
}

TEST_F(DelayedCalls, SafeKillCoroutineStopsAndClears) {
  int calls = 0;
  auto handle = MonoBehaviourExt::Delay(owner, 0.1, [&] { ++calls; });
  MonoBehaviourExt::SafeKillCoroutine(owner, handle);
  EXPECT_FALSE(handle.IsRunning());
  // The first call cleared the handle, so this one checks that an empty handle is accepted.
  MonoBehaviourExt::SafeKillCoroutine(owner, handle);
  StepSeconds(1.0);
  EXPECT_EQ(calls, 0);
}

TEST(StringFormat, PlaceholdersAndBraces) {
  EXPECT_EQ(StringFormatArgs("[{0}] {1}", "Tag", 3), "[Tag] 3");
  // Arguments may be used out of order and more than once, and a bool prints as True.
  EXPECT_EQ(StringFormatArgs("{1}{0}{1}", 'a', true), "TrueaTrue");
  // Doubled braces give one literal brace. An index past the last argument, a name that is not a
  // number and a lone brace are kept as written.
  EXPECT_EQ(StringFormatArgs("{{0}} {2} {x} {", 1), "{0} {2} {x} {");
  qmtest::LogRecorder log;
  GameLogger::Log(true, "Ads", "shown {0} of {1}", 2, 5);
  // The first argument switches the line on; with false nothing is logged, which is why two lines
  // are expected and not three.
  GameLogger::Log(false, "Ads", "hidden");
  GameLogger::LogError(true, "Pay", "failed: {0}", "timeout");
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].second, "[Ads] shown 2 of 5");
  EXPECT_EQ(log.Lines()[1],
            (std::pair<engine::LogLevel, std::string>{engine::LogLevel::Error, "[Pay] failed: timeout"}));
}

// ---- AsyncLoader ----

using Loader = AsyncLoader<int, std::shared_ptr<std::string>>;
using Load = engine::AsyncLoad<std::shared_ptr<std::string>>;

class AsyncLoaderTest : public DelayedCalls {
 protected:
  AsyncLoaderTest() {
    loader.SetDefaultRes(std::make_shared<std::string>("default"));
    loader.SetLoadingFunc([this](const int& id) -> Loader::Request {
      // Counted before the early return, so an id that gets no request shows in starts too.
      ++starts;
      if (id < 0) return nullptr;  // nothing to load
      auto load = std::make_shared<Load>();
      pending.push_back({id, load});
      return load;
    });
    loader.SetLoadingCallback([this](const int& id) { loaded.push_back(id); });
    loader.SetLoadingCompleteCallback([this] { ++idleFrames; });
  }
  // Completes the loads the platform is working on (id 0 fails).
  void CompleteLoads() {
    for (auto& [id, load] : pending) {
      load->done = true;
      // For id 0 the load ends as done but without a result, which is what a failed load looks
      // like to the loader.
      if (id != 0) load->result = std::make_shared<std::string>("res" + std::to_string(id));
    }
    pending.clear();
  }
  void StepWithLoads(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Completing before the frame lets the loader find a load done in the frame after the one
      // that asked for it.
      CompleteLoads();
      Step();
    }
  }

  Loader loader;
  int starts = 0;
  int idleFrames = 0;
  std::vector<int> loaded;
  std::vector<std::pair<int, std::shared_ptr<Load>>> pending;
};

TEST_F(AsyncLoaderTest, ServesTheDefaultUntilLoadedAndLoadsEachIdOnce) {
  loader.Start(owner);
  // Asking for an id that is not cached also queues it, so no TryLoad is needed; the repeated
  // request must not queue a second load.
  EXPECT_EQ(*loader.GetResFromCacheOrDefault(7), "default");
  EXPECT_EQ(*loader.GetResFromCacheOrDefault(7), "default");
  StepWithLoads(4);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(loaded, std::vector<int>{7});
  EXPECT_EQ(*loader.GetResFromCacheOrDefault(7), "res7");
}

TEST_F(AsyncLoaderTest, AtMostOneIdPerFrameAndCompleteWhenIdle) {
  loader.Start(owner);
  int idleAtStart = idleFrames;
  loader.TryLoad(1);
  loader.TryLoad(2);
  loader.TryLoad(3);
  // The first frame only starts a load and the next three deliver one id each, so three ids take
  // four frames.
  StepWithLoads(1);
  EXPECT_EQ(loaded.size(), 0u);
  StepWithLoads(1);
  EXPECT_EQ(loaded, std::vector<int>{1});
  StepWithLoads(1);
  EXPECT_EQ(loaded, (std::vector<int>{1, 2}));
  StepWithLoads(1);
  EXPECT_EQ(loaded, (std::vector<int>{1, 2, 3}));
  int idleBefore = idleFrames;
  StepWithLoads(3);
  // The complete callback runs on every idle frame, not just once when the queue drains.
  EXPECT_EQ(idleFrames - idleBefore, 3);
  EXPECT_GE(idleAtStart, 0);
}

TEST_F(AsyncLoaderTest, FailedLoadIsCachedAsMissingUntilStop) {
  loader.Start(owner);
  loader.GetResFromCacheOrDefault(0);
  loader.GetResFromCacheOrDefault(-1);  // the platform gives no request: skipped, not cached
  StepWithLoads(4);
  // The failure is cached as a null result, so null comes back here instead of the default.
  EXPECT_EQ(loader.GetResFromCacheOrDefault(0), nullptr);
  EXPECT_FALSE(loader.IsCached(-1));
  StepWithLoads(3);
  EXPECT_EQ(starts, 2);  // each once

  // Stop empties the cache as well, so the remembered failure of id 0 is gone.
  loader.Stop();
  EXPECT_FALSE(loader.IsCached(0));
  StepWithLoads(3);
  loader.TryLoad(9);
  StepWithLoads(3);
  EXPECT_EQ(starts, 2);  // stopped, and the loading function was dropped
}

TEST_F(AsyncLoaderTest, StopFromItsOwnCallbackEndsTheLoadingThere) {
  // A capture long enough to live on the heap: reading it after the callback is freed is caught.
  std::string note(64, 'x');
  std::vector<std::string> seen;
  // The callback goes on using its captures after Stop, so the loader has to keep it alive until
  // it returns.
  loader.SetLoadingCallback([this, note, &seen](const int& id) {
    loader.Stop();
    seen.push_back(note + std::to_string(id));
  });
  loader.Start(owner);
  loader.TryLoad(1);
  loader.TryLoad(2);
  StepWithLoads(5);
  EXPECT_EQ(seen, std::vector<std::string>{note + "1"});
  // The second id was still waiting in the queue, and Stop drops it before its load is started.
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(loader.IsCached(1));
  // Started again, it loads afresh (with the function it is given).
  loader.SetLoadingFunc([this](const int&) -> Loader::Request {
    ++starts;
    auto load = std::make_shared<Load>();
    pending.push_back({3, load});
    return load;
  });
  loader.Start(owner);
  loader.TryLoad(3);
  StepWithLoads(3);
  EXPECT_EQ(starts, 2);
  // The stopping callback was dropped too: had it run again, its Stop would have emptied the
  // cache.
  EXPECT_TRUE(loader.IsCached(3));
}

TEST_F(AsyncLoaderTest, OwnerDestroyedEndsTheTask) {
  loader.Start(owner);
  // Queued, but no frame has run yet, so the owner goes before anything can be delivered.
  loader.TryLoad(5);
  engine::Destroy(owner->gameObject());
  StepWithLoads(4);
  EXPECT_TRUE(loaded.empty());
}

}  // namespace
