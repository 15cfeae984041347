#pragma once

#include <string>

// The shop's top-bar states, and the one place the shop talks to the top bar. Until the top bar
// joins the UI shell these do nothing: the shop works the same without a bar.
namespace ShopTopBar {

// Top-bar state bits.
inline constexpr int BACK_BTN_SHOW = 1;
inline constexpr int SETTING_BTN_SHOW = 2;
inline constexpr int SHOP_SHOW = 1 << 20;
inline constexpr int SHOP_DISABLE = 1 << 21;
inline constexpr int ENERGY_SHOW = 1 << 22;

inline void Push(const std::string& /*tag*/, int /*state*/) {}
inline void Pop(const std::string& /*tag*/) {}

}  // namespace ShopTopBar
