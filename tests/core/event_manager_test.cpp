/*
 * Checks the event bus first through EventManager itself, then through GameEventComponent, the
 * holder that ties listeners to the life of an object or component. An event is made by Create,
 * possibly from a pooled spare, handed over to Send, shown to the listeners newest first and then
 * given back to the pool. A removal made during a dispatch already counts for the walk in
 * progress, while an addition waits for the next send. Providers turn an event class into a sticky
 * property that newcomers hear at once. Bus and pool are singletons, so the expected counts need a
 * fresh bus.
 */
#include "core/event_manager.h"
#include "core/game_event_component.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/core_scene_test.h"
#include "support/log_recorder.h"

namespace {

class Ping : public GameEventBase<Ping> {
 public:
  int value = 0;
  // Hides the base's Create(), which is why the base is named in the call. The base may hand out a
  // pooled object, so the value is set on every call.
  static std::unique_ptr<Ping> Create(int value) {
    auto e = GameEventBase::Create();
    e->value = value;
    return e;
  }
};

// No test listens for this class, so sending it takes the path without a dispatcher.
class Unheard : public GameEventBase<Unheard> {
 public:
  int value = 0;
};

// Its payload can own other objects, which shows whether a pooled spare still holds on to what it
// was last given.
class WithClosure : public GameEventBase<WithClosure> {
 public:
  std::function<void()> onDone;
  static std::unique_ptr<WithClosure> Create(std::function<void()> onDone) {
    auto e = GameEventBase::Create();
    e->onDone = std::move(onDone);
    return e;
  }
};

// Serves as the sticky property: its level usually comes from a provider, though it can be sent
// like any other event.
class Volume : public GameEventBase<Volume> {
 public:
  int level = 0;
  static std::unique_ptr<Volume> Create(int level) {
    auto e = GameEventBase::Create();
    e->level = level;
    return e;
  }
};

using Trace = std::vector<std::string>;
using EventBus = qmtest::CoreSceneTest;
using Handle = std::shared_ptr<EventListener>;

// Three listeners L1, L2, L3 of Ping (registered in that order); each scenario gives L2 and L3 a
// behaviour, sends, and checks the calls (name:value) and the list left behind.
struct Rig {
  EventManager& bus = *EventManager::Instance();
  Trace trace;
  // Slots 1 to 3 match L1 to L3. Slot 0 stays empty until a scenario adds a listener in the middle
  // of a dispatch.
  Handle l[4];
  // Looked up when the listener is called, so a scenario can fill it after registration. An empty
  // slot leaves a listener that only traces.
  std::function<void(const Ping&)> act[4];

  Rig() {
    for (int i = 1; i <= 3; ++i) l[i] = Add(i);
  }
  // The handler captures this, so the Rig must stay in place for as long as events are sent. It
  // traces before it acts, so entries of a nested send follow the entry of the handler that caused
  // it.
  Handle Add(int i) {
    std::string name = "L" + std::to_string(i);
    return bus.Listen<Ping>([this, i, name](const Ping& e) {
      trace.push_back(name + ":" + std::to_string(e.value));
      if (act[i]) act[i](e);
    });
  }
};

struct Scenario {
  const char* name;
  std::function<void(Rig&)> setup;
  // The test sends the values 1 up to this number. Handlers use 100 for the sends they make
  // themselves, which marks nested calls in the trace.
  int sends;
  Trace expected;
  // Taken after the last send has returned, when listeners removed during the walk no longer
  // count.
  int listenersAfter;
};

TEST_F(EventBus, DispatchOrderAndChangesDuringDispatch) {
  const Scenario scenarios[] = {
      {"newest first", [](Rig&) {}, 1, {"L3:1", "L2:1", "L1:1"}, 3},
      {"handler removes itself",
       [](Rig& r) { r.act[2] = [&r](const Ping&) { r.bus.RemoveListener(r.l[2]); }; },
       2,
       {"L3:1", "L2:1", "L1:1", "L3:2", "L1:2"},
       2},
      {"handler removes one not yet reached",
       [](Rig& r) { r.act[3] = [&r](const Ping&) { r.bus.RemoveListener(r.l[1]); }; },
       1,
       {"L3:1", "L2:1"},
       2},
      {"listener added during dispatch starts with the next send, first",
       [](Rig& r) {
         // The check limits this to one addition. Without it the second send would add another L0
         // and leave five listeners instead of four.
         r.act[2] = [&r](const Ping& e) {
           if (e.value == 1) r.l[0] = r.Add(0);
         };
       },
       2,
       {"L3:1", "L2:1", "L1:1", "L0:2", "L3:2", "L2:2", "L1:2"},
       4},
      {"nested send of the same class completes first",
       [](Rig& r) {
         // L2 receives the nested 100 as well, so without the check it would send again without
         // end. L1 gets 100 before 1 because the inner walk finishes while the outer one still
         // waits in L2.
         r.act[2] = [&r](const Ping& e) {
           if (e.value == 1) r.bus.Send(Ping::Create(100));
         };
       },
       1,
       {"L3:1", "L2:1", "L3:100", "L2:100", "L1:100", "L1:1"},
       3},
      {"listener marked inside a nested send is skipped by the outer walk",
       [](Rig& r) {
         r.act[2] = [&r](const Ping& e) {
           if (e.value == 1) r.bus.Send(Ping::Create(100));
         };
         // Only the inner walk brings 100 here. L1 is removed at that point and misses both 100
         // and the outer 1, although the outer walk had started while L1 was still registered.
         r.act[3] = [&r](const Ping& e) {
           if (e.value == 100) r.bus.RemoveListener(r.l[1]);
         };
       },
       1,
       {"L3:1", "L2:1", "L3:100", "L2:100"},
       2},
      {"remove all from inside a handler",
       [](Rig& r) { r.act[3] = [&r](const Ping& e) { r.bus.RemoveAllListenersForEvent(e); }; },
       2,
       {"L3:1"},
       0},
      {"removing an already removed or absent handle is harmless",
       [](Rig& r) {
         // Only the first call removes anything, so the count drops from 3 to 2 and no further.
         r.act[3] = [&r](const Ping&) {
           r.bus.RemoveListener(r.l[1]);
           r.bus.RemoveListener(r.l[1]);
           r.bus.RemoveListener(nullptr);
         };
       },
       1,
       {"L3:1", "L2:1"},
       2},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    // Both resets must come before the Rig, which binds its bus reference on construction. Without
    // them the handlers of the previous row would still be registered and point at a Rig that no
    // longer exists.
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
    Rig rig;
    s.setup(rig);
    for (int i = 1; i <= s.sends; ++i) rig.bus.Send(Ping::Create(i));
    EXPECT_EQ(rig.trace, s.expected);
    EXPECT_EQ(rig.bus.ListenerCount(EventTypeOf<Ping>()), s.listenersAfter);
  }
}

TEST_F(EventBus, FailingHandlerIsLoggedAndTheOthersStillRun) {
  qmtest::LogRecorder log;
  Rig rig;
  // The throw comes after L2 has traced itself, so its entry is expected along with the others.
  rig.act[2] = [](const Ping&) { throw std::runtime_error("boom in L2"); };
  rig.bus.Send(Ping::Create(1));
  EXPECT_EQ(rig.trace, (Trace{"L3:1", "L2:1", "L1:1"}));
  // An assertion that stops the test, because the lines below index into the log.
  ASSERT_GE(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].second, "Exception in listener: Ping");
  EXPECT_EQ(log.Lines()[1].second, "boom in L2");
  EXPECT_EQ(log.Lines()[0].first, engine::LogLevel::Error);
}

TEST_F(EventBus, AbsentArgumentsAreIgnored) {
  EventManager& bus = *EventManager::Instance();
  EXPECT_EQ(bus.Listen<Ping>(nullptr), nullptr);
  EXPECT_EQ(bus.ObserveListen<Volume>(nullptr), nullptr);
  bus.Send(nullptr);
  bus.RemoveListener(nullptr);
  EXPECT_EQ(bus.ListenerCount(EventTypeOf<Ping>()), 0);
}

TEST_F(EventBus, PoolOneSparePerClassIsReused) {
  EventManager& bus = *EventManager::Instance();
  // No dispatcher: the event still goes back to the pool.
  auto first = std::make_unique<Unheard>();
  // Kept only to compare addresses; Send takes ownership, so it must not be dereferenced
  // afterwards.
  Unheard* raw = first.get();
  bus.Send(std::move(first));
  auto again = Unheard::Create();
  EXPECT_EQ(again.get(), raw);
  bus.Send(std::move(again));

  // A handler that keeps the event sees the next Create overwrite it.
  const Ping* kept = nullptr;
  // Keeps the address of the first event only, since this listener stays registered and hears the
  // later sends too.
  bus.Listen<Ping>([&](const Ping& e) {
    if (!kept) kept = &e;
  });
  bus.Send(Ping::Create(1));
  auto second = Ping::Create(2);
  EXPECT_EQ(second.get(), kept);
  // Reading through kept is valid here only because second now owns that same object.
  EXPECT_EQ(kept->value, 2);
  bus.Send(std::move(second));

  // A nested send of the same class makes a second object; one stays pooled, the other is freed.
  bool nested = false;
  bus.Listen<Ping>([&](const Ping&) {
    if (nested) return;
    // Set before sending, because the inner event reaches this handler as well.
    nested = true;
    bus.Send(Ping::Create(3));
  });
  bus.Send(Ping::Create(4));
  EXPECT_TRUE(EventObjectPool::Instance().HasSpare(EventTypeOf<Ping>()));
  // The first Create takes the single spare and the second has to make a new object, so both
  // addresses differ and the pool is left empty.
  auto a = Ping::Create(5);
  auto b = Ping::Create(6);
  EXPECT_NE(a.get(), b.get());
  EXPECT_FALSE(EventObjectPool::Instance().HasSpare(EventTypeOf<Ping>()));
}

TEST_F(EventBus, APooledSpareKeepsNothingOfItsLastUseAlive) {
  EventManager& bus = *EventManager::Instance();
  auto screen = std::make_shared<int>(0);
  bus.Listen<WithClosure>([](const WithClosure& e) { e.onDone(); });
  // The closure holds a second reference to screen. The event object lives on in the pool, so the
  // count returns to 1 only if the closure itself is cleared.
  bus.Send(WithClosure::Create([screen] { ++*screen; }));
  EXPECT_EQ(*screen, 1);
  EXPECT_TRUE(EventObjectPool::Instance().HasSpare(EventTypeOf<WithClosure>()));
  EXPECT_EQ(screen.use_count(), 1) << "the spare still holds the last closure";
}

TEST_F(EventBus, StickyPropertiesAnswerNewcomersAndBroadcastChanges) {
  EventManager& bus = *EventManager::Instance();
  Trace trace;
  auto listenAs = [&](std::string name) {
    return bus.Listen<Volume>(
        [&trace, name](const Volume& v) { trace.push_back(name + ":" + std::to_string(v.level)); });
  };
  listenAs("A");
  listenAs("B");
  EXPECT_TRUE(trace.empty());

  int level = 3;
  // Registering a provider delivers its value to the listeners already present, newest first.
  bus.ObserveListen<Volume>([&] { return Volume::Create(level); });
  EXPECT_EQ(trace, (Trace{"B:3", "A:3"}));

  trace.clear();
  // Only the newcomer is called, with the provider's present value; A and B do not hear it again.
  listenAs("C");
  EXPECT_EQ(trace, (Trace{"C:3"}));

  trace.clear();
  // Changing the variable tells nobody. The provider captures it by reference and is asked again
  // by NotifyProperty, which then delivers 7.
  level = 7;
  bus.NotifyProperty<Volume>();
  EXPECT_EQ(trace, (Trace{"C:7", "B:7", "A:7"}));
}

TEST_F(EventBus, FailingProviderLogsAndDeliversNothing) {
  qmtest::LogRecorder log;
  EventManager& bus = *EventManager::Instance();
  int calls = 0;
  bool fail = true;
  bus.Listen<Volume>([&](const Volume&) { ++calls; });
  // The provider is asked during this very call because a listener already exists, so the first
  // failure is logged here.
  bus.ObserveListen<Volume>([&]() -> std::unique_ptr<Volume> {
    if (fail) throw std::runtime_error("provider down");
    return Volume::Create(1);
  });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Contains("Exception in listener: GameListenEvent<"));
  EXPECT_TRUE(log.Contains("provider down"));

  // A newcomer is skipped rather than called with no event; a broadcast delivers nothing.
  bus.Listen<Volume>([&](const Volume&) { ++calls; });
  bus.NotifyProperty<Volume>();
  EXPECT_EQ(calls, 0);

  fail = false;
  bus.NotifyProperty<Volume>();
  // One broadcast to two listeners. The earlier failures removed neither the provider nor the
  // listener that joined while it was failing.
  EXPECT_EQ(calls, 2);
}

TEST_F(EventBus, SeveralProvidersEachAnswerNewestFirst) {
  EventManager& bus = *EventManager::Instance();
  bus.ObserveListen<Volume>([] { return Volume::Create(1); });
  // A second provider does not replace the first, so the newcomer below is called once for each.
  bus.ObserveListen<Volume>([] { return Volume::Create(2); });
  std::vector<int> seen;
  bus.Listen<Volume>([&](const Volume& v) { seen.push_back(v.level); });
  EXPECT_EQ(seen, (std::vector<int>{2, 1}));
}

}  // namespace

namespace {

// Registers through the component's own GetEventComp. The handlers capture this, so they would
// dangle if the bus kept them after the component was destroyed.
class Listening : public MonoBehaviourBase {
 public:
  std::vector<std::string>* trace = nullptr;
  std::string name;
  // Set trace before the first send, because the handlers use it unchecked. The "b" handler is
  // registered second and therefore runs before the plain one.
  void Register() {
    GetEventComp()->Listen<Ping>([this](const Ping& e) { trace->push_back(name + ":" + std::to_string(e.value)); });
    GetEventComp()->Listen<Ping>([this](const Ping& e) { trace->push_back(name + "b:" + std::to_string(e.value)); });
    GetEventComp()->Listen<Volume>([this](const Volume& e) { trace->push_back(name + "v"); });
  }
};

using EventHolder = qmtest::CoreSceneTest;

TEST_F(EventHolder, DestroyedObjectTakesItsListenersWithIt) {
  Trace trace;
  auto* obj = engine::GameObject::Create("Screen");
  auto* comp = obj->AddComponent<Listening>();
  comp->trace = &trace;
  comp->name = "S";
  comp->Register();
  EXPECT_EQ(comp->GetEventComp()->listenerCount(), 3u);
  // Repeated GetEventComp calls share one holder on the object instead of adding one each.
  EXPECT_EQ(obj->GetComponents<GameEventComponent>().size(), 1u);

  EventManager& bus = *EventManager::Instance();
  bus.Send(Ping::Create(1));
  EXPECT_EQ(trace, (Trace{"Sb:1", "S:1"}));
  engine::DestroyImmediate(obj);
  EXPECT_EQ(bus.ListenerCount(EventTypeOf<Ping>()), 0);
  EXPECT_EQ(bus.ListenerCount(EventTypeOf<Volume>()), 0);
  trace.clear();
  bus.Send(Ping::Create(2));
  EXPECT_TRUE(trace.empty());
}

TEST_F(EventHolder, ADestroyedComponentTakesItsOwnListenersAndLeavesItsNeighbours) {
  Trace trace;
  auto* obj = engine::GameObject::Create("Screen");
  auto* goner = obj->AddComponent<Listening>();
  goner->trace = &trace;
  goner->name = "G";
  goner->Register();
  auto* stayer = obj->AddComponent<Listening>();
  stayer->trace = &trace;
  stayer->name = "S";
  stayer->Register();
  // Makes goner the last component to ask for the holder, so a holder that charged registrations
  // to the last asker would lose the next one along with goner.
  goner->GetEventComp();
  // Registered through the object's holder itself: it belongs to the object, not to the last asker.
  GameEventComponent::Create(obj)->Listen<Ping>([&](const Ping&) { trace.push_back("object"); });

  engine::DestroyImmediate(goner);
  EventManager& bus = *EventManager::Instance();
  bus.Send(Ping::Create(1));
  bus.Send(Volume::Create(1));
  EXPECT_EQ(trace, (Trace{"object", "Sb:1", "S:1", "Sv"}));
  // Seven registrations minus goner's three leave four: three for Ping (S, Sb and the object's
  // own) and one for Volume.
  EXPECT_EQ(bus.ListenerCount(EventTypeOf<Ping>()), 3);
  EXPECT_EQ(obj->GetComponent<GameEventComponent>()->listenerCount(), 4u);
}

TEST_F(EventHolder, ASiblingAskingInBetweenIsNotChargedWithTheRegistration) {
  Trace trace;
  auto* obj = engine::GameObject::Create("Screen");
  auto* first = obj->AddComponent<Listening>();
  auto* sibling = obj->AddComponent<Listening>();
  // What is returned here registers on behalf of first, even after another component has asked for
  // the same holder.
  auto events = first->GetEventComp();
  sibling->GetEventComp();
  events->Listen<Ping>([&](const Ping&) { trace.push_back("first"); });

  EventManager& bus = *EventManager::Instance();
  // The sibling goes first to show that the handler survives it; destroying first must then remove
  // the handler.
  engine::DestroyImmediate(sibling);
  bus.Send(Ping::Create(1));
  EXPECT_EQ(trace, (Trace{"first"})) << "the sibling took the handler with it";
  engine::DestroyImmediate(first);
  EXPECT_EQ(bus.ListenerCount(EventTypeOf<Ping>()), 0) << "the handler outlived its component";
}

TEST_F(EventHolder, DestroyedInsideADispatchItsListenersAreSkippedThenPurged) {
  Trace trace;
  auto* victim = engine::GameObject::Create("Victim");
  auto* v = victim->AddComponent<Listening>();
  v->trace = &trace;
  v->name = "V";
  v->Register();
  // Registered last, so it runs first and destroys the victim before its listeners are reached.
  auto* killer = engine::GameObject::Create("Killer");
  // Lets the handler see whether the victim still exists, which a raw pointer could not tell it
  // after the first dispatch.
  engine::Ref<engine::GameObject> victimRef(victim);
  killer->AddComponent<Listening>()->GetEventComp()->Listen<Ping>([&](const Ping&) {
    trace.push_back("K");
    if (auto* o = victimRef.Get()) engine::DestroyImmediate(o);
  });

  EventManager& bus = *EventManager::Instance();
  bus.Send(Ping::Create(1));
  EXPECT_EQ(trace, (Trace{"K"}));
  // The victim's two Ping handlers are gone by the time Send returns, leaving only the killer's.
  EXPECT_EQ(bus.ListenerCount(EventTypeOf<Ping>()), 1);
}

TEST_F(EventHolder, HolderOfAnObjectThatWasNeverActiveStillClearsItsListeners) {
  auto* parent = engine::GameObject::Create("Hidden");
  // Deactivated before the child is made, so the child is never active and the cleanup cannot rely
  // on activation.
  parent->SetActive(false);
  auto* child = engine::GameObject::Create("Child", parent->transform());
  auto* holder = GameEventComponent::Create(child);
  int calls = 0;
  holder->Listen<Ping>([&](const Ping&) { ++calls; });
  EventManager::Instance()->Send(Ping::Create(1));
  // Being inactive does not stop a holder's listeners from hearing events.
  EXPECT_EQ(calls, 1);
  engine::DestroyImmediate(parent);
  EventManager::Instance()->Send(Ping::Create(2));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(EventManager::Instance()->ListenerCount(EventTypeOf<Ping>()), 0);
}

TEST_F(EventHolder, RemoveListenerThroughTheHolderAndPropertiesThroughIt) {
  auto* obj = engine::GameObject::Create("Owner");
  auto* holder = GameEventComponent::Create(obj);
  EXPECT_EQ(GameEventComponent::Create(obj), holder);
  int volume = 2;
  // Nobody listens yet, so nothing is delivered now. The Listen below gets 2 at once, and the
  // first NotifyProperty brings 5.
  holder->DefineProperty<Volume>([&] { return Volume::Create(volume); });
  std::vector<int> seen;
  auto handle = holder->Listen<Volume>([&](const Volume& v) { seen.push_back(v.level); });
  volume = 5;
  holder->NotifyProperty<Volume>();
  holder->RemoveListener(handle);
  holder->RemoveListener(handle);
  holder->NotifyProperty<Volume>();
  EXPECT_EQ(seen, (std::vector<int>{2, 5}));
  // The handler is gone and the second removal changed nothing; the one still counted is the
  // property's provider.
  EXPECT_EQ(holder->listenerCount(), 1u);
}

TEST_F(EventHolder, GlobalSendAfterTheBusIsGoneDropsTheEvent) {
  int calls = 0;
  EventManager::Instance()->Listen<Ping>([&](const Ping&) { ++calls; });
  EventManager::GlobalSend(Ping::Create(1));
  EXPECT_EQ(calls, 1);
  // From here on Instance() gives null rather than making a new bus. Late senders can still use
  // GlobalSend, which is static and drops the event.
  engine::DestroyImmediate(EventManager::Instance()->gameObject());
  EXPECT_EQ(EventManager::Instance(), nullptr);
  EventManager::GlobalSend(Ping::Create(2));
  EXPECT_EQ(calls, 1);
  // A holder made after shutdown has no bus and registers nothing.
  auto* holder = GameEventComponent::Create(engine::GameObject::Create("Late"));
  EXPECT_EQ(holder->Listen<Ping>([&](const Ping&) { ++calls; }), nullptr);
}

}  // namespace
