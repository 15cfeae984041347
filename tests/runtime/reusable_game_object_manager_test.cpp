/*
 * Tests the object pool: filling it under a time budget per frame, fetching and recycling by key,
 * registration at run time, and handing copies back when there is no pool. The fixture's templates
 * advance the fake clock by buildCost and count in `built`, so a test sets the price of a copy and
 * then reads how many were made. The lists have to be set, directly or through Configure, before
 * Init reads them; Step then runs the filling to its finish callback. A key joins the kind's name
 * and an index, as in "CoinFly_0", and names one queue of idle copies.
 */
#include "runtime/reusable_game_object_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/resources.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"

namespace {

using Type = ReusableGameObjectType;
using Manager = ReusableGameObjectManager;

class PoolTest : public qmtest::CoreSceneTest {
 protected:
  PoolTest() {
    // Each copy costs `buildCost` seconds of real time on the fake clock.
    for (const char* name : {"Coin", "Energy", "Other"}) {
      std::string path = std::string("Test/") + name;
      // The builder holds `this`, so the destructor has to unregister these paths before the
      // fixture goes.
      engine::Resources::RegisterTemplate(path, [this, name = std::string(name)](engine::Transform* parent) {
        clock().Advance(buildCost);
        ++built[name];
        return engine::GameObject::Create(name, parent);
      });
      paths.push_back(path);
    }
    // Load gives the template and builds no copy, so the counts in `built` still start from zero.
    coin = engine::Resources::Load("Test/Coin");
    energy = engine::Resources::Load("Test/Energy");
    other = engine::Resources::Load("Test/Other");
  }
  ~PoolTest() override {
    for (const auto& p : paths) engine::Resources::UnregisterTemplate(p);
  }

  static Manager::Reusable Entry(Type type, const engine::Template* prefab, int count, std::string sound = "") {
    Manager::Reusable r;
    r.type = type;
    r.prefab = prefab;
    r.initCount = count;
    r.soundName = std::move(sound);
    return r;
  }

  // Bound once, at construction. After a test destroys the pool's object, only the static
  // functions of Manager may be used.
  Manager& pool = *Manager::Instance();
  // At zero a copy costs no time, so a whole filling fits into one frame; tests that need it
  // spread out raise this before Init.
  double buildCost = 0.0;
  std::map<std::string, int> built;
  std::vector<std::string> paths;
  const engine::Template* coin = nullptr;
  const engine::Template* energy = nullptr;
  const engine::Template* other = nullptr;
};

TEST_F(PoolTest, PrefillSpreadsCopiesOverFramesWithinTheBudget) {
  buildCost = 0.006;  // the 1/60 s budget is passed after the third copy
  pool.reusablePool = {Entry(Type::CoinFly, coin, 10)};
  Manager::Item item;
  item.type = ItemType::COIN;
  item.prefab = energy;
  item.initCount = 1;
  pool.itemPool = {item};
  bool finished = false;
  pool.Init([&] { finished = true; });
  // Two copies take 0.012 s, still under 1/60 s (about 0.0167 s); the third makes 0.018 s and ends
  // the turn. Init builds this first share itself, before any Step.
  EXPECT_EQ(built["Coin"], 3);

  // Short frames: three more copies each.
  Step(1, 0.001);
  // The short frame and two copies make 0.013 s, so a third still starts and brings it to 0.019 s:
  // 3 + 3 = 6.
  EXPECT_EQ(built["Coin"], 6);
  Step(1, 0.001);
  EXPECT_EQ(built["Coin"], 9);
  EXPECT_FALSE(finished);
  // The budget restarted when the task yielded, so a full-length frame leaves room for one copy only.
  Step(1, kFrame);
  // One copy is made even though the frame has used up the budget, so filling goes on however slow
  // the frames are.
  EXPECT_EQ(built["Coin"], 10);
  Step(1, kFrame);
  // The item list is filled after the reusable list, and the finish callback comes once both are
  // through.
  EXPECT_EQ(built["Energy"], 1);
  EXPECT_TRUE(finished);

  EXPECT_EQ(pool.IdleCount("CoinFly_0"), 10);
  EXPECT_EQ(pool.IdleCount("COIN_0"), 1);
  EXPECT_EQ(pool.transform()->childCount(), 11);
  for (int i = 0; i < 11; ++i) EXPECT_FALSE(pool.transform()->GetChild(i)->gameObject()->activeSelf());
}

TEST_F(PoolTest, EmptyListsFinishAndSkippedEntriesSayNothing) {
  qmtest::LogRecorder log;
  bool finished = false;
  pool.Init([&] { finished = true; });
  Step();
  EXPECT_TRUE(finished);

  // An entry of kind None or without a template is passed over silently: no copy, no key, no
  // error.
  pool.reusablePool = {Entry(Type::None, coin, 2), Entry(Type::EnergyFly, nullptr, 2)};
  finished = false;
  pool.Init([&] { finished = true; });
  Step();
  EXPECT_TRUE(finished);
  EXPECT_EQ(built["Coin"], 0);
  EXPECT_EQ(pool.Fetch(Type::EnergyFly), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);  // the fetch only
  EXPECT_TRUE(log.Contains("ReusableGameObjectManager can not found type:EnergyFly_0"));
}

TEST_F(PoolTest, CopiesComeBackInTheOrderTheyWereReturned) {
  // A count of zero makes the key known without building anything, so both fetches below have to
  // build their copy.
  pool.reusablePool = {Entry(Type::CoinFly, coin, 0)};
  pool.Init(nullptr);
  Step();
  engine::GameObject* a = pool.Fetch(Type::CoinFly);
  engine::GameObject* b = pool.Fetch("CoinFly_0");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(built["Coin"], 2);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), pool.transform());

  // Moved away from the pool, so that finding the pool as parent again is Recycle's doing.
  engine::GameObject* holder = engine::GameObject::Create("holder");
  a->transform()->SetParent(holder->transform());
  b->transform()->SetParent(holder->transform());
  // Given back as b, then a, and fetched as b, then a: the idle copies form a queue. A stack would
  // hand out a first.
  pool.Recycle(Type::CoinFly, b);
  pool.Recycle("CoinFly_0", a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), pool.transform());
  EXPECT_EQ(pool.Fetch(Type::CoinFly), b);
  EXPECT_EQ(pool.Fetch(Type::CoinFly), a);
  EXPECT_EQ(built["Coin"], 2);
}

TEST_F(PoolTest, RunTimeRegistrationKeepsTheFirstTemplate) {
  pool.reusablePool = {Entry(Type::CoinFly, coin, 0, "coin_fly")};
  pool.Init(nullptr);
  Step();
  // The key CoinFly_0 exists, so the new template is dropped: Fetch below still gives a "Coin" and
  // no "Other" is built.
  pool.RegisterReusable(Type::CoinFly, 0, other);  // configured already
  pool.RegisterReusable(Type::StackAnswerView, 2, energy);
  pool.RegisterReusable(Type::StackAnswerView, 2, other);  // screens register on every opening
  pool.RegisterReusable(Type::None, 0, other);

  EXPECT_EQ(pool.Fetch(Type::CoinFly)->name(), "Coin");
  EXPECT_EQ(pool.Fetch(Type::StackAnswerView, 2)->name(), "Energy");
  // The index is part of the key: StackAnswerView_2 is registered, StackAnswerView_0 is not.
  EXPECT_EQ(pool.Fetch(Type::StackAnswerView, 0), nullptr);
  EXPECT_EQ(built["Other"], 0);
  EXPECT_EQ(pool.GetSoundName("CoinFly_0"), "coin_fly");
  // A key without a sound and an unknown key both answer with an empty name.
  EXPECT_EQ(pool.GetSoundName("StackAnswerView_2"), "");
  EXPECT_EQ(pool.GetSoundName("Missing_0"), "");

  pool.UnRegisterReusable(Type::StackAnswerView, 2, nullptr);
  EXPECT_EQ(pool.Fetch(Type::StackAnswerView, 2), nullptr);
}

TEST_F(PoolTest, ReturnsGoToTheKeyTheyAreGivenAndUnknownKeysDestroy) {
  pool.RegisterReusable(Type::CoinFly, 0, coin);
  pool.RegisterReusable(Type::EnergyFly, 0, energy);
  engine::GameObject* c = pool.Fetch(Type::CoinFly);
  // The key decides the queue, not the template the copy came from, so a coin can come out as an
  // energy.
  pool.Recycle(Type::EnergyFly, c);
  EXPECT_EQ(pool.Fetch(Type::EnergyFly), c);

  // A Ref reads null once its object is destroyed, which a raw pointer could not show.
  engine::Ref<engine::GameObject> stray = engine::GameObject::Create("stray");
  pool.Recycle("Nobody_0", stray.Get());
  Step();
  EXPECT_EQ(stray.Get(), nullptr);
  pool.Recycle(Type::CoinFly, nullptr);  // ignored
}

// Views hand themselves back from their screen's teardown; once the game quits the pool is gone and
// must not be made again for them.
TEST_F(PoolTest, HandingBackWithoutAPoolDestroysTheCopyAndMakesNoPool) {
  pool.RegisterReusable(Type::CoinFly, 0, coin);
  engine::GameObject* c = pool.Fetch(Type::CoinFly);
  Manager::RecycleIfPooled(Type::CoinFly, c);
  EXPECT_EQ(pool.Fetch(Type::CoinFly), c) << "with a pool it is the pool's again";

  engine::Ref<engine::GameObject> copy(c);
  // Taken out from under the pool first; as its child it would be destroyed along with it and
  // prove nothing about RecycleIfPooled.
  c->transform()->SetParent(nullptr, false);
  engine::DestroyImmediate(pool.gameObject());
  Manager::RecycleIfPooled(Type::CoinFly, copy.Get());
  Step();
  EXPECT_EQ(copy.Get(), nullptr);
  // InstanceIfExists only looks, whereas Instance would make the pool and spoil the check.
  EXPECT_EQ(Manager::InstanceIfExists(), nullptr);

  // The pool went with the last run (the engine reset): in this one none is made until the loading
  // makes it, and a view handed back before then makes none either.
  engine::Engine::Get().Reset();
  engine::Ref<engine::GameObject> early = engine::GameObject::Create("early");
  Manager::RecycleIfPooled(Type::CoinFly, early.Get());
  Step();
  EXPECT_EQ(early.Get(), nullptr);
  EXPECT_EQ(Manager::InstanceIfExists(), nullptr) << "a view handed back made a pool";
}

TEST_F(PoolTest, DuplicateConfigurationEntryKeepsTheFirstEntryButTakesTheNewTemplate) {
  qmtest::LogRecorder log;
  pool.reusablePool = {Entry(Type::Hint1Fly, coin, 1, "first"), Entry(Type::Hint1Fly, energy, 1, "second")};
  pool.Init(nullptr);
  Step();
  EXPECT_TRUE(log.Contains("Reusable:Hint1Fly is dup"));
  EXPECT_EQ(pool.GetSoundName("Hint1Fly_0"), "first");
  // The first entry's copy waits unused; the key's queue holds the second entry's copy.
  EXPECT_EQ(pool.IdleCount("Hint1Fly_0"), 1);
  EXPECT_EQ(pool.Fetch(Type::Hint1Fly)->name(), "Energy");
  // The queue is empty by now, so this copy is newly built and shows that the key holds the second
  // template.
  EXPECT_EQ(pool.Fetch(Type::Hint1Fly)->name(), "Energy");
}

// A retried loading runs the pool's step again: the second Init leaves what one leaves.
TEST_F(PoolTest, InitAgainStartsOverWithoutLeavingCopiesBehind) {
  pool.reusablePool = {Entry(Type::CoinFly, coin, 3)};
  pool.Init(nullptr);
  Step();
  engine::GameObject* inUse = pool.Fetch(Type::CoinFly);
  inUse->transform()->SetParent(engine::GameObject::Create("holder")->transform());
  int finished = 0;
  // Two copies make 0.02 s, over the 1/60 s budget, so three cannot be built in one turn and the
  // second filling is still open when the third Init comes.
  buildCost = 0.01;  // the second filling spreads over frames; a third Init comes in the middle
  pool.Init([&] { finished += 1; });
  pool.Init([&] { finished += 10; });
  Step(5);
  // The different steps tell the callbacks apart: 10 means only the last Init finished, 11 would
  // mean both did.
  EXPECT_EQ(finished, 10);
  EXPECT_EQ(pool.IdleCount("CoinFly_0"), 3);
  // Only the last filling's copies are left; those of the first and of the interrupted one are
  // gone.
  EXPECT_EQ(pool.transform()->childCount(), 3);
}

TEST_F(PoolTest, ConfigureKeepsOneEntryPerKindWithTheLatestTemplate) {
  pool.Configure(Type::CoinFly, coin, 4);
  pool.Configure(Type::EnergyFly, energy, 1);
  pool.Configure(Type::CoinFly, other, 2);  // registered again
  pool.Configure(Type::None, coin, 1);
  pool.Configure(Type::Hint1Fly, nullptr, 1);
  // Five calls leave two entries: the repeated CoinFly changed its entry in place, and None and
  // the null template were ignored.
  ASSERT_EQ(pool.reusablePool.size(), 2u);
  EXPECT_EQ(pool.reusablePool[0].prefab, other);
  EXPECT_EQ(pool.reusablePool[0].initCount, 2);
  pool.Init(nullptr);
  Step();
  EXPECT_EQ(pool.IdleCount("CoinFly_0"), 2);
  EXPECT_EQ(pool.IdleCount("EnergyFly_0"), 1);
  EXPECT_EQ(built["Coin"], 0);
}

TEST(ReusableGameObjectType, NamesMakeTheKeys) {
  EXPECT_EQ(ReusableGameObjectManager::Key(Type::CoinFly, 0), "CoinFly_0");
  EXPECT_EQ(ReusableGameObjectManager::Key(Type::EffectIncredible, 12), "EffectIncredible_12");
  EXPECT_STREQ(ToString(Type::LinkedAreaLetterView), "LinkedAreaLetterView");
  // A value without a name gives an empty string, not a null pointer.
  EXPECT_STREQ(ToString(static_cast<Type>(42)), "");
  EXPECT_STREQ(ToString(ItemType::NONE), "NONE");
  EXPECT_STREQ(ToString(ItemType::COUNT), "COUNT");
}

}  // namespace
