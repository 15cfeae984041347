#pragma once

// The Spell mode's one registration: every template of its screens and board views.
class SpellScreens {
 public:
  static void Register();
};
