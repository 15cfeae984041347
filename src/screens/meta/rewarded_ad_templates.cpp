/*
 * Builds the three rewarded-video popups from shared pieces and registers a builder for each.
 * MakePopup makes the frame and its clips, RewardLine the icon with its amount, and VideoButton
 * the watch button with its two marks. Each builder then stores the parts in its view and adds the
 * dialog component last, so the references are in place by the time the dialog exists.
 */
#include "screens/meta/rewarded_ad_templates.h"

#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/ads_waiting_button_view.h"
#include "screens/meta/rewarded_ad_success_dialog.h"
#include "screens/meta/rewarded_ad_to_coin_dialog.h"
#include "screens/meta/rewarded_ad_to_energy_dialog.h"

namespace {

using engine::GameObject;
using kit::Rect;

// Pointers to the frame parts the builders need afterwards: the root for components, the panel for
// content and the close button for the view.
struct Popup {
  GameObject* root = nullptr;
  GameObject* panel = nullptr;
  engine::Button* close = nullptr;
};

// The shared frame: a cream panel with a ribbon title, a round close button at its corner and the
// open and close clips.
Popup MakePopup(engine::Transform* parent, const std::string& name, const std::string& title, float height) {
  Popup p;
  p.root = kit::Stretch(name, parent);
  // The clips made below animate a child by the name "Panel", so this name and the one passed to
  // PopClips must stay the same.
  p.panel = Rect("Panel", p.root->transform(), {0, 40}, {860, height});
  kit::Sprite(p.panel, "panel", {}, true);
  // Positions count from the panel's centre. For a height of 640 the top edge is at 320, the
  // ribbon's centre at 310 and the close button's at 280, so both follow when the height changes.
  GameObject* ribbon = Rect("Ribbon", p.panel->transform(), {0, height / 2 - 10}, {720, 150});
  kit::Sprite(ribbon, "ribbon");
  kit::Label(Rect("Title", ribbon->transform(), {0, 12}, {600, 100}), "title", title);
  p.close = kit::IconButton("CloseButton", p.panel->transform(), {380, height / 2 - 40}, 110, "icon_close",
                            "button_round_pink");
  auto* player = p.root->AddComponent<engine::Animation>();
  // The clips are only stored here; they must be started by a call, not by the popup appearing.
  player->playAutomatically = false;
  auto [open, close] = kit::PopClips(name + "_open", name + "_close", "Panel");
  player->AddClip(open);
  player->AddClip(close);
  return p;
}

// The reward line: an icon and its "+N" text.
engine::Text* RewardLine(GameObject* panel, const std::string& icon, float y, GameObject** iconOut) {
  GameObject* line = Rect("Reward", panel->transform(), {0, y}, {520, 170});
  GameObject* iconObj = Rect("Icon", line->transform(), {-110, 0}, {150, 150});
  kit::Sprite(iconObj, icon);
  // Callers that need the icon as the start of a flight ask for it; others pass null.
  if (iconOut) *iconOut = iconObj;
  // "+0" only holds the place until the dialog's Init writes the real amount.
  return kit::Label(Rect("Amount", line->transform(), {90, 0}, {260, 120}), "title", "+0",
                    engine::TextAnchor::MiddleLeft);
}

// A wide video button: the video mark (or, while waiting, the loading mark) beside its caption.
engine::Button* VideoButton(GameObject* panel, const std::string& caption, engine::Vector2 position, float width,
                            AdsWaitingButtonView** waitingOut) {
  engine::Button* button = kit::SpriteButton("WatchButton", panel->transform(), position, {width, 140}, "button_green");
  GameObject* go = button->gameObject();
  // Both marks share one spot, 80 in from the left edge: x = -180 for a width of 520, -100 for
  // 360.
  GameObject* ads = Rect("Ads", go->transform(), {-width / 2 + 80, 4}, {96, 96});
  kit::Sprite(ads, "icon_video");
  GameObject* loading = Rect("Loading", go->transform(), {-width / 2 + 80, 4}, {96, 96});
  kit::Sprite(loading, "icon_loading");
  // The loading mark starts hidden, so a fresh button shows the video mark.
  loading->SetActive(false);
  // The caption gives up 190 of the width to clear the marks. At 520 it is 330 wide and starts at
  // 40 - 165 = -125, just right of the mark's edge at -132.
  kit::Label(Rect("Caption", go->transform(), {40, 4}, {width - 190, 100}), "button", caption);
  auto* waiting = go->AddComponent<AdsWaitingButtonView>();
  waiting->adsGo = ads;
  waiting->loadingGo = loading;
  *waitingOut = waiting;
  return button;
}

}  // namespace

void RewardedAdTemplates::Register() {
  // The path is the folder plus the dialog's own TEMPLATE_NAME, so renaming a dialog changes its
  // path as well.
  engine::Resources::RegisterTemplate(std::string("Dialogs/") + RewardedAdToCoinDialog::TEMPLATE_NAME, &BuildToCoin);
  engine::Resources::RegisterTemplate(std::string("Dialogs/") + RewardedAdToEnergyDialog::TEMPLATE_NAME,
                                      &BuildToEnergy);
  engine::Resources::RegisterTemplate(std::string("Dialogs/") + RewardedAdSuccessDialog::TEMPLATE_NAME, &BuildSuccess);
}

GameObject* RewardedAdTemplates::BuildToCoin(engine::Transform* parent) {
  Popup p = MakePopup(parent, RewardedAdToCoinDialog::TEMPLATE_NAME, "Free coins", 640);
  GameObject* icon = nullptr;
  engine::Text* amount = RewardLine(p.panel, "icon_coin", 60, &icon);
  AdsWaitingButtonView* waiting = nullptr;
  engine::Button* watch = VideoButton(p.panel, "Watch", {0, -180}, 520, &waiting);

  auto* view = p.root->AddComponent<RewardedAdToCoinView>();
  view->closeButton = p.close;
  view->watchButton = watch;
  view->watchWaiting = waiting;
  // The dialog reads this icon's position when the video pays, as the point the coins fly from.
  view->coinFlyFrom = icon->transformAs<engine::RectTransform>();
  view->coinText = amount;
  p.root->AddComponent<RewardedAdToCoinDialog>();
  return p.root;
}

GameObject* RewardedAdTemplates::BuildToEnergy(engine::Transform* parent) {
  Popup p = MakePopup(parent, RewardedAdToEnergyDialog::TEMPLATE_NAME, "More energy", 760);
  GameObject* icon = nullptr;
  engine::Text* amount = RewardLine(p.panel, "icon_energy", 120, &icon);
  AdsWaitingButtonView* waiting = nullptr;
  // Two buttons of 360 centred at -190 and 190 leave 20 between them and stay inside the 860
  // panel.
  engine::Button* watch = VideoButton(p.panel, "Watch", {-190, -170}, 360, &waiting);
  engine::Button* buy = kit::SpriteButton("BuyButton", p.panel->transform(), {190, -170}, {360, 140}, "button_orange");
  GameObject* coin = Rect("Coin", buy->gameObject()->transform(), {-100, 4}, {84, 84});
  kit::Sprite(coin, "icon_coin");
  // The dialog finds this label by the name "Text" directly under the button and writes the price
  // there; renamed or nested deeper, it would keep showing "0".
  kit::Label(Rect("Text", buy->gameObject()->transform(), {40, 4}, {200, 100}), "button", "0");

  auto* view = p.root->AddComponent<RewardedAdToEnergyView>();
  view->closeButton = p.close;
  view->watchButton = watch;
  view->watchWaiting = waiting;
  view->energyText = amount;
  view->energyFlyFrom = icon->transformAs<engine::RectTransform>();
  view->buyButton = buy;
  p.root->AddComponent<RewardedAdToEnergyDialog>();
  return p.root;
}

GameObject* RewardedAdTemplates::BuildSuccess(engine::Transform* parent) {
  Popup p = MakePopup(parent, RewardedAdSuccessDialog::TEMPLATE_NAME, "Well done!", 640);
  // This view has no flight start, so the icon is not asked for.
  engine::Text* amount = RewardLine(p.panel, "icon_coin", 60, nullptr);
  engine::Button* collect =
      kit::SpriteButton("CollectButton", p.panel->transform(), {0, -180}, {520, 140}, "button_green", "Collect");

  auto* view = p.root->AddComponent<RewardedAdSuccessView>();
  view->closeButton = p.close;
  view->collectButton = collect;
  view->coinNumText = amount;
  p.root->AddComponent<RewardedAdSuccessDialog>();
  return p.root;
}
