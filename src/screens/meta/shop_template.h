#pragma once

// The templates "Dialogs/Main_Shop_Dialog" and "Dialogs/Pop_Shop_Dialog" (one layout: the title,
// a scrolled column of the bundle rows and then the coin panel) and the two row templates.
class ShopTemplate {
 public:
  static constexpr const char* COINS_ITEM_PATH = "Prefabs/Shop/Shop_Coins_Item";
  static constexpr const char* BUNDLE_ITEM_PATH = "Prefabs/Shop/Shop_Bundle_Item";
  static void Register();
};
