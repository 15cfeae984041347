#pragma once

#include <string>

// The top bar's state stack as the meta screens drive it, each state under the dialog's name. The
// bar belongs to the UI shell; these forward to it and do nothing while it is not loaded.
namespace TopBarState {

// TopFlags bits the meta screens use.
constexpr int SETTING_BTN_SHOW = 2;
constexpr int SHOP_SHOW = 1 << 20;
constexpr int SHOP_DISABLE = 1 << 21;

void Push(const std::string& tag, int state, bool immediately = false);
void Pop(const std::string& tag, bool immediately = false);
void Switch(const std::string& tag, int state, bool immediately = false);

}  // namespace TopBarState
