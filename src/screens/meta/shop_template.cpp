/*
 * Builds the shop pages and their two kinds of row in code, and registers them as templates.
 * BuildShop makes the shared page for both shop dialogs: a shade, a title and a scrolled column
 * that holds the coin panel. The rows are not created with the page; its view receives the
 * template paths of BuildCoinsItem and BuildBundleItem and the parents meant for them. Each
 * builder stores references to its parts in a view component, and texts such as "$ 0" and "+0" are
 * placeholders. ShopTemplate::Register has to run before any of these paths is used.
 */
#include "screens/meta/shop_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/render/sprite_atlas.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "screens/meta/main_shop_dialog.h"
#include "screens/meta/pop_shop_dialog.h"
#include "ui/localize_label.h"

namespace {

using engine::GameObject;
using engine::Transform;
using kit::Rect;

// Has to match the number of coin_pack_ pictures in the atlas, counted from 0.
constexpr int kCoinPictures = 6;

// Gives access to the offsets and the rect type that the scroll code needs, which the plain
// transform does not offer here.
engine::RectTransform* RT(GameObject* go) { return go->transformAs<engine::RectTransform>(); }

// The button's label is a child made by kit::SpriteButton, so it is found by type instead of being
// kept from construction.
engine::Text* CaptionOf(engine::Button* button) {
  return button->gameObject()->GetComponentInChildren<engine::Text>(true);
}

// A small tag in the row's top-left corner ("BEST", "HOT").
GameObject* Tag(const std::string& name, Transform* parent, const std::string& caption, std::string_view sprite) {
  GameObject* tag = kit::Pinned(name, parent, {0, 1}, {-14, 22}, {150, 56});
  kit::Sprite(tag, sprite);
  kit::Label(Rect("Text", tag->transform(), {0, 2}, {130, 44}), "counter", caption)->SetFontSize(30);
  return tag;
}

// One good of a bundle: its icon over its count. The cell is the count's own parent.
GameObject* Good(const std::string& name, Transform* parent, std::string_view icon, engine::Image** iconOut,
                 engine::Text** countOut) {
  // The position is left at zero because the row layout of the parent places the cells.
  GameObject* cell = Rect(name, parent, {0, 0}, {170, 150});
  *iconOut = kit::Sprite(Rect("Icon", cell->transform(), {0, 28}, {92, 92}), icon);
  *countOut = kit::Label(Rect("Count", cell->transform(), {0, -50}, {170, 50}), "counter", "+0", "ink");
  return cell;
}

// One row of the coin panel: picture, amount, bonus pill, no-ads mark and price button from left
// to right, with the two tags at the corner. The optional parts are all built here and handed to
// the view, so showing or hiding them needs no rebuilding.
GameObject* BuildCoinsItem(Transform* parent) {
  GameObject* root = Rect("Shop_Coins_Item", parent, {0, 0}, {940, 114});
  auto* view = root->AddComponent<ShopCoinsItemView>();

  // The margin of -8 makes the effect reach 8 past the row on every side, so it stands out around
  // the background, which fills the row exactly.
  GameObject* effect = kit::Stretch("Effect", root->transform(), -8);
  kit::Sprite(effect, "button_orange");
  view->effectGo = effect;
  kit::Sprite(kit::Stretch("Bg", root->transform()), "currency_pill", kit::Theme::Get().color("cream"));

  GameObject* coinImage = Rect("CoinImage", root->transform(), {-380, 4}, {180, 150});
  // Shrinks the 180 by 150 picture to about 112 by 93, which fits the row's height of 114.
  coinImage->transform()->SetLocalScale({0.62f, 0.62f, 1});
  view->coinImage = kit::Sprite(coinImage, "coin_pack_0");
  // The coins leave from the picture itself, so the launch point follows the row as the list
  // scrolls.
  view->coinFlyFrom = coinImage->transform();

  view->CoinNum = kit::Label(Rect("CoinNum", root->transform(), {-160, 0}, {230, 80}), "counter", "0", "white",
                             engine::TextAnchor::MiddleLeft);

  GameObject* more = Rect("More", root->transform(), {70, 0}, {170, 62});
  kit::Sprite(more, "currency_pill", kit::Theme::Get().color("berry"));
  view->moreText = kit::Label(Rect("Text", more->transform(), {0, 0}, {150, 50}), "counter", "", "white");
  view->moreText->SetFontSize(30);
  view->moreGo = more;

  view->removeAds = kit::Sprite(Rect("RemoveAds", root->transform(), {185, 0}, {76, 76}), "icon_no_ads")->gameObject();

  engine::Button* pay = kit::SpriteButton("PayButton", root->transform(), {340, 0}, {240, 100}, "button_green", "$ 0");
  view->PayButton = pay;
  // The caption is kept apart from the button so that the price can be changed without searching
  // for it again.
  view->PayButtonText = CaptionOf(pay);
  view->PayButtonText->SetFontSize(40);

  view->bestGo = Tag("Best", root->transform(), "BEST", "button_orange");
  view->hotGo = Tag("Hot", root->transform(), "HOT", "button_pink");
  return root;
}

// One bundle row: name and bonus ribbon at the top, the five goods in the middle, and the no-ads
// mark beside the price button at the foot.
GameObject* BuildBundleItem(Transform* parent) {
  GameObject* root = Rect("Shop_Bundle_Item", parent, {0, 0}, {1000, 440});
  auto* view = root->AddComponent<ShopBundleItemView>();
  kit::Sprite(kit::Stretch("Bg", root->transform()), "panel");

  view->bundleName =
      kit::Label(kit::Pinned("Name", root->transform(), {0.5f, 1}, {-110, -34}, {560, 84}), "title", "", "ink");
  view->bundleName->SetFontSize(56);

  GameObject* ribbon = kit::Pinned("Extra", root->transform(), {1, 1}, {-16, -22}, {280, 92});
  kit::Sprite(ribbon, "ribbon");
  view->extraText = kit::Label(Rect("Text", ribbon->transform(), {0, 4}, {220, 60}), "badge", "0% BONUS");
  view->extraText->SetFontSize(34);

  GameObject* goods = Rect("Goods", root->transform(), {0, 36}, {940, 150});
  // Five cells of 170 with four gaps of 18 take 850 + 72 = 922, which fits the width of 940. A
  // sixth cell would not fit at this size.
  kit::Row(goods, 18);
  // Good overwrites both pointers on every call, so the view has to take them before the next cell
  // is built.
  engine::Image* icon = nullptr;
  engine::Text* count = nullptr;
  Good("Coin", goods->transform(), "icon_coin", &icon, &count);
  // Coin and energy keep the icon's transform as a launch point, while the hints below keep the
  // image itself.
  view->coinFlyFrom = icon->transform();
  view->coinCount = count;
  Good("Energy", goods->transform(), "icon_energy", &icon, &count);
  view->encFlyFrom = icon->transform();
  view->encCount = count;
  Good("Hint1", goods->transform(), "icon_hint1", &icon, &count);
  view->hint1Bg = icon;
  view->hint1Count = count;
  Good("Hint2", goods->transform(), "icon_hint2", &icon, &count);
  view->hint2Bg = icon;
  view->hint2Count = count;
  Good("Hint3", goods->transform(), "icon_hint3", &icon, &count);
  view->hint3Bg = icon;
  view->hint3Count = count;

  view->removeAds =
      kit::Sprite(Rect("RemoveAds", root->transform(), {-380, -136}, {104, 104}), "icon_no_ads")->gameObject();
  engine::Button* buy =
      kit::SpriteButton("ShopButton", root->transform(), {120, -136}, {440, 124}, "button_green", "$ 0");
  view->shopButton = buy;
  view->priceText = CaptionOf(buy);
  return root;
}

// The list ends this far above the canvas's foot: over the pop-up shop's shade at the foot, or over
// the tab bar's 230 and a band above it, a toast (a payment cancelled) lands without covering a row.
constexpr float kPopShopListFoot = 220.0f;
// The tab bar's 230 plus a band of 150.
constexpr float kTabShopListFoot = 380.0f;

// Dialog and View vary because the two shops have their own classes for the same layout. A View
// must offer the sprite list, the two template paths and the three content references set below,
// or the template does not compile.
template <class Dialog, class View>
GameObject* BuildShop(Transform* parent, const char* name, float shade, float listFoot) {
  GameObject* root = kit::Stretch(name, parent);
  // The page takes the touches meant for what lies under it.
  kit::Backdrop(root, "night", shade);

  LocalizeLabel::SetText(
      kit::Label(kit::Pinned("Title", root->transform(), {0.5f, 1}, {0, -230}, {900, 110}), "title", "Shop"),
      "TID_UI_SHOP_TITLE");

  GameObject* scroll = kit::Stretch("Scroll", root->transform());
  // The scroll area stretches with the page, so these offsets are margins: listFoot at the bottom
  // and 350 at the top, where the title stands. A taller screen lengthens the list and leaves both
  // margins as they are.
  RT(scroll)->SetOffsetMin({0, listFoot});
  RT(scroll)->SetOffsetMax({0, -350});
  // Fully transparent, yet it takes touches, so a drag that starts in a gap between rows still
  // scrolls the list.
  kit::Fill(scroll, "white", 0.0f, true);
  // Cuts off rows that scroll beyond the area, which would otherwise show over the title and the
  // foot.
  scroll->AddComponent<engine::RectMask2D>();
  auto* scrollRect = scroll->AddComponent<engine::ScrollRect>();
  scrollRect->SetHorizontal(false);

  // Pinned to the top centre, so the list starts at its first row. The height of 200 is a starting
  // value for the column layout.
  GameObject* content = kit::Pinned("Content", scroll->transform(), {0.5f, 1}, {0, 0}, {1000, 200});
  auto* column = kit::Column(content, 36);
  column->SetPadding({0, 0, 12, 40});
  // The scroll area moves this object, so whatever should scroll must be placed under it; the
  // title and the shade stay outside.
  scrollRect->SetContent(RT(content));

  // The panel starts with just its header and is handed to the view as the parent for coin rows,
  // while bundle rows have the column itself as their parent.
  GameObject* coinRoot = Rect("CoinRoot", content->transform(), {0, 0}, {1000, 260});
  kit::Sprite(coinRoot, "panel_dark");
  engine::Text* header =
      kit::Label(kit::Pinned("Header", coinRoot->transform(), {0.5f, 1}, {0, -18}, {800, 70}), "title", "Coins");
  header->SetFontSize(52);
  LocalizeLabel::SetText(header, "TID_UI_SHOP_COINS");

  auto* view = root->AddComponent<View>();
  for (int i = 0; i < kCoinPictures; ++i) {
    // The position in the list equals the number in the picture's name, so the push order matters.
    view->coinSprites.push_back(engine::SpriteAtlas::Find("coin_pack_" + std::to_string(i)));
  }
  // Paths, not objects: they must be the same constants that Register uses, or the rows cannot be
  // found.
  view->coinsItemTemplate = ShopTemplate::COINS_ITEM_PATH;
  view->bundleItemTemplate = ShopTemplate::BUNDLE_ITEM_PATH;
  view->itemRoot = content->transform();
  view->coinItemRoot = RT(coinRoot);
  view->content = RT(content);

  // Added last, when the view is already filled in.
  root->AddComponent<Dialog>();
  return root;
}

}  // namespace

void ShopTemplate::Register() {
  // A template builder takes just the parent, so the lambda supplies the name, shade and foot
  // margin. It captures nothing and stays valid after Register returns.
  engine::Resources::RegisterTemplate(std::string("Dialogs/") + MainShopDialog::TEMPLATE_NAME, [](Transform* p) {
    return BuildShop<MainShopDialog, MainShopView>(p, MainShopDialog::TEMPLATE_NAME, 0.35f, kTabShopListFoot);
  });
  // The pop-up shop opens over a puzzle: its shade is nearly opaque, so the board does not show through.
  engine::Resources::RegisterTemplate(std::string("Dialogs/") + PopShopDialog::TEMPLATE_NAME, [](Transform* p) {
    return BuildShop<PopShopDialog, PopShopView>(p, PopShopDialog::TEMPLATE_NAME, 0.96f, kPopShopListFoot);
  });
  // The row builders already have the expected signature and are registered directly.
  engine::Resources::RegisterTemplate(COINS_ITEM_PATH, &BuildCoinsItem);
  engine::Resources::RegisterTemplate(BUNDLE_ITEM_PATH, &BuildBundleItem);
}
