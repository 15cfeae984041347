#pragma once

#include "data/tables/table_game_config.h"

// Constants of the design data and the shortcut to the tuning row.
class TableUtil {
 public:
  // Product kinds.
  static constexpr const char* PRODUCT_PACKAGE = "package";
  static constexpr const char* PRODUCT_COIN = "coin";
  static constexpr const char* PRODUCT_PRE_BONUS = "pre_bonus";
  static constexpr const char* PRODUCT_BOOSTER = "booster";
  static constexpr const char* PRODUCT_REMOVE_ADS = "remove_ads";
  static constexpr const char* PRODUCT_BEGINNER = "beginner";
  static constexpr const char* PRODUCT_NO_ADS_PACKAGE = "no_ads_package";
  // Pop-up names.
  static constexpr const char* POPUP_PACKAGE = "package";
  static constexpr const char* POPUP_RATING = "rating";
  static constexpr const char* POPUP_DAILY_REWARD = "daily_reward";
  static constexpr const char* POPUP_FB_LOGIN = "fb_login";
  static constexpr const char* POPUP_WEEKEND_ACTIVITY = "weekend_activity";

  // Row 1 of game_config in the game's registry; null only before the tables are loaded.
  static TableGameConfig::EntryPtr GameConfig();

  // A switch column is on only when it holds exactly 1.
  static constexpr bool IsOn(int value) { return value == 1; }
};
