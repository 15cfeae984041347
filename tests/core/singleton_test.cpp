/*
 * Checks how a singleton component is created on first use, destroyed and replaced, and how a
 * runtime singleton hangs logic objects under itself. The small classes only give the templates
 * something to instantiate. Each test runs in a scene fixture, whose Step moves the engine on when
 * a change needs a frame to show.
 */
#include "core/singleton.h"

#include <gtest/gtest.h>

#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_runtime_base.h"
#include "core/logic_base.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"

namespace {

class AdManager : public Singleton<AdManager> {
 public:
  int value = 0;
};

class Toggle : public GameEventBase<Toggle> {};

class CountingLogic : public LogicBase {
 public:
  int heard = 0;
  bool registered = false;

 protected:
  void registerEvents() override {
    registered = true;
    // The logic listens through its own event component while the test sends through EventManager,
    // so a count of 1 also shows that a global send reaches this listener.
    GetEventComp()->Listen<Toggle>([this](const Toggle&) { ++heard; });
  }
};

class TestRuntime : public GameRuntimeBase<TestRuntime> {};

using SingletonTest = qmtest::CoreSceneTest;

TEST_F(SingletonTest, CreatedOnFirstUseAsAnObjectNamedAfterTheClass) {
  AdManager* first = AdManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AdManager::Instance(), first);
  EXPECT_EQ(first->gameObject()->name(), "AdManager");
  EXPECT_EQ(engine::GameObject::Find("AdManager"), first->gameObject());
}

TEST_F(SingletonTest, AfterDestructionAnswersNoneAndCreatesNothing) {
  AdManager* first = AdManager::Instance();
  engine::Destroy(first->gameObject());
  Step();
  EXPECT_EQ(AdManager::Instance(), nullptr);
  EXPECT_EQ(engine::GameObject::Find("AdManager"), nullptr);
}

TEST_F(SingletonTest, ASecondInstanceLogsAndReplacesTheFirst) {
  qmtest::LogRecorder log;
  AdManager* first = AdManager::Instance();
  // Adding the component by hand goes round Instance, which is how a duplicate arises.
  AdManager* second = engine::GameObject::Create("Other")->AddComponent<AdManager>();
  EXPECT_TRUE(log.Contains("Singleton AdManager duplicated"));
  EXPECT_EQ(AdManager::Instance(), second);
  EXPECT_NE(first, second);
}

TEST_F(SingletonTest, AddLogicWakesTheLogicUnderTheRuntimeBeforeReturning) {
  TestRuntime* runtime = TestRuntime::Instance();
  CountingLogic* logic = runtime->AddLogic<CountingLogic>();
  ASSERT_NE(logic, nullptr);
  // No step comes before this check, so registerEvents has to run inside AddLogic itself.
  EXPECT_TRUE(logic->registered);
  EXPECT_EQ(logic->gameObject()->name(), "CountingLogic");
  EXPECT_EQ(logic->gameObject()->parent(), runtime->gameObject());
  EventManager::GlobalSend(Toggle::Create());
  EXPECT_EQ(logic->heard, 1);
}

}  // namespace
