#pragma once

// The top bar's state word: which buttons and displays show and whether the displays take presses. Other
// bits carry no meaning; 0 hides the whole bar.
struct TopFlags {
  static constexpr int NONE = 0;
  static constexpr int BACK_BTN_SHOW = 1;
  static constexpr int SETTING_BTN_SHOW = 2;
  static constexpr int HELP_BTN_SHOW = 4;
  static constexpr int MAP_BTN_SHOW = 8;
  static constexpr int SHOP_SHOW = 1048576;
  static constexpr int SHOP_DISABLE = 2097152;
  static constexpr int ENERGY_SHOW = 4194304;
  static constexpr int ENERGY_DISABLE = 8388608;
  static constexpr int SHOP_SHOW_INDEX = 20;
  static constexpr int SHOP_DISABLE_INDEX = 21;
  static constexpr int ENERGY_SHOW_INDEX = 22;
  static constexpr int ENERGY_DISABLE_INDEX = 23;
};
