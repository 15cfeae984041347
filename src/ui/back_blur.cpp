#include "ui/back_blur.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/game_dialog_base.h"
#include "core/template_kit.h"
#include "core/ui_manager.h"
#include "engine/find_objects.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/graphics.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_offscreen.h"
#include "engine/render/sdl_painter.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace {

// The copy is taken at half the screen's size: the blur shrinks it further anyway.
constexpr int kCaptureDivisor = 2;

}  // namespace

void BackBlur::AddBehind(engine::GameObject* popupRoot) {
  if (!popupRoot) return;
  engine::GameObject* go = kit::Stretch("BackBlur", popupRoot->transform());
  go->transform()->SetAsFirstSibling();
  auto* image = go->AddComponent<engine::Image>();
  image->SetRaycastTarget(false);
  image->SetEnabled(false);
  go->AddComponent<BackBlur>();
}

void BackBlur::Awake() {
  material = GetComponent<engine::Image>();
  CaptureFrameBelow();
  SetSize(size, false);
}

void BackBlur::LateUpdate() {
  if (size != usedSize) SetSize(size, true);
  if (engine::Image* image = material.Get(); image && !frame_.empty()) {
    image->SetColor(MaskShade());
    image->SetEnabled(!UnderMask());
  }
}

engine::Color BackBlur::MaskShade() {
  UIManager* manager = UIManager::Instance();
  engine::Image* mask = manager ? manager->blackMaskImage() : nullptr;
  const float dark = mask && mask->isActiveAndEnabled() ? std::clamp(mask->drawColor().a, 0.0f, 1.0f) : 0.0f;
  return engine::Color(1.0f - dark, 1.0f - dark, 1.0f - dark, 1.0f);
}

bool BackBlur::UnderMask() const {
  UIManager* manager = UIManager::Instance();
  GameDialogBase* dialog = GetComponentInParent<GameDialogBase>();
  return manager && dialog && manager->IsUnderMask(dialog);
}

void BackBlur::CaptureFrameBelow() {
  if (!engine::Graphics::Backend().drawsPixels()) return;
  // The image spans the pop-up, that is the fitted canvas: the copy is of that part of the screen
  // alone, never of the bars beside it, so it lines up at every window shape.
  const engine::Rect area = engine::CanvasScaler::FittedScreenArea();
  const int width = std::max(1, static_cast<int>(std::lround(area.width / kCaptureDivisor)));
  const int height = std::max(1, static_cast<int>(std::lround(area.height / kCaptureDivisor)));
  // The pop-up must not be in its own background: its group goes transparent for the one draw.
  // While its template is being built the pop-up has no dialog yet: it is the blur's parent then.
  GameDialogBase* dialog = GetComponentInParent<GameDialogBase>();
  engine::Transform* parent = transform()->parent();
  engine::GameObject* popup = dialog ? dialog->gameObject() : parent ? parent->gameObject() : gameObject();
  engine::CanvasGroup* group = popup->GetComponent<engine::CanvasGroup>();
  const bool added = group == nullptr;
  if (added) group = popup->AddComponent<engine::CanvasGroup>();
  const float alpha = group->alpha();
  group->SetAlpha(0.0f);
  // Behind a pop-up over a pop-up the screens below are dimmed once, by this picture: the mask and
  // the shades of the pop-ups below stay out of it.
  std::vector<std::pair<engine::Image*, bool>> shades;
  auto hide = [&](engine::Image* image) {
    if (!image || image == material.Get()) return;
    shades.emplace_back(image, image->enabled());
    image->SetEnabled(false);
  };
  if (UIManager* manager = UIManager::Instance()) hide(manager->blackMaskImage());
  for (BackBlur* other : engine::FindObjectsOfType<BackBlur>()) hide(other->material.Get());
  engine::SdlOffscreen offscreen;
  if (offscreen.Resize(width, height)) {
    // The copy is smeared anyway: its pictures may go to the renderer as small as its scale allows.
    offscreen.painter().SetShrinkPictures(true);
    offscreen.DrawFrame(engine::Color(0, 0, 0, 1), area);
    frame_ = offscreen.ReadPixels();
    frameWidth_ = width;
    frameHeight_ = height;
  } else {
    engine::Log::Warning("BackBlur", "no picture of the screen behind the pop-up");
  }
  for (const auto& [image, enabled] : shades) image->SetEnabled(enabled);
  group->SetAlpha(alpha);
  if (added) engine::DestroyImmediate(group);
}

void BackBlur::SetSize(float value, bool checkEqual) {
  if (checkEqual && value == usedSize) return;
  usedSize = value;
  ++sizeWrites_;
  engine::Image* image = material.Get();
  if (!image || frame_.empty()) return;
  const int factor = std::max(1, static_cast<int>(std::lround(value)));
  int w = 0, h = 0;
  std::vector<std::uint32_t> shrunk = Shrink(frame_, frameWidth_, frameHeight_, factor, &w, &h);
  image->SetSprite(engine::Sprite::FromPixels("back_blur", w, h, std::move(shrunk)));
  image->SetColor(MaskShade());
  image->SetEnabled(!UnderMask());
}

std::vector<std::uint32_t> BackBlur::Shrink(const std::vector<std::uint32_t>& rgba, int width, int height, int factor,
                                            int* outWidth, int* outHeight) {
  return engine::ImageCodec::Shrink(rgba, width, height, factor, outWidth, outHeight);
}
