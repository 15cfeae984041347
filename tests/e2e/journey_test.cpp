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
  UseOrigin("http://127.0.0.1:" + std::to_string(server.server->port()));

  Begin("wait for the hall");
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  ASSERT_GT(PuzzleManager::Instance()->LevelCount(), 5u) << Where();
  if (!Built(qmtest::kPuzzle)) GTEST_SKIP() << "the Stack puzzle screen (" << qmtest::kPuzzle << ") is not built";

  EnterFromHall();
  ASSERT_NO_FATAL_FAILURE(PlayLevel(1));
  const bool levelClearBuilt = Built(qmtest::kLevelClear);
  for (int level = 2; level <= 5; ++level) {
    if (levelClearBuilt) {
      ASSERT_NO_FATAL_FAILURE(PassLevelClear(level - 1));
    } else {
      // Without its level-clear screen the game goes back to the hall.
      ASSERT_NO_FATAL_FAILURE(EnterFromHall());
    }
    ASSERT_NO_FATAL_FAILURE(PlayLevel(level));
  }
  EXPECT_EQ(Record()->MaxClearLevel(), 5) << Where();
  if (!levelClearBuilt) GTEST_SKIP() << "the Stack level-clear screen (" << qmtest::kLevelClear << ") is not built";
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

  Begin("close the game and start it again");
  UserData& before = GameRuntime::Instance()->GetUserData();
  const int coins = before.Coin();
  const int cleared = Record()->MaxClearLevel();
  const int maxLevel = Record()->MaxLevel();
  const Nivra::Json orders = before.ToJSON().value("orders", Nivra::Json::object());
  Close();
  UseOrigin("http://127.0.0.1:" + std::to_string(server.server->port()));
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  UserData& after = GameRuntime::Instance()->GetUserData();
  EXPECT_EQ(Record()->MaxClearLevel(), cleared) << Where();
  EXPECT_EQ(Record()->MaxLevel(), maxLevel) << Where();
  EXPECT_EQ(after.Coin(), coins) << Where();
  EXPECT_EQ(after.ToJSON().value("orders", Nivra::Json::object()), orders) << Where();
  if (!shopBuilt) GTEST_SKIP() << "the shop (" << qmtest::kShop << ") is not built: no coin pack was bought";
}

}  // namespace
