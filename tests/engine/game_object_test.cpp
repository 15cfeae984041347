/*
 * Exercises game objects and components through whole frames: waking, updating, switching on and
 * off, lookup, parenting, destruction, pause and engine reset. The life-cycle tests put a Probe on
 * an object; it appends its calls to the running fixture's list through a global pointer, Step
 * runs frames, and the test compares the list with the expected order. Adding a component to an
 * active object already logs Awake and OnEnable, so tests interested in later calls clear the list
 * first.
 */
#include "engine/game_object.h"

#include <string>
#include <vector>

#include "support/scene_fixture.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Ref;

std::vector<std::string>* g_events = nullptr;

// Records its life-cycle calls as "name:Call".
class Probe : public Component {
 public:
  explicit Probe(std::string tag = "p") : tag_(std::move(tag)) {}
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override {
    Log("Update");
    if (onUpdate) onUpdate(this);
  }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  void OnApplicationPause(bool p) override { Log(p ? "Pause" : "Resume"); }
  // Runs inside Update, after the call is logged, so a test can change the scene in the middle of
  // a frame. The probe is passed in, which lets the lambdas do without captures.
  std::function<void(Probe*)> onUpdate;

 private:
  void Log(const char* what) {
    if (g_events) g_events->push_back(tag_ + ":" + what);
  }
  std::string tag_;
};

class GameObjectTest : public qmtest::SceneTest {
 protected:
  GameObjectTest() { g_events = &events; }
  // This body runs before the vector and the base class are destroyed, so a component torn down
  // from here on finds null and not a dead list.
  ~GameObjectTest() override { g_events = nullptr; }
  std::vector<std::string> events;
};

TEST_F(GameObjectTest, WakeOnAddToActiveObjectAndStartBeforeFirstUpdate) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Probe>();
  EXPECT_EQ(events, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start", "p:Update", "p:LateUpdate"}));
}

TEST_F(GameObjectTest, WakeIsDeferredOnInactiveObject) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  // Switched off before the component is added: the child's own flag stays on, but its parent
  // makes it inactive, so neither the adding nor the frame may produce a call.
  parent->SetActive(false);
  child->AddComponent<Probe>();
  Step();
  EXPECT_TRUE(events.empty());
  parent->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
  EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(GameObjectTest, ComponentAddedDuringAnotherUpdateStartsNextFrame) {
  GameObject* go = GameObject::Create("a");
  auto* first = go->AddComponent<Probe>("first");
  Step();
  first->onUpdate = [](Probe* self) {
    self->gameObject()->AddComponent<Probe>("late");
    self->onUpdate = nullptr;
  };
  events.clear();
  Step();
  // The late probe wakes inside first's Update but gets no Start, Update or LateUpdate in this
  // frame.
  EXPECT_EQ(events, (std::vector<std::string>{"first:Update", "late:Awake", "late:OnEnable", "first:LateUpdate"}));
  events.clear();
  Step();
  // The waiting Start comes before the frame's updates, so late:Start precedes first:Update
  // although first is the older component.
  EXPECT_EQ(events, (std::vector<std::string>{"late:Start", "first:Update", "late:Update", "first:LateUpdate",
                                              "late:LateUpdate"}));
}

TEST_F(GameObjectTest, ComponentDestroyingItselfInItsOwnUpdate) {
  GameObject* go = GameObject::Create("a");
  auto* p = go->AddComponent<Probe>();
  p->onUpdate = [](Probe* self) { engine::Destroy(self->gameObject()); };
  // The reference turns false once its object is gone, so it can still be asked after the step,
  // when the raw pointer must not be used.
  Ref<GameObject> ref(go);
  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(events.back(), "p:OnDestroy");
  // LateUpdate still ran: the destroy waits for the end of the frame.
  EXPECT_NE(std::find(events.begin(), events.end(), "p:LateUpdate"), events.end());
  EXPECT_TRUE(engine::Engine::Get().roots().empty());
}

TEST_F(GameObjectTest, DestroyIsDeferredAndHarmlessTwice) {
  GameObject* go = GameObject::Create("a");
  GameObject* child = GameObject::Create("child", go->transform());
  child->AddComponent<Probe>("child");
  Ref<GameObject> parentRef(go), childRef(child);
  engine::Destroy(go);
  engine::Destroy(go);
  // Destroy has only marked the object so far; it and its child go when the frame ends.
  EXPECT_TRUE(parentRef);
  EXPECT_TRUE(go->IsDestroyPending());
  Step();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  // Two Destroy calls on the parent still give the child a single OnDestroy.
  EXPECT_EQ(std::count(events.begin(), events.end(), "child:OnDestroy"), 1);
  engine::Destroy(parentRef.Get());  // already gone: no-op
}

TEST_F(GameObjectTest, DestroyImmediateRunsDisableThenDestroyBelow) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Probe>("parent");
  GameObject::Create("b", go->transform())->AddComponent<Probe>("child");
  events.clear();
  engine::DestroyImmediate(go);
  // Two passes over the subtree: OnDisable runs from the top down for both objects, then OnDestroy
  // from the bottom up, so a parent outlives its children.
  EXPECT_EQ(events,
            (std::vector<std::string>{"parent:OnDisable", "child:OnDisable", "child:OnDestroy", "parent:OnDestroy"}));
}

// Counts its own frames from a task that reads the component itself.
class Ticker : public Component {
 public:
  int ticks = 0;
  void Awake() override { StartCoroutine(Tick()); }
  void OnDestroy() override {
    if (g_events) g_events->push_back("ticker:OnDestroy");
  }

 private:
  // The task reaches ticks through the component and its loop has no end of its own, so it must be
  // dropped from the scheduler before the component is freed.
  engine::Task Tick() {
    for (;;) {
      co_await engine::NextFrame();
      ++ticks;
    }
  }
};

// While being destroyed, makes a child object and a component under its own dying object.
class Spawner : public Component {
 public:
  void OnDestroy() override {
    GameObject::Create("spawned", gameObject()->transform())->AddComponent<Ticker>();
    gameObject()->AddComponent<Ticker>();
  }
};

TEST_F(GameObjectTest, ObjectsMadeUnderADyingObjectInOnDestroyAreTornDownToo) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Spawner>();
  // The first round uses up go, so the second builds a fresh object and takes the deferred route,
  // where OnDestroy runs within Step.
  for (bool immediate : {true, false}) {
    SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
    events.clear();
    GameObject* doomed = immediate ? go : GameObject::Create("b");
    if (!immediate) doomed->AddComponent<Spawner>();
    immediate ? engine::DestroyImmediate(doomed) : engine::Destroy(doomed);
    Step(3);  // a task left on a freed component would touch freed memory here
    // Two in each round: one Ticker on the spawned child and one on the dying object itself.
    EXPECT_EQ(std::count(events.begin(), events.end(), "ticker:OnDestroy"), 2);
    // Tick never returns, so a count of zero means that both tasks were removed along with their
    // components.
    EXPECT_EQ(engine::TaskScheduler::Get().Count(), 0u);
  }
  EXPECT_TRUE(engine::Engine::Get().roots().empty());
}

TEST_F(GameObjectTest, DeactivationDisablesSubtreeAndReactivationEnables) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid", root->transform());
  mid->AddComponent<Probe>("mid");
  Step();
  events.clear();
  root->SetActive(false);
  EXPECT_FALSE(mid->activeInHierarchy());
  // activeSelf is the object's own flag and stays true; activeInHierarchy also depends on the
  // ancestors.
  EXPECT_TRUE(mid->activeSelf());
  Step();
  // OnDisable alone, although a frame has passed: a disabled component gets no updates.
  EXPECT_EQ(events, (std::vector<std::string>{"mid:OnDisable"}));
  root->SetActive(true);
  EXPECT_EQ(events.back(), "mid:OnEnable");
}

TEST_F(GameObjectTest, LookupsInParentsAndChildren) {
  GameObject* root = GameObject::Create("root");
  root->AddComponent<Probe>("root");
  GameObject* a = GameObject::Create("a", root->transform());
  GameObject* b = GameObject::Create("b", a->transform());
  auto* hidden = b->AddComponent<Probe>("b");
  b->SetActive(false);
  // The searches start at the object itself. b is inactive, so its own probe counts only when true
  // is passed, while a has none and finds the one on root.
  EXPECT_EQ(b->GetComponentInParent<Probe>(true), hidden);
  EXPECT_NE(a->GetComponentInParent<Probe>(), nullptr);
  EXPECT_EQ(a->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(a->GetComponentInChildren<Probe>(true), hidden);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
  // FindChild follows a path below root and reaches b although it is switched off; Find passes
  // over inactive objects.
  EXPECT_EQ(root->FindChild("a/b"), b);
  EXPECT_EQ(GameObject::Find("b"), nullptr);
  EXPECT_EQ(GameObject::FindIncludingInactive("b"), b);
  EXPECT_EQ(GameObject::Find("a"), a);
  EXPECT_EQ(b->Path(), "root/a/b");
}

// A component of a looked-up kind, and one derived from it.
struct Kinded : Component {
  static constexpr std::uint32_t kKind = engine::ComponentKind::Graphic;
  // KindedChild inherits both the constant and this override, so the two types report the same
  // kind and a lookup has to tell them apart by type.
  std::uint32_t kinds() const override { return kKind; }
};
struct KindedChild : Kinded {};

TEST_F(GameObjectTest, LookupsByKindFollowComponentsAddedAndRemoved) {
  GameObject* root = GameObject::Create("root");
  GameObject* leaf = GameObject::Create("leaf", root->transform());
  // Asked while the object is still empty, so that an answer remembered from here would show up as
  // wrong after the adding below.
  EXPECT_EQ(leaf->GetComponent<Kinded>(), nullptr);
  auto* child = leaf->AddComponent<KindedChild>();
  leaf->AddComponent<Probe>();
  EXPECT_EQ(leaf->GetComponent<Kinded>(), child);
  EXPECT_EQ(leaf->GetComponent<KindedChild>(), child);
  EXPECT_EQ(root->GetComponentInChildren<Kinded>(), child);
  EXPECT_EQ(root->GetComponentsInChildren<Kinded>().size(), 1u);
  auto* second = leaf->AddComponent<Kinded>();
  engine::DestroyImmediate(child);
  EXPECT_EQ(leaf->GetComponent<Kinded>(), second);
  // The remaining component has the right kind but is only a Kinded, so a match of kind alone must
  // not be enough.
  EXPECT_EQ(leaf->GetComponent<KindedChild>(), nullptr);
  engine::DestroyImmediate(second);
  EXPECT_EQ(leaf->GetComponent<Kinded>(), nullptr);
  EXPECT_NE(leaf->GetComponent<Probe>(), nullptr);
}

TEST_F(GameObjectTest, SiblingOrderAndReparenting) {
  GameObject* p = GameObject::Create("p");
  GameObject* x = GameObject::Create("x", p->transform());
  GameObject* y = GameObject::Create("y", p->transform());
  GameObject* z = GameObject::Create("z", p->transform());
  // The order becomes z, x, y, which puts y at index 2.
  z->transform()->SetAsFirstSibling();
  EXPECT_EQ(p->GetChild(0), z);
  EXPECT_EQ(y->transform()->GetSiblingIndex(), 2);
  x->transform()->SetParent(y->transform());
  EXPECT_EQ(p->childCount(), 2);
  EXPECT_EQ(x->parent(), y);
  // A parent under its own child is refused.
  qmtest::LogRecorder log;
  // x is under y and y under p, so accepting this would close a loop. The call leaves p a root and
  // logs the refusal.
  p->transform()->SetParent(x->transform());
  EXPECT_EQ(p->parent(), nullptr);
  EXPECT_TRUE(log.Contains("descendant"));
}

TEST_F(GameObjectTest, TransformWorldConversionsAndReparentKeepingWorld) {
  GameObject* a = GameObject::Create("a");
  a->transform()->SetLocalPosition({100, 50, 0});
  a->transform()->SetLocalRotationZ(90);
  a->transform()->SetLocalScale({2, 2, 1});
  GameObject* b = GameObject::Create("b", a->transform());
  b->transform()->SetLocalPosition({10, 0, 0});
  engine::Vector3 w = b->transform()->position();
  // Worked through: (10, 0) scaled by 2 is (20, 0), turned by 90 degrees is (0, 20), and moved by
  // (100, 50) is (100, 70).
  EXPECT_NEAR(w.x, 100, 1e-3);
  EXPECT_NEAR(w.y, 70, 1e-3);
  engine::Vector3 back = a->transform()->InverseTransformPoint(w);
  EXPECT_NEAR(back.x, 10, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
  EXPECT_NEAR(b->transform()->rotationZ(), 90, 1e-4);

  // With true the world pose is kept, so without a parent the local values take over what a had
  // supplied: scale 2 and a rotation of 90 degrees.
  b->transform()->SetParent(nullptr, true);
  EXPECT_NEAR(b->transform()->position().x, 100, 1e-3);
  EXPECT_NEAR(b->transform()->position().y, 70, 1e-3);
  EXPECT_NEAR(b->transform()->localScale().x, 2, 1e-4);
  EXPECT_NEAR(b->transform()->localRotationZ(), 90, 1e-4);

  GameObject* c = GameObject::Create("c");
  c->transform()->SetLocalPosition({5, 5, 0});
  // With false the local numbers are kept, and the object moves in the world instead.
  c->transform()->SetParent(a->transform(), false);
  EXPECT_EQ(c->transform()->localPosition(), (engine::Vector3{5, 5, 0}));
}

TEST_F(GameObjectTest, PauseReachesAwokenComponentsOfActiveObjects) {
  GameObject::Create("on")->AddComponent<Probe>("on");
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  // Added to an inactive object, this probe never wakes and so must hear of no pause.
  off->AddComponent<Probe>("off");
  events.clear();
  engine::Engine::Get().SetPaused(true);
  // Repeats the current state, so no second Pause may be sent.
  engine::Engine::Get().SetPaused(true);
  engine::Engine::Get().SetPaused(false);
  EXPECT_EQ(events, (std::vector<std::string>{"on:Pause", "on:Resume"}));
}

}  // namespace

namespace {

// Reset handlers stay for the whole process, so this one only touches statics.
int g_resetCalls = 0;
bool g_sceneEmptyAtReset = false;

TEST(EngineReset, RunsResetHandlersAfterTearingTheSceneDown) {
  engine::Engine::Get().AddResetHandler([] {
    ++g_resetCalls;
    g_sceneEmptyAtReset = engine::Engine::Get().roots().empty();
  });
  // Gives Reset a root to remove; with an empty scene the handler's check would hold whatever the
  // order.
  engine::GameObject::Create("left over");
  int before = g_resetCalls;
  engine::Engine::Get().Reset();
  EXPECT_EQ(g_resetCalls, before + 1);
  EXPECT_TRUE(g_sceneEmptyAtReset);
}

}  // namespace
