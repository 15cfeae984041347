/*
 * Steps a test scene frame by frame and checks when coroutines owned by components run, wait,
 * resume and end. Tasks report through counters, strings or lists that the test reads between
 * steps, so each expectation pins down the frame in which something happened. The same stepping
 * covers the order of phases within a frame, the injected clock, messages from native code and
 * templates loaded asynchronously. A task starts running inside StartCoroutine and is afterwards
 * resumed only as frames are stepped.
 */
#include "engine/task.h"

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/native_messages.h"
#include "engine/resources.h"
#include "support/scene_fixture.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Task;

// Has no behaviour of its own; it is there to own the tasks and delays under test.
class Host : public Component {};

class TaskTest : public qmtest::SceneTest {
 protected:
  Host* MakeHost(const char* name = "host") { return GameObject::Create(name)->AddComponent<Host>(); }
};

// Counts before it waits, so the first count falls within StartCoroutine itself. The shared
// pointer is copied into the coroutine, which keeps the counter alive however long the task lasts.
Task Counter(std::shared_ptr<int> n) {
  for (;;) {
    ++*n;
    co_await engine::NextFrame();
  }
}

TEST_F(TaskTest, RunsAtOnceToFirstWaitThenOncePerFrame) {
  auto n = std::make_shared<int>(0);
  MakeHost()->StartCoroutine(Counter(n));
  EXPECT_EQ(*n, 1);
  Step(3);
  EXPECT_EQ(*n, 4);
}

TEST_F(TaskTest, DelayedCallDoesNotFireAfterOwnerDestroyed) {
  auto fired = std::make_shared<int>(0);
  Host* host = MakeHost();
  host->Delay(0.5, [fired] { ++*fired; });
  // These frames must end before the half second is up, so that the owner dies with the call still
  // pending. The 60 after it carry time well past the moment it was due.
  Step(10);
  engine::Destroy(host->gameObject());
  Step(60);
  EXPECT_EQ(*fired, 0);
}

TEST_F(TaskTest, ZeroDelayIsNextFrameAndDelayCanBeCancelledAlone) {
  auto fired = std::make_shared<std::vector<int>>();
  Host* host = MakeHost();
  // A delay of 0 never runs in place: the list is still empty after both calls. Cancelling the
  // second through its handle leaves the first to run in the next frame.
  host->Delay(0, [fired] { fired->push_back(1); });
  auto cancelled = host->Delay(0, [fired] { fired->push_back(2); });
  EXPECT_TRUE(fired->empty());
  cancelled.Cancel();
  EXPECT_FALSE(cancelled.IsRunning());
  Step();
  EXPECT_EQ(*fired, std::vector<int>{1});
}

TEST_F(TaskTest, TaskStopsWhenObjectDeactivated) {
  auto n = std::make_shared<int>(0);
  Host* host = MakeHost();
  auto handle = host->StartCoroutine(Counter(n));
  Step(2);
  host->gameObject()->SetActive(false);
  EXPECT_FALSE(handle.IsRunning());
  host->gameObject()->SetActive(true);
  Step(5);
  // One count at the start and two from the steps make 3. Deactivating ends the task for good, so
  // activating the object again does not resume it.
  EXPECT_EQ(*n, 3);
  // And a task cannot be started on an inactive object.
  host->gameObject()->SetActive(false);
  qmtest::LogRecorder log;
  EXPECT_FALSE(host->StartCoroutine(Counter(n)).IsRunning());
}

// Waits first on game time, which the time scale slows, then on real time, which it does not. Each
// entry added to the list marks the end of one wait.
Task WaitGame(std::shared_ptr<std::vector<double>> out) {
  co_await engine::WaitForSeconds(0.5);
  out->push_back(engine::Time::time());
  co_await engine::WaitForSecondsRealtime(1.0);
  out->push_back(engine::Time::realtimeSinceStartup());
}

TEST_F(TaskTest, GameAndRealTimeWaitsFollowTheirClocks) {
  auto out = std::make_shared<std::vector<double>>();
  // At half speed a frame of 1/60 s adds 1/120 s of game time, so a wait of 0.5 s needs 60 frames,
  // not 30.
  engine::Time::SetTimeScale(0.5);
  MakeHost()->StartCoroutine(WaitGame(out));
  Step(59, 1.0 / 60);  // 0.49 s of game time at half speed
  EXPECT_TRUE(out->empty());
  Step(1, 1.0 / 60);
  ASSERT_EQ(out->size(), 1u);
  EXPECT_NEAR((*out)[0], 0.5, 1e-6);
  Step(59, 1.0 / 60);  // real time is not scaled: one second is 60 frames
  EXPECT_EQ(out->size(), 1u);
  Step(1, 1.0 / 60);
  ASSERT_EQ(out->size(), 2u);
}

Task Child(std::shared_ptr<std::string> log) {
  *log += "c1";
  co_await engine::NextFrame();
  *log += "c2";
}

Task Parent(std::shared_ptr<std::string> log) {
  *log += "p1";
  // Awaiting a task runs it at once up to its own first wait, which gives "p1c1" before any frame.
  // When the child ends, the parent goes on in that same frame.
  co_await Child(log);
  *log += "p2";
  co_await engine::WaitForEndOfFrame();
  *log += "eof";
}

TEST_F(TaskTest, NestedTaskRunsInsideParentAndEndOfFrameResumesSameFrame) {
  auto log = std::make_shared<std::string>();
  MakeHost()->StartCoroutine(Parent(log));
  EXPECT_EQ(*log, "p1c1");
  Step();
  EXPECT_EQ(*log, "p1c1c2p2eof");
}

// An object with an IsDone method is all that WaitFor is given here. The test and the task share
// it, so setting the flag from outside is what ends the wait.
struct Flag {
  bool done = false;
  bool IsDone() const { return done; }
};

Task WaitCustom(std::shared_ptr<Flag> flag, std::shared_ptr<int> after) {
  co_await engine::WaitFor(flag);
  ++*after;
}

TEST_F(TaskTest, CustomWaitAndWaitForTask) {
  auto flag = std::make_shared<Flag>();
  auto after = std::make_shared<int>(0);
  Host* host = MakeHost();
  auto first = host->StartCoroutine(WaitCustom(flag, after));
  Step(3);
  EXPECT_EQ(*after, 0);
  flag->done = true;
  // Setting the flag resumes nothing by itself; the task goes on when the next frame looks at it.
  Step();
  EXPECT_EQ(*after, 1);
  EXPECT_FALSE(first.IsRunning());
}

// A loader-like component with a readiness of its own.
class Loader : public Component {
 public:
  bool ready = false;
  bool IsReady() const { return ready; }
};

// The wait also ends when the loader is destroyed, so the reference has to be tested before it is
// used. The list is held by plain pointer and must outlive the task.
Task AwaitReady(engine::Ref<Loader> loader, std::vector<std::string>* out) {
  co_await engine::WaitUntil(loader, &Loader::IsReady);
  out->push_back(loader ? "ready" : "ready:gone");
}

Task AwaitGone(engine::Ref<GameObject> object, std::vector<std::string>* out) {
  co_await engine::WaitUntilDestroyed(object);
  out->push_back("gone");
}

TEST_F(TaskTest, WaitsWithoutAClosureOnAMemberPredicateOrAnObjectGoing) {
  std::vector<std::string> out;
  Host* host = MakeHost();
  auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
  GameObject* other = GameObject::Create("other");
  auto* doomed = GameObject::Create("doomed")->AddComponent<Loader>();
  host->StartCoroutine(AwaitReady(loader, &out));
  host->StartCoroutine(AwaitGone(other, &out));
  host->StartCoroutine(AwaitReady(doomed, &out));
  Step(2);
  EXPECT_TRUE(out.empty());
  loader->ready = true;
  engine::Destroy(other);
  engine::Destroy(doomed->gameObject());
  Step();  // the destroys land at the end of this frame
  EXPECT_EQ(out, std::vector<std::string>{"ready"});
  // The destroyed objects were still there when the waits were looked at in the frame before, so
  // both tasks end one frame later, in the order in which they were started.
  Step();
  EXPECT_EQ(out, (std::vector<std::string>{"ready", "gone", "ready:gone"}));
}

// Waits a frame before throwing, so the exception arises while the engine resumes the task and not
// inside StartCoroutine.
Task Throws() {
  co_await engine::NextFrame();
  throw std::runtime_error("boom");
}

TEST_F(TaskTest, ThrowingTaskIsLoggedAndEnds) {
  qmtest::LogRecorder log;
  auto handle = MakeHost()->StartCoroutine(Throws());
  Step(2);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(log.Contains("boom"));
}

// The frame order of the engine contract, seen from components, tasks and phase handlers.
class Order : public Component {
 public:
  // Must be set before the first frame, as both updates use it without a check.
  std::vector<std::string>* out = nullptr;
  void Update() override { out->push_back("Update"); }
  void LateUpdate() override { out->push_back("LateUpdate"); }
};

Task OrderTask(std::vector<std::string>* out) {
  for (;;) {
    // Waiting first keeps the list empty at the start; "task" is added only once the frame resumes
    // it.
    co_await engine::NextFrame();
    out->push_back("task");
    co_await engine::WaitForEndOfFrame();
    out->push_back("endOfFrame");
  }
}

TEST_F(TaskTest, FrameOrder) {
  std::vector<std::string> out;
  auto& e = engine::Engine::Get();
  using engine::FramePhase;
  // The handlers are added in the reverse of the order they should run in, so the result can only
  // come from the phases and not from the order of registration.
  for (auto [phase, name] : {std::pair{FramePhase::Render, "Render"},
                             {FramePhase::Layout, "Layout"},
                             {FramePhase::Clips, "Clips"},
                             {FramePhase::Tweens, "Tweens"},
                             {FramePhase::Input, "Input"},
                             {FramePhase::FrameStart, "FrameStart"}}) {
    e.AddPhaseHandler(phase, [&out, n = std::string(name)] { out.push_back(n); });
  }
  auto* o = GameObject::Create("o")->AddComponent<Order>();
  o->out = &out;
  o->StartCoroutine(OrderTask(&out));
  Step();
  EXPECT_EQ(out, (std::vector<std::string>{"FrameStart", "Input", "Update", "task", "Tweens", "Clips", "LateUpdate",
                                           "endOfFrame", "Layout", "Render"}));
}

TEST_F(TaskTest, ClockInjection) {
  clock().SetUtcMillis(1'700'000'000'500LL);
  clock().SetUtcOffsetSeconds(8 * 3600);
  EXPECT_EQ(engine::Time::UtcNowSeconds(), 1'700'000'000LL);
  EXPECT_EQ(engine::Time::LocalNowSeconds(), 1'700'000'000LL + 8 * 3600);
  // Thirty frames of 0.1 s add 3 s to the clock. It started half a second past a whole second, and
  // the seconds are cut rather than rounded: ...003.5 reads as ...003.
  Step(30, 0.1);
  EXPECT_EQ(engine::Time::frameCount(), 30);
  EXPECT_NEAR(engine::Time::time(), 3.0, 1e-9);
  EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 3.0, 1e-9);
  EXPECT_EQ(engine::Time::UtcNowSeconds(), 1'700'000'003LL);
}

class Receiver : public Component, public engine::INativeMessageReceiver {
 public:
  std::vector<std::string> got;
  // The views own no text, so what they show is copied into a string that can be kept after the
  // call.
  void OnNativeMessage(std::string_view method, std::string_view arg) override {
    got.push_back(std::string(method) + "(" + std::string(arg) + ")");
  }
};

TEST_F(TaskTest, NativeMessagesArriveNextFrameAtNamedObject) {
  auto* r = GameObject::Create("AdManager")->AddComponent<Receiver>();
  // Post only queues the message; the object is looked up by its name when the next frame delivers
  // it. A name that matches nothing is logged and the message dropped.
  engine::NativeMessages::Post("AdManager", "onAdLoaded", "rv");
  EXPECT_TRUE(r->got.empty());
  Step();
  EXPECT_EQ(r->got, std::vector<std::string>{"onAdLoaded(rv)"});
  qmtest::LogRecorder log;
  engine::NativeMessages::Post("Nobody", "x", "");
  Step();
  EXPECT_TRUE(log.Contains("Nobody"));
}

TEST_F(TaskTest, TemplatesInstantiateAndAsyncLoadCompletesLater) {
  engine::Resources::RegisterTemplate("Dialogs/Test_Dialog", [](engine::Transform* parent) {
    GameObject* root = GameObject::Create("Test_Dialog", parent);
    GameObject::Create("Title", root->transform());
    return root;
  });
  GameObject* made = engine::Resources::Instantiate("Dialogs/Test_Dialog");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->FindChild("Title"), nullptr);
  auto load = engine::Resources::LoadAsync("Dialogs/Test_Dialog");
  EXPECT_FALSE(load->IsDone());
  Step();
  EXPECT_TRUE(load->IsDone());
  EXPECT_NE(load->result, nullptr);
  qmtest::LogRecorder log;
  EXPECT_EQ(engine::Resources::Instantiate("Dialogs/Missing"), nullptr);
  EXPECT_TRUE(log.Contains("Dialogs/Missing"));
  // A path that climbs out of the resources with ".." gives no value.
  EXPECT_FALSE(engine::Resources::LoadText("../etc/passwd").has_value());
  // Templates are registered through static calls and not in the scene, so the test takes its own
  // out again.
  engine::Resources::UnregisterTemplate("Dialogs/Test_Dialog");
}

}  // namespace
