#pragma once

// The pages of the tab bar; a page's value is also its button's index. None: the bar hides.
enum class TabNavigationPage { None = -1, Hall = 0, Skin = 1, Shop = 2, Info = 3 };
