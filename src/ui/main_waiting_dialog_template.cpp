#include "ui/main_waiting_dialog_template.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/main_waiting_dialog.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using kit::Rect;

constexpr int kSpinnerDots = 8;

}  // namespace

void MainWaitingDialogTemplate::Register() { engine::Resources::RegisterTemplate(MainWaitingDialog::PATH, &Build); }

GameObject* MainWaitingDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch("Main_Waiting_Dialog", parent);
  // The dimmed background takes every touch: nothing under the overlay can be pressed.
  kit::Backdrop(root, "ink", 0.55f);

  // The spinner and the message stand on a card of their own, above the middle of the screen: never
  // dots over the shaded screen's titles and prices, and clear of a store's pay sheet at the foot.
  GameObject* card = Rect("Card", root->transform(), {0, 120}, {640, 460});
  kit::Sprite(card, "panel");
  GameObject* spinner = Rect("Anim", card->transform(), {0, 60}, {180, 180});
  for (int i = 0; i < kSpinnerDots; ++i) {
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kSpinnerDots;
    const float size = 18.0f + 2.5f * static_cast<float>(i);
    GameObject* dot = Rect("Dot" + std::to_string(i), spinner->transform(),
                           {70.0f * std::cos(angle), 70.0f * std::sin(angle)}, {size, size});
    kit::Fill(dot, "sun", 0.35f + 0.65f * static_cast<float>(i) / (kSpinnerDots - 1));
  }

  GameObject* messageObj = Rect("Message", card->transform(), {0, -130}, {560, 90});
  engine::Text* message = kit::Label(messageObj, "body", "", "ink");

  engine::Button* close = kit::IconButton("CloseBtn", root->transform(), {0, 0}, 110, "icon_close");
  auto* closeRt = close->gameObject()->transformAs<engine::RectTransform>();
  closeRt->SetAnchors({1, 1}, {1, 1});
  closeRt->SetAnchoredPosition({-90, -150});

  auto* dialog = root->AddComponent<MainWaitingDialog>();
  dialog->message = message;
  dialog->closeBtn = close;
  dialog->anim = spinner;
  dialog->card = card;
  return root;
}
