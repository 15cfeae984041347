/*
 * Builds the start-up loading screen in code and registers the builder under its template path.
 * Build makes the objects from back to front, hands the ones that change at run time to a
 * LoadingView, and adds the dialog that works through that view. The closing clip is tied to the
 * objects by name and to the dialog by the "-end" suffix, so a rename on one side has to be made
 * on the other too.
 */
#include "runtime/main_loading_dialog_template.h"

#include <memory>
#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/loading_view.h"
#include "runtime/main_loading_dialog.h"

namespace {

using engine::GameObject;
using kit::Rect;

engine::ClipPtr EndClip() {
  auto clip = std::make_shared<engine::AnimationClip>(MainLoadingDialogTemplate::END_CLIP,
                                                      MainLoadingDialogTemplate::END_CLIP_LENGTH);
  // The progress group is gone at 0.3 s, while the title and subtitle use the clip's full 0.5 s.
  // The track names are the object names given in Build.
  clip->Alpha("Loading", {{0.0f, 1.0f}, {0.3f, 0.0f}});
  clip->Scale("Title", {{0.0f, {1, 1, 1}}, {0.5f, {1.08f, 1.08f, 1}}}, engine::KeyInterpolation::Smooth);
  clip->Alpha("Subtitle", {{0.0f, 1.0f}, {0.5f, 0.0f}});
  return clip;
}

}  // namespace

// Stores the function, not a built screen, so this has to run before the path is first asked for.
void MainLoadingDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* MainLoadingDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(MainLoadingDialog::TEMPLATE_NAME, parent);

  // The background takes every touch: nothing under the loading screen is pressable.
  GameObject* bg = kit::Stretch("Background", root->transform());
  engine::Image* bgImage = kit::Backdrop(bg, "night");
  // Our art: the rays of the reward screens behind the title, and a word of letter blocks as the
  // game lays them, each a little askew.
  kit::Sprite(Rect("Rays", bg->transform(), {0, 260}, {1100, 1100}), "glow_rays",
              kit::Theme::Get().color("grapeLight", 0.3f));
  GameObject* blocks = Rect("Blocks", bg->transform(), {0, -160}, {4 * 190.0f, 190});
  const char* word = "WORD";
  for (int i = 0; i < 4; ++i) {
    // Subtracting 1.5 centres the four blocks: their x positions are -285, -95, 95 and 285. Odd
    // blocks sit 24 higher and lean the other way.
    GameObject* block =
        Rect(std::string("Block") + word[i], blocks->transform(), {(i - 1.5f) * 190.0f, (i % 2) * 24.0f}, {170, 170});
    block->transform()->SetLocalRotationZ(i % 2 ? 6.0f : -5.0f);
    kit::Sprite(block, i == 3 ? "block_selected" : "block_0");
    kit::Label(Rect("Letter", block->transform(), {0, 8}, {150, 150}), "blockLetter", std::string(1, word[i]));
  }

  kit::Label(Rect("Title", root->transform(), {0, 300}, {1000, 220}), "title", "Quillmoor", "cream")->SetFontSize(136);
  kit::Label(Rect("Subtitle", root->transform(), {0, 150}, {1000, 80}), "body", "words hidden in the stacks",
             "skyLight");

  GameObject* loading = Rect("Loading", root->transform(), {0, -520}, {760, 200});
  // One alpha on this group fades the hint, bar and percentage together, which is what the clip's
  // "Loading" track needs.
  loading->AddComponent<engine::CanvasGroup>();
  kit::Label(Rect("Hint", loading->transform(), {0, 70}, {760, 60}), "body", "Loading", "skyLight");
  kit::Fill(Rect("BarBack", loading->transform(), {0, 0}, {720, 44}), "ink");
  // The fill is 20 narrower and 16 lower than its back, which leaves a rim of 10 at the sides and
  // 8 above and below.
  engine::Image* fill = kit::Fill(Rect("BarFill", loading->transform(), {0, 0}, {700, 28}), "sun");
  // With a horizontal fill from the left, the amount set by the dialog is the visible share: 0.25
  // shows 175 of the 700 units.
  fill->SetType(engine::Image::Type::Filled);
  fill->SetFillMethod(engine::Image::FillMethod::Horizontal);
  fill->SetFillOrigin(static_cast<int>(engine::Image::OriginHorizontal::Left));
  fill->SetFillAmount(0.0f);
  engine::Text* percent =
      kit::Label(Rect("Percent", loading->transform(), {0, -70}, {400, 60}), "counter", "0%", "cream");

  // Over the bar when the loading cannot go on: what happened and a retry.
  GameObject* error = Rect("Error", root->transform(), {0, -190}, {960, 340});
  kit::Sprite(error, "panel_dark");
  engine::Text* errorText = kit::Label(Rect("Message", error->transform(), {0, 65}, {860, 160}), "body", "", "cream");
  engine::Button* retry =
      kit::SpriteButton("RetryBtn", error->transform(), {0, -90}, {400, 130}, "button_green", "Retry");
  engine::Text* retryText = retry->gameObject()->GetComponentInChildren<engine::Text>(true);
  error->SetActive(false);

  auto* player = root->AddComponent<engine::Animation>();
  // The clip must wait for the end of loading; the dialog starts it from Update.
  player->playAutomatically = false;
  player->AddClip(EndClip());

  auto* view = root->AddComponent<LoadingView>();
  view->openSound.clear();
  view->closeSound.clear();
  // The dialog reaches its widgets through these fields and skips empty ones, so a forgotten
  // assignment shows up as a part that does not change, not as a crash.
  view->objLoading = loading;
  view->progressBar = fill;
  view->bgImg = bgImage;
  view->progressText = percent;
  view->objError = error;
  view->errorText = errorText;
  view->retryButton = retry;
  view->retryText = retryText;

  root->AddComponent<MainLoadingDialog>();
  return root;
}
