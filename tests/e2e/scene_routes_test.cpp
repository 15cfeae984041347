#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.h"
#include "engine/resources.h"
#include "runtime/scene_logic.h"

namespace {

using SceneRoutesTest = qmtest::GameTest;

// Scene routing names its screens by text: a route whose template the app does not register
// opens nothing, and only a player would notice.
TEST_F(SceneRoutesTest, EveryRouteNamesATemplateTheAppRegisters) {
  UseOrigin("http://127.0.0.1:9");
  ASSERT_NE(Boot(), nullptr);
  ASSERT_GT(StepToHall(), 0);
  int checked = 0;
  for (const SceneLogic::Route& route : SceneLogic::Routes()) {
    if (route.templateName.empty()) continue;
    EXPECT_NE(engine::Resources::Load("Dialogs/" + route.templateName), nullptr) << route.event;
    ++checked;
  }
  EXPECT_GT(checked, 30);
  // The level screens are named after their mode.
  for (PuzzleType type :
       {PuzzleType::MainStack, PuzzleType::MainCross, PuzzleType::MainConnect, PuzzleType::MainSpell}) {
    for (const char* suffix : {"_Puzzle_Dialog", "_Map_Dialog", "_Settlement_Dialog", "_How_To_Play_Dialog"}) {
      const std::string name = SceneLogic::ModeTemplate(type, suffix);
      ASSERT_FALSE(name.empty()) << suffix;
      EXPECT_NE(engine::Resources::Load("Dialogs/" + name), nullptr) << name;
    }
  }
}

}  // namespace
