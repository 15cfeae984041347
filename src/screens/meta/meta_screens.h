#pragma once

// The meta screens' templates (shop, skins, bonus, dictionary, info, cash, settings, profile),
// registered with the resources at start-up so scene routing can push them by name.
class MetaScreens {
 public:
  static void Register();
};
