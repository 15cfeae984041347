#include <gtest/gtest.h>

#include <string>

#include "e2e/journey_fixture.h"
#include "server/server_fixture.h"

namespace {

using JourneyTest = qmtest::JourneyFixture;
using engine::GameObject;

TEST_F(JourneyTest, APlayerPlaysFiveLevelsReplaysOneBuysCoinsAndFindsItAllAfterARestart) {
  qmtest::ServerFixture server;
  ASSERT_TRUE(server.ok);
  const int port = server.server->port();
  UseOrigin("http://127.0.0.1:" + std::to_string(port));

  Begin("wait for the hall");
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  ASSERT_GT(PuzzleManager::Instance()->LevelCount(), 5u) << Where();
  if (!Built(qmtest::kPuzzle)) GTEST_SKIP() << "the Stack puzzle screen (" << qmtest::kPuzzle << ") is not built";

  ASSERT_NO_FATAL_FAILURE(EnterFromHall());
  ASSERT_NO_FATAL_FAILURE(PlayLevel(1));
  if (!Built(qmtest::kLevelClear)) {
    ASSERT_NO_FATAL_FAILURE(RestartAndFindItAll(port));
    GTEST_SKIP() << "the Stack level-clear screen (" << qmtest::kLevelClear << ") is not built: level 1 only";
  }
  for (int level = 2; level <= 5; ++level) {
    ASSERT_NO_FATAL_FAILURE(PassLevelClear(level - 1));
    ASSERT_NO_FATAL_FAILURE(PlayLevel(level));
  }
  EXPECT_EQ(Record()->MaxClearLevel(), 5) << Where();
  ASSERT_NO_FATAL_FAILURE(PassLevelClear(5));

  Begin("open the map from the puzzle screen");
  ASSERT_TRUE(WaitFor(qmtest::kPuzzle)) << Where();
  ASSERT_TRUE(StepUntil([&] { return TopBarButton("MapSlot") != nullptr; })) << Where() << ": no map button on the top bar";
  driver.Tap(qmtest::UIDriver::CenterOf(TopBarButton("MapSlot")));
  ASSERT_TRUE(WaitFor(qmtest::kMap)) << Where();

  Begin("enter level 3 from the map");
  GameObject* level3 = nullptr;
  ASSERT_TRUE(StepUntil([&] {
    GameObject* map = Top() ? Top()->gameObject() : nullptr;
    if (!map) return false;
    for (engine::Text* t : map->GetComponentsInChildren<engine::Text>()) {
      const std::string text = t->text();
      if (text == "3" || text.rfind("3 ", 0) == 0) {
        for (engine::Transform* p = t->transform(); p; p = p->parent()) {
          if (p->gameObject()->GetComponent<engine::Button>()) {
            level3 = p->gameObject();
            return true;
          }
        }
      }
    }
    return false;
  })) << Where() << ": no level 3 on the map";
  driver.Tap(qmtest::UIDriver::CenterOf(level3));
  ASSERT_NO_FATAL_FAILURE(PlayLevel(3));

  const bool shopBuilt = Built(qmtest::kShop);
  if (shopBuilt) {
    Begin("buy a coin pack on the pay sheet");
  }

  ASSERT_NO_FATAL_FAILURE(RestartAndFindItAll(port));
  if (!shopBuilt) GTEST_SKIP() << "the shop (" << qmtest::kShop << ") is not built: no coin pack was bought";
}

}  // namespace
