/*
 * Builds the object tree of the Cross screen and registers the builder under the dialog's name.
 * Build takes the root and view from the shared parts, adds the grid, the hint boosters and the
 * rewarded-ad button, and wires them into the view. The dialog component is added after that, so
 * it joins a root whose view is already filled.
 */
#include "modes/wordlink/main_cross_puzzle_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/wordlink/main_cross_puzzle_dialog.h"
#include "modes/wordlink/word_link_frame_templates.h"
#include "modes/wordlink/word_link_screen_parts.h"
#include "screens/stack/booster_view.h"
#include "screens/stack/puzzle_frame_templates.h"

namespace {

using engine::GameObject;
using kit::Rect;
namespace Parts = WordLinkScreenParts;

// Fixes the view type that the downcast in Build relies on; the two must name the same class.
BaseWordLinkPuzzleView* AddView(GameObject* root) { return root->AddComponent<MainCrossPuzzleView>(); }

}  // namespace

void MainCrossPuzzleDialogTemplate::Register() {
  engine::Resources::RegisterTemplate(std::string("Dialogs/") + MainCrossPuzzleDialog::TEMPLATE_NAME, &Build);
}

GameObject* MainCrossPuzzleDialogTemplate::Build(engine::Transform* parent) {
  const Parts::Paths paths{
      WordLinkFrameTemplates::CROSS_LETTER_TARGET_PATH, WordLinkFrameTemplates::CROSS_LETTER_SELECT_PATH,
      WordLinkFrameTemplates::CROSS_LETTER_FLY_PATH,    WordLinkFrameTemplates::CROSS_HINT1_PATH,
      WordLinkFrameTemplates::CROSS_HINT2_PATH,         WordLinkFrameTemplates::CROSS_HINT3_PATH};
  BaseWordLinkPuzzleView* shared = nullptr;
  GameObject* root = Parts::BuildShared(MainCrossPuzzleDialog::TEMPLATE_NAME, parent, &AddView, paths, &shared);
  auto* view = static_cast<MainCrossPuzzleView*>(shared);

  GameObject* grid = Rect("TargetDisplay", root->transform(), {0, Parts::BOARD_Y}, Parts::BOARD_SIZE);
  // Moves the grid from the end of the root's children to the place right after the first.
  grid->transform()->SetSiblingIndex(1);

  // The view keeps the whole BoosterView of each hint, not just its button. They sit 180 apart, at
  // 170, -10 and -190 from WHEEL_Y.
  BoosterView* hint1 = PuzzleFrameTemplates::BoosterButton("Hint1Button", root->transform(),
                                                           {Parts::SIDE_X, Parts::WHEEL_Y + 170}, "icon_hint1", 130);
  BoosterView* hint2 = PuzzleFrameTemplates::BoosterButton("Hint2Button", root->transform(),
                                                           {Parts::SIDE_X, Parts::WHEEL_Y - 10}, "icon_hint2", 130);
  BoosterView* hint3 = PuzzleFrameTemplates::BoosterButton("Hint3Button", root->transform(),
                                                           {Parts::SIDE_X, Parts::WHEEL_Y - 190}, "icon_hint3", 130);
  engine::Button* video = Parts::SideButton("RewardedAdButton", root->transform(), {Parts::SIDE_X, 730}, "icon_video");
  // A child of the button, set 120 to its left, so the count moves along with it.
  GameObject* plus = Rect("Plus", video->gameObject()->transform(), {-120, 0}, {120, 44});
  engine::Text* videoCount = kit::Label(plus, "caption", "", "gold");

  view->targetDisplayRoot = grid->transformAs<engine::RectTransform>();
  view->hint1 = hint1;
  view->hint2 = hint2;
  view->hint3 = hint3;
  view->rewardedAdButton = video;
  view->rewardedAdCountText = videoCount;
  // Finish gets the view once its fields are set; keep new assignments above this call.
  Parts::Finish(root, view);
  root->AddComponent<MainCrossPuzzleDialog>();
  return root;
}
