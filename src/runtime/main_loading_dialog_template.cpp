#include "runtime/main_loading_dialog_template.h"

#include <memory>
#include <string>

#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/loading_view.h"
#include "runtime/main_loading_dialog.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

const Color kBackground{0.07f, 0.13f, 0.19f, 1.0f};
const Color kBand{0.11f, 0.20f, 0.27f, 1.0f};
const Color kTitle{0.98f, 0.92f, 0.78f, 1.0f};
const Color kSubtitle{0.70f, 0.80f, 0.84f, 1.0f};
const Color kBarBack{0.03f, 0.07f, 0.10f, 1.0f};
const Color kBarFill{0.96f, 0.72f, 0.30f, 1.0f};

// A rectangle centred on its parent, offset by `position`.
GameObject* Centred(std::string name, engine::Transform* parent, Vector2 position, Vector2 size) {
  GameObject* go = GameObject::CreateWith<RectTransform>(std::move(name), parent);
  auto* rt = go->transformAs<RectTransform>();
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  return go;
}

GameObject* Stretched(std::string name, engine::Transform* parent) {
  GameObject* go = GameObject::CreateWith<RectTransform>(std::move(name), parent);
  auto* rt = go->transformAs<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  return go;
}

engine::Image* AddImage(GameObject* go, Color colour, bool raycast = false) {
  auto* image = go->AddComponent<engine::Image>();
  image->SetColor(colour);
  image->SetRaycastTarget(raycast);
  return image;
}

engine::Text* AddText(GameObject* go, const std::string& text, int size, Color colour,
                      engine::FontStyle style = engine::FontStyle::Normal) {
  auto* label = go->AddComponent<engine::Text>();
  label->SetText(text);
  label->SetFontSize(size);
  label->SetColor(colour);
  label->SetFontStyle(style);
  label->SetAlignment(engine::TextAnchor::MiddleCenter);
  label->SetRaycastTarget(false);
  return label;
}

engine::ClipPtr EndClip() {
  auto clip = std::make_shared<engine::AnimationClip>(MainLoadingDialogTemplate::END_CLIP,
                                                      MainLoadingDialogTemplate::END_CLIP_LENGTH);
  clip->Alpha("Loading", {{0.0f, 1.0f}, {0.3f, 0.0f}});
  clip->Scale("Title", {{0.0f, {1, 1, 1}}, {0.5f, {1.08f, 1.08f, 1}}}, engine::KeyInterpolation::Smooth);
  clip->Alpha("Subtitle", {{0.0f, 1.0f}, {0.5f, 0.0f}});
  return clip;
}

}  // namespace

void MainLoadingDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* MainLoadingDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = Stretched(MainLoadingDialog::TEMPLATE_NAME, parent);

  // The background takes every touch: nothing under the loading screen is pressable.
  GameObject* bg = Stretched("Background", root->transform());
  engine::Image* bgImage = AddImage(bg, kBackground, true);
  AddImage(Centred("Band", bg->transform(), {0, 260}, {1080, 420}), kBand);

  AddText(Centred("Title", root->transform(), {0, 300}, {1000, 220}), "Quillmoor", 136, kTitle,
          engine::FontStyle::Bold);
  AddText(Centred("Subtitle", root->transform(), {0, 150}, {1000, 80}), "words hidden in the stacks", 46,
          kSubtitle);

  GameObject* loading = Centred("Loading", root->transform(), {0, -520}, {760, 200});
  loading->AddComponent<engine::CanvasGroup>();
  AddText(Centred("Hint", loading->transform(), {0, 70}, {760, 60}), "Loading", 40, kSubtitle);
  AddImage(Centred("BarBack", loading->transform(), {0, 0}, {720, 44}), kBarBack);
  engine::Image* fill = AddImage(Centred("BarFill", loading->transform(), {0, 0}, {700, 28}), kBarFill);
  fill->SetType(engine::Image::Type::Filled);
  fill->SetFillMethod(engine::Image::FillMethod::Horizontal);
  fill->SetFillOrigin(static_cast<int>(engine::Image::OriginHorizontal::Left));
  fill->SetFillAmount(0.0f);
  engine::Text* percent = AddText(Centred("Percent", loading->transform(), {0, -70}, {400, 60}), "0%", 44, kTitle);

  auto* player = root->AddComponent<engine::Animation>();
  player->playAutomatically = false;
  player->AddClip(EndClip());

  auto* view = root->AddComponent<LoadingView>();
  view->openSound.clear();
  view->closeSound.clear();
  view->objLoading = loading;
  view->progressBar = fill;
  view->bgImg = bgImage;
  view->progressText = percent;

  root->AddComponent<MainLoadingDialog>();
  return root;
}
