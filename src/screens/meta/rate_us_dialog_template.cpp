/*
 * Builds the rate prompt in code: a popup frame with a row of stars, a message and two buttons,
 * then the view and the dialog on the root. Texts are translated once, while the tree is being
 * built.
 */
#include "screens/meta/rate_us_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/image.h"
#include "screens/meta/rate_us_dialog.h"

using engine::GameObject;
using kit::Rect;

void RateUsDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* RateUsDialogTemplate::Build(engine::Transform* parent) {
  LocalizationManager* texts = LocalizationManager::Instance();
  GameObject* root = kit::Stretch(RateUsDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {900, 820}, texts->Translate("TID_UI_RATE_US_TITLE"));
  // The frame's corner button is hidden and never given to the view; "Later" fills the view's
  // closeButton instead.
  popup.close->gameObject()->SetActive(false);

  GameObject* stars = Rect("Stars", popup.panel->transform(), {0, 170}, {700, 130});
  kit::Row(stars, 16);
  // The stars are plain pictures with no buttons. Five of 120 take 600 of the row's 700, leaving
  // 100 for gaps.
  for (int i = 0; i < 5; ++i) {
    kit::Sprite(Rect("Star" + std::to_string(i), stars->transform(), {0, 0}, {120, 120}), "star_1")
        ->SetPreserveAspect(true);
  }
  kit::Label(Rect("Message", popup.panel->transform(), {0, -20}, {760, 200}), "body",
             texts->Translate("TID_UI_RATE_US_CONTENT"));

  // Centres at -190 and 190 with a width of 340 leave 40 between the two buttons.
  engine::Button* later = kit::SpriteButton("LaterButton", popup.panel->transform(), {-190, -290}, {340, 124},
                                            "button_grey", texts->Translate("TID_UI_LATER"));
  engine::Button* rate = kit::SpriteButton("RateButton", popup.panel->transform(), {190, -290}, {340, 124},
                                           "button_green", texts->Translate("TID_UI_RATE"));

  auto* view = root->AddComponent<RateUsView>();
  view->rateButton = rate;
  view->closeButton = later;
  root->AddComponent<RateUsDialog>();
  return root;
}
