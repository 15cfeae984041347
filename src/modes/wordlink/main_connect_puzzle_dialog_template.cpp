/*
 * Builds the object tree of the Connect screen in code and registers the builder under the
 * dialog's name. Build lets the shared parts create the root and view, adds the answer, preview
 * and wheel areas, the hint buttons and the rewarded-ad slot, then stores them in the view's
 * fields. Finish and the dialog component come last, when those fields are set.
 */
#include "modes/wordlink/main_connect_puzzle_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/wordlink/main_connect_puzzle_dialog.h"
#include "modes/wordlink/word_link_frame_templates.h"
#include "modes/wordlink/word_link_screen_parts.h"
#include "screens/stack/booster_view.h"
#include "screens/stack/puzzle_frame_templates.h"

namespace {

using engine::GameObject;
using kit::Rect;
namespace Parts = WordLinkScreenParts;

// Handed to BuildShared as a function pointer, so the shared code needs no knowledge of this
// screen's view type.
BaseWordLinkPuzzleView* AddView(GameObject* root) { return root->AddComponent<MainConnectPuzzleView>(); }

// Unwraps the booster to its bare button, because the Connect view keeps Button pointers; without
// a booster the result is null.
engine::Button* HintButton(const std::string& name, engine::Transform* parent, float y, const char* icon) {
  BoosterView* booster = PuzzleFrameTemplates::BoosterButton(name, parent, {Parts::SIDE_X, y}, icon, 130);
  return booster ? booster->boosterButton.Get() : nullptr;
}

}  // namespace

void MainConnectPuzzleDialogTemplate::Register() {
  engine::Resources::RegisterTemplate(std::string("Dialogs/") + MainConnectPuzzleDialog::TEMPLATE_NAME, &Build);
}

GameObject* MainConnectPuzzleDialogTemplate::Build(engine::Transform* parent) {
  const Parts::Paths paths{
      WordLinkFrameTemplates::CONNECT_LETTER_TARGET_PATH, WordLinkFrameTemplates::CONNECT_LETTER_SELECT_PATH,
      WordLinkFrameTemplates::CONNECT_LETTER_FLY_PATH,    WordLinkFrameTemplates::CONNECT_HINT1_PATH,
      WordLinkFrameTemplates::CONNECT_HINT2_PATH,         WordLinkFrameTemplates::CONNECT_HINT3_PATH};
  BaseWordLinkPuzzleView* shared = nullptr;
  GameObject* root = Parts::BuildShared(MainConnectPuzzleDialog::TEMPLATE_NAME, parent, &AddView, paths, &shared);
  // The downcast holds only while AddView creates a MainConnectPuzzleView, so change both
  // together.
  auto* view = static_cast<MainConnectPuzzleView*>(shared);

  GameObject* area = Rect("TargetArea", root->transform(), {0, Parts::BOARD_Y}, Parts::BOARD_SIZE);
  area->transform()->SetSiblingIndex(1);
  GameObject* content = kit::Stretch("Content", area->transform());
  GameObject* linkArea = Rect("LinkArea", root->transform(), {0, Parts::PREVIEW_Y}, {900, 130});
  GameObject* selectArea = Rect("SelectArea", root->transform(), {0, Parts::WHEEL_Y}, {460, 460});
  // Each area is put at index 1 in turn and pushes the earlier ones up, which leaves SelectArea,
  // LinkArea, TargetArea in that order.
  linkArea->transform()->SetSiblingIndex(1);
  selectArea->transform()->SetSiblingIndex(1);

  // The three buttons stand 180 apart in one column, at 170, -10 and -190 from WHEEL_Y.
  engine::Button* hint1 = HintButton("Hint1Button", root->transform(), Parts::WHEEL_Y + 170, "icon_hint1");
  engine::Button* hint2 = HintButton("Hint2Button", root->transform(), Parts::WHEEL_Y - 10, "icon_hint2");
  engine::Button* hint3 = HintButton("Hint3Button", root->transform(), Parts::WHEEL_Y - 190, "icon_hint3");

  // The rewarded-ad slot slides in and out from the right edge.
  GameObject* slot = Rect("RvSlot", root->transform(), {Parts::SIDE_X, 730}, {140, 140});
  auto* slotClips = slot->AddComponent<engine::Animation>();
  // Off, so that neither slide starts until something plays it.
  slotClips->playAutomatically = false;
  auto appear = kit::Clip("anim_RvSlot_appear", 0.3f);
  // The track names its target by child name, so it must match the "Button" made below. The button
  // travels from 200 to 0 while the slot itself stays put.
  appear->LocalPosition("Button", {{0.0f, {200, 0, 0}}, {0.3f, {0, 0, 0}}}, engine::KeyInterpolation::Smooth);
  slotClips->AddClip(appear);
  auto disappear = kit::Clip("anim_RvSlot_disappear", 0.3f);
  disappear->LocalPosition("Button", {{0.0f, {0, 0, 0}}, {0.3f, {200, 0, 0}}}, engine::KeyInterpolation::Smooth);
  slotClips->AddClip(disappear);
  engine::Button* rv = Parts::SideButton("Button", slot->transform(), {0, 0}, "icon_video");
  engine::Text* rvCount =
      kit::Label(Rect("Plus", rv->gameObject()->transform(), {-120, 0}, {120, 44}), "caption", "", "gold");

  view->targetAreaTrans = area->transformAs<engine::RectTransform>();
  view->targetAreaContentTrans = content->transformAs<engine::RectTransform>();
  view->linkAreaTrans = linkArea->transformAs<engine::RectTransform>();
  view->selectAreaTrans = selectArea->transformAs<engine::RectTransform>();
  view->hint1Button = hint1;
  view->hint2Button = hint2;
  view->hint3Button = hint3;
  view->rvSlotGo = slot;
  view->rvButton = rv;
  view->rewardedAdCountText = rvCount;
  Parts::Finish(root, view);
  root->AddComponent<MainConnectPuzzleDialog>();
  return root;
}
