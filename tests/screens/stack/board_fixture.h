/*
 * Gives tests a pool that can hand out the Stack board's views and a canvas to parent them to. The
 * constructor registers the templates, then binds the pooled types to their loaded templates, then
 * makes the canvas, so a test body can create views at once. Idle reads back how many objects lie
 * unused in the pool, which is how tests see that a view was returned.
 */
#pragma once

#include "engine/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "runtime/reusable_game_object_manager.h"
#include "screens/stack/puzzle_frame_templates.h"
#include "support/core_scene_test.h"

namespace qmtest {

// The board views' templates registered with the object pool as the Stack screen registers them,
// and a root canvas to put the views on.
class BoardTest : public CoreSceneTest {
 protected:
  BoardTest() {
    // Comes before the Load calls, which look the templates up by path.
    PuzzleFrameTemplates::Register();
    auto* pool = ReusableGameObjectManager::Instance();
    using T = ReusableGameObjectType;
    pool->RegisterReusable(T::StackLetterSelectView, 0, Load(PuzzleFrameTemplates::STACK_LETTER_SELECT_PATH));
    pool->RegisterReusable(T::StackLetterTargetView, 0, Load(PuzzleFrameTemplates::STACK_LETTER_TARGET_PATH));
    pool->RegisterReusable(T::StackAnswerView, 0, Load(PuzzleFrameTemplates::STACK_ANSWER_PATH));
    pool->RegisterReusable(T::StackHint1View, 0, Load(PuzzleFrameTemplates::STACK_HINT1_PATH));
    pool->RegisterReusable(T::StackHint2View, 0, Load(PuzzleFrameTemplates::STACK_HINT2_PATH));
    pool->RegisterReusable(T::StackLetterFly, 0, Load(PuzzleFrameTemplates::STACK_LETTER_FLY_PATH));
    PuzzleFrameTemplates::RegisterLinkedAreaPool();
    canvas_ = engine::Canvas::CreateCanvasObject("Board", 0);
  }

  engine::RectTransform* Root() const { return canvas_->transformAs<engine::RectTransform>(); }
  // The views above are registered under sub type 0, hence the default.
  static int Idle(ReusableGameObjectType type, int subType = 0) {
    return ReusableGameObjectManager::Instance()->IdleCount(ReusableGameObjectManager::Key(type, subType));
  }

 private:
  static const engine::Template* Load(const char* path) { return engine::Resources::Load(path); }
  engine::GameObject* canvas_ = nullptr;
};

}  // namespace qmtest
