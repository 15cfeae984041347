/*
 * Builds the object tree of the delivery popup in code and registers it as a template. Build
 * creates the frame, lays out the coin and bundle variants in the same area, and stores references
 * to their parts in a ShippingView. ShippingDialog::Init later fills in the texts and shows one of
 * the two variants, so the "+0" counts and first picture here are placeholders.
 */
#include "screens/meta/shipping_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/render/sprite_atlas.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/meta/shipping_dialog.h"
#include "ui/localize_label.h"

namespace {

using engine::GameObject;
using engine::Transform;
using kit::Rect;

// Pictures are named coin_pack_0 to coin_pack_5.
constexpr int kCoinPictures = 6;

// An icon with its count below it; returns the count.
engine::Text* Good(const std::string& name, Transform* parent, engine::Vector2 at, std::string_view icon,
                   engine::Transform** iconOut = nullptr) {
  GameObject* cell = Rect(name, parent, at, {200, 190});
  engine::Image* image = kit::Sprite(Rect("Icon", cell->transform(), {0, 34}, {112, 112}), icon);
  // Callers that need a launch point for a flight ask for the icon's transform; the hint cells
  // leave it out.
  if (iconOut) *iconOut = image->transform();
  return kit::Label(Rect("Count", cell->transform(), {0, -62}, {200, 60}), "counter", "+0", "ink");
}

GameObject* Build(Transform* parent) {
  GameObject* root = kit::Stretch(ShippingDialog::TEMPLATE_NAME, parent);
  kit::Popup frame = kit::PopupFrame(root, {880, 900});
  Transform* p = frame.panel->transform();

  auto* view = root->AddComponent<ShippingView>();
  view->title = frame.title;
  view->closeButton = frame.close;

  GameObject* coin = Rect("CoinType", p, {0, 40}, {800, 520});
  GameObject* icon = Rect("CoinIcon", coin->transform(), {0, 90}, {180, 150});
  // Enlarges the 180 by 150 picture to 252 by 210 on screen.
  icon->transform()->SetLocalScale({1.4f, 1.4f, 1});
  view->coinIcon = kit::Sprite(icon, "coin_pack_0");
  view->coinFlyFrom = icon->transform();
  view->coinNum = kit::Label(Rect("CoinNum", coin->transform(), {0, -110}, {500, 90}), "title", "+0", "ink");
  view->coinRemoveAds =
      kit::Sprite(Rect("CoinRemoveAds", coin->transform(), {250, 160}, {112, 112}), "icon_no_ads")->gameObject();
  view->CoinType = coin;

  GameObject* bundle = Rect("BundleType", p, {0, 40}, {800, 520});
  Transform* b = bundle->transform();
  // Reused for two cells, so its value is copied to the view before the next Good call overwrites
  // it.
  engine::Transform* from = nullptr;
  view->bundleCoinNum = Good("Coin", b, {-200, 120}, "icon_coin", &from);
  view->bundleCoinFlyFrom = from;
  view->energyNum = Good("Energy", b, {200, 120}, "icon_energy", &from);
  view->energyFlyFrom = from;
  view->hint1Num = Good("Hint1", b, {-250, -110}, "icon_hint1");
  view->hint2Num = Good("Hint2", b, {0, -110}, "icon_hint2");
  view->hint3Num = Good("Hint3", b, {250, -110}, "icon_hint3");
  view->removeAds = kit::Sprite(Rect("RemoveAds", b, {0, 120}, {112, 112}), "icon_no_ads")->gameObject();
  view->BundleType = bundle;

  engine::Button* collect = kit::SpriteButton("CollectButton", p, {0, -340}, {460, 136}, "button_green", "Collect");
  LocalizeLabel::SetText(collect->gameObject()->GetComponentInChildren<engine::Text>(true), "TID_UI_COLLECT");
  view->collectButton = collect;
  for (int i = 0; i < kCoinPictures; ++i) {
    // Pushed in number order, because Init uses the row's IconIndex as the position in this list.
    view->coinSprites.push_back(engine::SpriteAtlas::Find("coin_pack_" + std::to_string(i)));
  }
  // Added last, when the view's references are already set.
  root->AddComponent<ShippingDialog>();
  return root;
}

}  // namespace

void ShippingDialogTemplate::Register() {
  engine::Resources::RegisterTemplate(std::string("Dialogs/") + ShippingDialog::TEMPLATE_NAME, &Build);
}
