#pragma once

// The Spell mode's one registration: its levels and record as the source of the mode, and every
// template of its screens and board views.
class SpellScreens {
 public:
  static void Register();
};
