#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/task.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/web/web_client.h"
#include "support/loopback_http_server.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::FramePhase;
using engine::GameObject;
using engine::Task;

int Frame() { return engine::Time::frameCount(); }

// When each thing started from one origin first ran, in frames after the origin's frame.
struct FirstRuns {
  int origin = -1;
  int taskAtOnce = -1;
  int taskResumed = -1;
  int handler = -1;
  int start = -1;
  int update = -1;
  bool startBeforeUpdate = false;
};

class Late : public Component {
 public:
  explicit Late(FirstRuns* runs) : runs_(runs) {}
  void Start() override { runs_->start = Frame() - runs_->origin; }
  void Update() override {
    if (runs_->update >= 0) return;
    runs_->update = Frame() - runs_->origin;
    runs_->startBeforeUpdate = runs_->start >= 0;
  }

 private:
  FirstRuns* runs_;
};

Task Recorded(FirstRuns* runs) {
  runs->taskAtOnce = Frame() - runs->origin;
  co_await engine::NextFrame();
  runs->taskResumed = Frame() - runs->origin;
}

// Starts a task, a phase handler and a component (on a child) at once, from wherever it is called.
class Starter : public Component {
 public:
  FirstRuns runs;
  bool armed = false;

  void StartAll() {
    runs.origin = Frame();
    StartCoroutine(Recorded(&runs));
    handler_ = Engine::Get().AddPhaseHandler(FramePhase::Tweens, [this] {
      if (runs.handler < 0) runs.handler = Frame() - runs.origin;
    });
    GameObject::Create("late", transform())->AddComponent<Late>(&runs);
  }
  void Update() override {
    if (std::exchange(armed, false)) StartAll();
  }
  void OnDestroy() override { Engine::Get().RemovePhaseHandler(handler_); }

 private:
  int handler_ = 0;
};

class FrameOrderTest : public qmtest::SceneTest {
 protected:
  ~FrameOrderTest() override { engine::WebClient::Get().AbortAll(); }
  qmtest::LoopbackHttpServer server_;
};

TEST_F(FrameOrderTest, WhatStartsInsideAFrameAndWhenItFirstRuns) {
  server_.server().Get("/ping",
                       [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
  server_.Start();
  GameObject* canvas = engine::Canvas::CreateCanvasObject("Canvas", 0);
  GameObject* button = GameObject::CreateWith<engine::RectTransform>("Button", canvas->transform());
  button->transformAs<engine::RectTransform>()->SetSizeDelta({200, 200});
  button->AddComponent<engine::Image>();
  qmtest::UIDriver ui([this] { Step(); });

  struct Row {
    const char* origin;
    std::function<void(Starter*)> fire;  // steps frames until the origin has started everything
    int start, update;                   // the new component's first Start and first Update
  };
  const Row rows[] = {
      // Starts ran before this Update: the component starts next frame.
      {"Update",
       [&](Starter* s) {
         s->armed = true;
         Step();
       },
       1, 1},
      // Input comes before the frame's Starts: the component starts and updates in the same frame.
      {"click",
       [&](Starter* s) {
         auto* b = button->GetComponent<engine::Button>();
         b->onClick().RemoveAllListeners();
         b->onClick().AddListener(s, [s] { s->StartAll(); });
         ui.Tap({0, 0});
       },
       0, 0},
      // Web completions are delivered at the start of the frame, before input.
      {"web reply",
       [&](Starter* s) {
         auto request = std::make_shared<engine::WebRequest>();
         request->url = server_.Url("/ping");
         engine::WebClient::Get().Send(request, engine::Ref<Starter>(s), [s](engine::WebRequest&) { s->StartAll(); });
         ASSERT_TRUE(qmtest::PollUntil([s] { return s->runs.origin >= 0; }, [&] { Step(); }));
       },
       0, 0},
  };
  button->AddComponent<engine::Button>();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.origin);
    auto* starter = GameObject::Create("starter")->AddComponent<Starter>();
    Step();
    row.fire(starter);
    Step(2);
    const FirstRuns& r = starter->runs;
    ASSERT_GE(r.origin, 0);
    EXPECT_EQ(r.taskAtOnce, 0) << "a task runs at once up to its first wait";
    EXPECT_EQ(r.taskResumed, 1);
    EXPECT_EQ(r.handler, 0) << "a handler added before its phase runs in that frame's phase";
    EXPECT_EQ(r.start, row.start);
    EXPECT_EQ(r.update, row.update);
    EXPECT_TRUE(r.startBeforeUpdate);
    engine::DestroyImmediate(starter->gameObject());
  }
}

// Logs its calls as "tag:Call"; `onUpdate` / `onLateUpdate` run inside those calls.
class Probe : public Component {
 public:
  Probe(std::vector<std::string>* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  std::function<void()> onUpdate, onLateUpdate;
  void Awake() override { Add("Awake"); }
  void Start() override { Add("Start"); }
  void Update() override {
    Add("Update");
    if (auto fn = std::exchange(onUpdate, nullptr)) fn();
  }
  void LateUpdate() override {
    Add("LateUpdate");
    if (auto fn = std::exchange(onLateUpdate, nullptr)) fn();
  }
  void OnDestroy() override { Add("OnDestroy"); }
  void Add(const std::string& what) { log_->push_back(tag_ + ":" + what); }

 private:
  std::vector<std::string>* log_;
  std::string tag_;
};

TEST_F(FrameOrderTest, ObjectActivatedMidUpdateGetsStartBeforeItsFirstUpdate) {
  std::vector<std::string> log;
  // The hidden object is made first, so it sits before the activating one in the frame's walk too.
  GameObject* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  hidden->AddComponent<Probe>(&log, "hidden");
  auto* trigger = GameObject::Create("trigger")->AddComponent<Probe>(&log, "trigger");
  Step();
  log.clear();
  trigger->onUpdate = [hidden] { hidden->SetActive(true); };
  Step(2);
  EXPECT_EQ(log,
            (std::vector<std::string>{"trigger:Update", "hidden:Awake", "trigger:LateUpdate", "hidden:Start",
                                      "hidden:Update", "trigger:Update", "hidden:LateUpdate", "trigger:LateUpdate"}));
  engine::Engine::Get().Reset();  // while the log the probes write to is still here
}

// What one component does to others in the middle of the frame's walk holds at once for the rest
// of that walk: a later one switched off is not stepped, a later one switched back on is, an earlier
// one switched on waits for the next walk (LateUpdate, that same frame); twenty plain components in
// between, which step nothing, change none of that and are not stepped at all.
TEST_F(FrameOrderTest, ChangesDuringTheWalkHoldForTheRestOfIt) {
  std::vector<std::string> log;
  auto* early = GameObject::Create("early")->AddComponent<Probe>(&log, "early");
  auto* trigger = GameObject::Create("trigger")->AddComponent<Probe>(&log, "trigger");
  struct Plain : Component {};
  for (int i = 0; i < 20; ++i) GameObject::Create("plain")->AddComponent<Plain>();
  GameObject* offGo = GameObject::Create("off");
  auto* off = offGo->AddComponent<Probe>(&log, "off");
  auto* back = GameObject::Create("back")->AddComponent<Probe>(&log, "back");
  Step(2);
  const int plainAndIdle = Engine::Get().componentCount() - Engine::Get().steppingCount();
  EXPECT_GE(plainAndIdle, 20) << "components that step nothing are left out of the walks";
  back->SetEnabled(false);
  early->SetEnabled(false);
  log.clear();
  trigger->onUpdate = [&] {
    offGo->SetActive(false);
    back->SetEnabled(true);
    early->SetEnabled(true);
  };
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"trigger:Update", "back:Update", "early:LateUpdate", "trigger:LateUpdate",
                                           "back:LateUpdate"}));
  log.clear();
  trigger->onUpdate = [&] { offGo->SetActive(true); };
  Step();
  EXPECT_EQ(log,
            (std::vector<std::string>{"early:Update", "trigger:Update", "off:Update", "back:Update", "early:LateUpdate",
                                      "trigger:LateUpdate", "off:LateUpdate", "back:LateUpdate"}));
  EXPECT_TRUE(off->isActiveAndEnabled());
  engine::Engine::Get().Reset();  // while the log the probes write to is still here
}

Task AtEndOfFrame(Probe* probe, std::function<void()> then) {
  co_await engine::WaitForEndOfFrame();
  probe->Add("endOfFrame");
  if (then) then();
}

TEST_F(FrameOrderTest, DestroysAgainstEndOfFrameTasks) {
  struct Row {
    const char* where;
    bool victimEndOfFrameRuns;
  };
  // The killer's task waits before the victim's, so a destroy asked there precedes the victim's task.
  const Row rows[] = {{"Destroy in Update", true},
                      {"Destroy in LateUpdate", true},
                      {"Destroy in an end-of-frame task", true},
                      {"DestroyImmediate in Update", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    std::vector<std::string> log;
    auto* killer = GameObject::Create("killer")->AddComponent<Probe>(&log, "killer");
    auto* victim = GameObject::Create("victim")->AddComponent<Probe>(&log, "victim");
    engine::Ref<GameObject> victimObject(victim->gameObject());
    Step();
    std::string where = row.where;
    std::function<void()> kill = [victimObject] { engine::Destroy(victimObject.Get()); };
    std::function<void()> killerTask;
    if (where == "Destroy in Update") killer->onUpdate = kill;
    if (where == "Destroy in LateUpdate") killer->onLateUpdate = kill;
    if (where == "Destroy in an end-of-frame task") killerTask = kill;
    if (where == "DestroyImmediate in Update") {
      killer->onUpdate = [victimObject] { engine::DestroyImmediate(victimObject.Get()); };
    }
    // Both tasks wait for this frame's end from its Update on, the killer's first.
    killer->onUpdate = [killer, victim, kill = killer->onUpdate, killerTask] {
      killer->StartCoroutine(AtEndOfFrame(killer, killerTask));
      victim->StartCoroutine(AtEndOfFrame(victim, nullptr));
      if (kill) kill();
    };
    log.clear();
    Step();
    EXPECT_FALSE(victimObject) << "gone by the end of the frame it was destroyed in";
    bool ran = std::find(log.begin(), log.end(), "victim:endOfFrame") != log.end();
    EXPECT_EQ(ran, row.victimEndOfFrameRuns);
    EXPECT_EQ(std::count(log.begin(), log.end(), "victim:OnDestroy"), 1);
    engine::DestroyImmediate(killer->gameObject());
  }
}

// Input used to be hooked into the frame by the first canvas: a scene without one never saw a key.
TEST_F(FrameOrderTest, BackKeyReachesASceneWithoutACanvas) {
  struct Watcher : Component {
    int frames = 0;
    void Update() override { frames += engine::Input::GetKeyDown(engine::KeyCode::Escape) ? 1 : 0; }
  };
  auto* watcher = GameObject::Create("watcher")->AddComponent<Watcher>();
  Step();
  engine::Input::QueueKeyDown(engine::KeyCode::Escape);
  Step(3);
  EXPECT_EQ(watcher->frames, 1);
}

}  // namespace
