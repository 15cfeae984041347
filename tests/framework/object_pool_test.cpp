/*
 * Exercises the object pools and the priority queue through their public calls. The plain
 * ObjectPool tests lend and return shared pointers and count the notices that idle objects get on
 * Destroy. The queue tests push shared pairs of priority and letter and read the order back as a
 * string, so that the order of equal priorities can be compared. The scene tests run
 * SimpleObjectPool and GameObjectPool on game objects built from a template, and step a frame
 * where a destruction has to take effect.
 */
#include "framework/object_pool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/game_object.h"
#include "framework/game_object_pool.h"
#include "framework/priority_queue.h"
#include "support/scene_fixture.h"

namespace {

struct Handle : Nivra::IPooledObject {
  int value = 0;
  int willDestroy = 0;
  void WillDestroy(Nivra::ObjectPool*) override { ++willDestroy; }
};

// Idle objects come back in stack order: a then b are returned, so b leaves first. The two fresh
// objects are held at once, so their addresses cannot coincide.
TEST(ObjectPool, LastReturnedComesOutFirstAndNewWhenEmpty) {
  Nivra::ObjectPool pool;
  auto a = std::make_shared<Handle>();
  auto b = std::make_shared<Handle>();
  pool.Return(a);
  pool.Return(b);
  EXPECT_EQ(pool.Get<Handle>(), b);
  EXPECT_EQ(pool.Get<Handle>(), a);
  auto fresh1 = pool.Get<Handle>();
  auto fresh2 = pool.Get<Handle>();
  EXPECT_NE(fresh1, nullptr);
  EXPECT_NE(fresh1, fresh2);
}

// Returns itself and a fresh sibling to the pool that is telling it: the walk over the idle
// objects must not be changed under it.
struct Returner : Nivra::IPooledObject {
  // Stays null in the siblings that WillDestroy makes, so a pool that notified those as well would
  // dereference null there instead of passing quietly.
  int* notices = nullptr;
  void WillDestroy(Nivra::ObjectPool* pool) override {
    ++*notices;
    for (int i = 0; i < 8; ++i) pool->Return(std::make_shared<Returner>());
  }
};

TEST(ObjectPool, DestroyWhileNoticesReturnObjects) {
  int notices = 0;
  Nivra::ObjectPool pool;
  for (int i = 0; i < 3; ++i) {
    auto r = std::make_shared<Returner>();
    r->notices = &notices;
    pool.Return(r);
  }
  auto plain = std::make_shared<Handle>();
  pool.Return(plain);
  pool.Destroy();
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(plain->willDestroy, 1);
  EXPECT_EQ(pool.IdleCount(typeid(Returner)), 0u) << "what came back during the notices is dropped too";
  EXPECT_EQ(pool.IdleCount(typeid(Handle)), 0u);
}

TEST(ObjectPool, CreatorIsUsedAndDestroyTellsIdleObjects) {
  struct Made : Handle {};
  // Creators are registered by type for all pools, not per pool. Made is local to this test, so
  // the entry cannot alter what another test gets.
  Nivra::ObjectPool::RegisterCreator(typeid(Made), [](std::type_index) {
    auto m = std::make_shared<Made>();
    m->value = 42;
    return m;
  });
  Nivra::ObjectPool pool;
  EXPECT_EQ(pool.Get<Made>()->value, 42);
  auto idle = std::make_shared<Made>();
  pool.Return(idle);
  pool.Destroy();
  EXPECT_EQ(idle->willDestroy, 1);
  EXPECT_EQ(pool.IdleCount(typeid(Made)), 0u);
}

using Queue = Nivra::PriorityQueue<std::shared_ptr<std::pair<int, char>>>;

// A negative result puts a first, so the smallest number pops first. The subtraction would
// overflow for ints very far apart; the priorities here are single digits.
Queue MakeQueue() {
  return Queue([](const auto& a, const auto& b) { return a->first - b->first; });
}

std::string PopAll(Queue& q) {
  std::string out;
  while (auto e = q.Pop()) out += e->second;
  return out;
}

void PushTies(Queue& q, const std::string& names) {
  for (char c : names) q.Push(std::make_shared<std::pair<int, char>>(7, c));
}

TEST(PriorityQueue, SmallestFirstWithTheHeapsTieOrder) {
  auto q = MakeQueue();
  for (auto [p, c] : {std::pair{5, 'a'}, {1, 'b'}, {3, 'c'}, {1, 'd'}, {2, 'e'}}) {
    q.Push(std::make_shared<std::pair<int, char>>(p, c));
  }
  std::string order;
  q.ForEach([&](const auto& e) { order += std::to_string(e->first); });
  EXPECT_EQ(order, "11235");
  EXPECT_EQ(q.Size(), 5u);

  auto ties = MakeQueue();
  PushTies(ties, "PQRS");
  // Equal elements do not leave in the order they came. The result is what a binary heap gives
  // when the last leaf replaces the root and ties are not swapped: PQRS pops P and becomes SQR,
  // pops S and becomes RQ, then gives R and Q.
  EXPECT_EQ(PopAll(ties), "PSRQ");
}

TEST(PriorityQueue, ForEachAndToArrayKeepThePopOrderOfEqualElements) {
  for (const std::string names : {"PQRS", "ABCDEFG"}) {
    // Popping consumes a queue, so the expected order comes from a second one filled alike. Seven
    // names fill three heap levels, 1 + 2 + 4.
    auto reference = MakeQueue();
    PushTies(reference, names);
    const std::string popOrder = PopAll(reference);

    auto q = MakeQueue();
    PushTies(q, names);
    std::string seen;
    q.ForEach([&](const auto& e) { seen += e->second; });
    EXPECT_EQ(seen, popOrder);
    std::string listed;
    for (const auto& e : q.ToArray()) listed += e->second;
    EXPECT_EQ(listed, popOrder);
    EXPECT_EQ(PopAll(q), popOrder) << "the queue pops as it did before";
  }
}

TEST(PriorityQueue, AThrowingActionLeavesTheQueueWhole) {
  auto q = MakeQueue();
  PushTies(q, "PQRS");
  int calls = 0;
  // Throws on the second of four visits, so a walk that took elements out of the queue would lose
  // them here unless it also put them back.
  EXPECT_THROW(q.ForEach([&](const auto&) {
    if (++calls == 2) throw std::runtime_error("action failed");
  }),
               std::runtime_error);
  EXPECT_EQ(q.Size(), 4u);
  EXPECT_EQ(PopAll(q), "PSRQ");
}

TEST(PriorityQueue, EmptyPopAbsentPushAndRemove) {
  auto q = MakeQueue();
  EXPECT_EQ(q.Pop(), nullptr);
  // A null element is not stored, so a null from Pop can only mean an empty queue.
  q.Push(nullptr);
  EXPECT_TRUE(q.IsEmpty());
  auto x = std::make_shared<std::pair<int, char>>(2, 'x');
  q.Push(std::make_shared<std::pair<int, char>>(1, 'w'));
  q.Push(x);
  q.Push(std::make_shared<std::pair<int, char>>(3, 'y'));
  EXPECT_TRUE(q.IsExist(x));
  q.Remove(x);
  EXPECT_FALSE(q.IsExist(x));
  EXPECT_EQ(PopAll(q), "wy");
}

class Pooled : public Nivra::PooledObjectBehaviour {};

class PoolSceneTest : public qmtest::SceneTest {};

TEST_F(PoolSceneTest, SimplePoolRejectsForeignAndDoubleReturns) {
  int made = 0;
  engine::Template tmpl{"Prefabs/Test", [&made](engine::Transform* parent) {
                          ++made;
                          return engine::GameObject::Create("Item", parent);
                        }};
  engine::GameObject* holder = engine::GameObject::Create("holder");
  SimpleObjectPool pool(holder->transform(), &tmpl);
  engine::GameObject* a = pool.GetObject();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->activeSelf());
  pool.ReturnObject(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->parent(), holder);
  EXPECT_EQ(pool.GetObject(), a);

  qmtest::LogRecorder log;
  // This return is valid and leaves a idle; the one after it is the double return, which destroys
  // a even though this pool made it.
  pool.ReturnObject(a);
  engine::Ref<engine::GameObject> ref(a);
  pool.ReturnObject(a);  // already idle
  EXPECT_TRUE(log.Contains("Item was returned to a pool it wasn't spawned from! Destroying."));
  Step();
  EXPECT_FALSE(ref);

  // Objects this pool did not make: one of another pool's, one of no pool at all.
  SimpleObjectPool other(holder->transform(), &tmpl);
  engine::GameObject* theirs = other.GetObject();
  engine::GameObject* stray = engine::GameObject::Create("Stray");
  for (engine::GameObject* foreign : {theirs, stray}) {
    // A fresh recorder for each object: theirs is also called Item, so the message logged for a
    // would otherwise match.
    qmtest::LogRecorder foreignLog;
    engine::Ref<engine::GameObject> foreignRef(foreign);
    pool.ReturnObject(foreign);
    EXPECT_TRUE(foreignLog.Contains(foreign->name() + " was returned to a pool it wasn't spawned from! Destroying."));
    Step();
    EXPECT_FALSE(foreignRef);
  }
  // Had a foreign object been taken in, the pool would hand it out instead of making one. (Comparing
  // addresses would not do: the allocator may give a new object a destroyed one's memory.)
  const int before = made;
  // made is 2 before this call, one for a and one for theirs, as stray was built directly. a was
  // destroyed while idle, so the pool has to pass it over and build a third object.
  engine::GameObject* next = pool.GetObject();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(made, before + 1) << "a foreign object never becomes one of this pool's";
  EXPECT_TRUE(next->activeSelf());
}

// A template whose object carries the pooled component.
engine::Template PooledTemplate() {
  return {"Prefabs/Pooled", [](engine::Transform* parent) {
            auto* go = engine::GameObject::Create("Pooled", parent);
            go->AddComponent<Pooled>();
            return go;
          }};
}

TEST_F(PoolSceneTest, GameObjectPoolReusesIdleObjectsAndSkipsDestroyedOnes) {
  const engine::Template tmpl = PooledTemplate();
  engine::GameObject* idleParent = engine::GameObject::Create("idle");
  Nivra::GameObjectPool pool(idleParent->transform(), typeid(Pooled), &tmpl);
  Pooled* first = pool.Get<Pooled>();
  ASSERT_NE(first, nullptr);
  pool.Return(typeid(Pooled), first);
  EXPECT_EQ(first->gameObject()->parent(), idleParent);
  EXPECT_EQ(pool.Get<Pooled>(), first);
  pool.Return(typeid(Pooled), first);
  engine::DestroyImmediate(first->gameObject());
  Pooled* second = pool.Get<Pooled>();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->gameObject()->activeInHierarchy());
}

TEST_F(PoolSceneTest, GameObjectPoolIsAnObjectPoolWhoseFactoryEndsWithIt) {
  const engine::Template tmpl = PooledTemplate();
  engine::GameObject* idleParent = engine::GameObject::Create("idle");
  {
    Nivra::GameObjectPool pool(idleParent->transform(), typeid(Pooled), &tmpl);
    Nivra::ObjectPool& base = pool;
    std::shared_ptr<Nivra::IPooledObject> entry = base.Get(typeid(Pooled));
    // The base class deals in shared entries, and Object gets the behaviour out of one. Returning
    // the entry through the base must park the object just as the typed Return does.
    Nivra::PooledObjectBehaviour* made = Nivra::GameObjectPool::Object(entry);
    ASSERT_NE(made, nullptr);
    base.Return(typeid(Pooled), entry);
    EXPECT_EQ(made->gameObject()->parent(), idleParent);
    EXPECT_FALSE(made->gameObject()->activeSelf());
    EXPECT_EQ(base.IdleCount(typeid(Pooled)), 1u);
    EXPECT_EQ(pool.Get<Pooled>(), made);
  }
  // The factory the pool registered for its type now makes nothing, in any pool.
  Nivra::ObjectPool plain;
  EXPECT_EQ(plain.Get(typeid(Pooled)), nullptr);
}

}  // namespace
