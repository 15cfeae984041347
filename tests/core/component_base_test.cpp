/*
 * Covers playing clips by name or suffix and keeping draw order in step with a container. The
 * animation tests read the return value, which is the clip's length while it plays and 0 when
 * there is nothing to wait for. The order tests change a dialog's order, call RefreshUIOrder on
 * its transform and read the result from the child.
 */
#include "core/component_base.h"

#include "core/game_utils.h"
#include "core/ui_order.h"
#include "core/ui_order_attachable.h"
#include "engine/animation/animation.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "support/core_scene_test.h"

namespace {

using engine::GameObject;

class Plain : public ComponentBase {};

// A container whose order a test can set directly, standing apart from the order of the canvas on
// the same object.
class Dialog : public ComponentBase, public IUIOrderAttachable {
 public:
  int order = 0;
  int SortingOrder() const override { return order; }
};

class ComponentBaseTest : public qmtest::CoreSceneTest {
 protected:
  // The two clips differ in length, so a returned duration also tells which one was played.
  engine::Animation* PlayerWithClips(GameObject* go) {
    auto* player = go->AddComponent<engine::Animation>();
    player->AddClip(std::make_shared<engine::AnimationClip>("anim_open", 0.5f));
    player->AddClip(std::make_shared<engine::AnimationClip>("anim_layer_show", 0.25f));
    return player;
  }
};

TEST_F(ComponentBaseTest, PlayAnimationPlaysKnownClipAndRunsCompletionOtherwise) {
  GameObject* go = GameObject::Create("dialog");
  auto* comp = go->AddComponent<Plain>();
  int completed = 0;
  // Without a player or a matching clip, the completion runs before the call returns, so a caller
  // waiting for it is not left hanging.
  EXPECT_EQ(comp->PlayAnimation("anim_open", [&] { ++completed; }), 0.0f);  // no player yet
  EXPECT_EQ(completed, 1);
  auto* player = PlayerWithClips(go);
  EXPECT_FLOAT_EQ(comp->PlayAnimation("anim_open", [&] { ++completed; }), 0.5f);
  // Still 1: for a clip that does play, the completion is not run at the start.
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(player->IsPlaying("anim_open"));
  EXPECT_EQ(comp->PlayAnimation("anim_missing", [&] { ++completed; }), 0.0f);
  EXPECT_EQ(completed, 2);
  comp->StopAllAnimation();
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(ComponentBaseTest, PlayAnimForwardReverseImmediateAndBySuffix) {
  GameObject* go = GameObject::Create("layer");
  auto* player = PlayerWithClips(go);
  EXPECT_FLOAT_EQ(GameUtils::PlayAnim(go, "anim_open"), 0.5f);
  EXPECT_FLOAT_EQ(player->GetState("anim_open")->time(), 0.0f);
  // Played in reverse, the clip starts at its end, 0.5, and runs at speed -1.
  EXPECT_FLOAT_EQ(GameUtils::PlayAnim(go, "anim_open", true), 0.5f);
  EXPECT_FLOAT_EQ(player->GetState("anim_open")->time(), 0.5f);
  EXPECT_FLOAT_EQ(player->GetState("anim_open")->speed, -1.0f);
  // The last argument jumps straight to the end of the clip, 0.25, so there is no time to wait and
  // the result is 0.
  EXPECT_EQ(GameUtils::PlayAnimWithSuffix(go, "_show", false, true), 0.0f);
  EXPECT_FLOAT_EQ(player->GetState("anim_layer_show")->time(), 0.25f);
  EXPECT_EQ(GameUtils::PlayAnimWithSuffix(go, "_hide"), 0.0f);
  EXPECT_EQ(GameUtils::PlayAnim(static_cast<GameObject*>(nullptr), "anim_open"), 0.0f);
}

TEST_F(ComponentBaseTest, UIOrderFollowsItsContainer) {
  GameObject* dialogGo = engine::Canvas::CreateCanvasObject("Dialog", 100);
  auto* dialog = dialogGo->AddComponent<Dialog>();
  GameObject* child = engine::Canvas::CreateCanvasObject("Effect", 5, dialogGo->transform());
  child->GetComponent<engine::Canvas>()->SetOverrideSorting(true);
  child->AddComponent<UIOrder>();
  dialog->order = 300;
  UIOrder::RefreshUIOrder(dialogGo->transform());
  // The dialog's 300 plus the child's own 5; the dialog canvas's 100 plays no part.
  EXPECT_EQ(child->GetComponent<engine::Canvas>()->sortingOrder(), 305);
  dialog->order = 400;
  UIOrder::RefreshUIOrder(dialogGo->transform());
  // 405 and not 705: the child's first order is kept as the offset, so repeated refreshes don't
  // add up.
  EXPECT_EQ(child->GetComponent<engine::Canvas>()->sortingOrder(), 405);
  // An inactive subtree keeps its old order until refreshed again.
  child->SetActive(false);
  dialog->order = 500;
  UIOrder::RefreshUIOrder(dialogGo->transform());
  EXPECT_EQ(child->GetComponent<engine::Canvas>()->sortingOrder(), 405);
  // An object made as a canvas has a rect transform; a plain one gives null.
  EXPECT_NE(dialog->rectTransfrom(), nullptr);
  EXPECT_EQ(GameObject::Create("plain")->AddComponent<Plain>()->rectTransfrom(), nullptr);
}

TEST_F(ComponentBaseTest, UIOrderKeepsASpriteRendererWithoutACanvasInOrderToo) {
  GameObject* dialogGo = engine::Canvas::CreateCanvasObject("Dialog", 100);
  auto* dialog = dialogGo->AddComponent<Dialog>();
  GameObject* sparkle = GameObject::Create("Sparkle", dialogGo->transform());
  auto* renderer = sparkle->AddComponent<engine::SpriteRenderer>();
  renderer->SetSortingOrder(7);
  sparkle->AddComponent<UIOrder>();
  dialog->order = 300;
  UIOrder::RefreshUIOrder(dialogGo->transform());
  EXPECT_EQ(renderer->sortingOrder(), 307);
  dialog->order = 200;
  // Lowering the order works as well: 200 + 7, with nothing left over from 307.
  UIOrder::RefreshUIOrder(dialogGo->transform());
  EXPECT_EQ(renderer->sortingOrder(), 207);
}

}  // namespace
