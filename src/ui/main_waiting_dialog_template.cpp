#include "ui/main_waiting_dialog_template.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/main_waiting_dialog.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

// The art palette's ink (dimmed), cream and sun.
const Color kDim{0.23f, 0.16f, 0.29f, 0.55f};
const Color kCream{1.0f, 0.97f, 0.93f, 1.0f};
const Color kSun{1.0f, 0.62f, 0.11f, 1.0f};
constexpr int kSpinnerDots = 8;

GameObject* Centred(std::string name, engine::Transform* parent, Vector2 position, Vector2 size) {
  GameObject* go = GameObject::CreateWith<RectTransform>(std::move(name), parent);
  auto* rt = go->transformAs<RectTransform>();
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  return go;
}

}  // namespace

void MainWaitingDialogTemplate::Register() { engine::Resources::RegisterTemplate(MainWaitingDialog::PATH, &Build); }

void UIDialogs::Register() { MainWaitingDialogTemplate::Register(); }

GameObject* MainWaitingDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = GameObject::CreateWith<RectTransform>("Main_Waiting_Dialog", parent);
  auto* rootRt = root->transformAs<RectTransform>();
  rootRt->SetAnchors({0, 0}, {1, 1});
  rootRt->SetSizeDelta({0, 0});
  // The dimmed background takes every touch: nothing under the overlay can be pressed.
  auto* dim = root->AddComponent<engine::Image>();
  dim->SetColor(kDim);
  dim->SetRaycastTarget(true);

  GameObject* spinner = Centred("Anim", root->transform(), {0, 60}, {180, 180});
  for (int i = 0; i < kSpinnerDots; ++i) {
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kSpinnerDots;
    const float size = 18.0f + 2.5f * static_cast<float>(i);
    GameObject* dot = Centred("Dot" + std::to_string(i), spinner->transform(),
                              {70.0f * std::cos(angle), 70.0f * std::sin(angle)}, {size, size});
    auto* image = dot->AddComponent<engine::Image>();
    Color c = kSun;
    c.a = 0.35f + 0.65f * static_cast<float>(i) / (kSpinnerDots - 1);
    image->SetColor(c);
    image->SetRaycastTarget(false);
  }

  GameObject* messageObj = Centred("Message", root->transform(), {0, -110}, {900, 90});
  auto* message = messageObj->AddComponent<engine::Text>();
  message->SetFontSize(44);
  message->SetColor(kCream);
  message->SetAlignment(engine::TextAnchor::MiddleCenter);
  message->SetRaycastTarget(false);

  GameObject* closeObj = GameObject::CreateWith<RectTransform>("CloseBtn", root->transform());
  auto* closeRt = closeObj->transformAs<RectTransform>();
  closeRt->SetAnchors({1, 1}, {1, 1});
  closeRt->SetAnchoredPosition({-90, -150});
  closeRt->SetSizeDelta({110, 110});
  auto* closeImage = closeObj->AddComponent<engine::Image>();
  closeImage->SetColor(kCream);
  auto* close = closeObj->AddComponent<engine::Button>();
  GameObject* cross = Centred("Label", closeObj->transform(), {0, 0}, {110, 110});
  auto* crossText = cross->AddComponent<engine::Text>();
  crossText->SetText("X");
  crossText->SetFontSize(56);
  crossText->SetColor(kSun);
  crossText->SetFontStyle(engine::FontStyle::Bold);
  crossText->SetAlignment(engine::TextAnchor::MiddleCenter);
  crossText->SetRaycastTarget(false);

  auto* dialog = root->AddComponent<MainWaitingDialog>();
  dialog->message = message;
  dialog->closeBtn = close;
  dialog->anim = spinner;
  return root;
}
