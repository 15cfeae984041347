/*
 * Registers the mode's level source first, then the templates of its screens.
 */
#include "modes/spell/spell_screens.h"

#include "modes/spell/rules/spell_levels.h"
#include "modes/spell/spell_screen_templates.h"

void SpellScreens::Register() {
  SpellLevels::RegisterSource();
  SpellScreenTemplates::Register();
}
