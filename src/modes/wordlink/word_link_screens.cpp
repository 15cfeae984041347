/*
 * Gathers the registrations of both word-link modes into one call: first the level sources, then
 * the shared frame templates, and after them the templates of the puzzle screens, the hall and the
 * shell dialogs.
 */
#include "modes/wordlink/word_link_screens.h"

#include "modes/wordlink/game_hall_dialog_template.h"
#include "modes/wordlink/main_connect_puzzle_dialog_template.h"
#include "modes/wordlink/main_cross_puzzle_dialog_template.h"
#include "modes/wordlink/word_link_frame_templates.h"
#include "modes/wordlink/rules/word_link_levels.h"
#include "modes/wordlink/word_link_shell_templates.h"

void WordLinkScreens::Register() {
  WordLinkLevels::RegisterSources();
  WordLinkFrameTemplates::Register();
  MainCrossPuzzleDialogTemplate::Register();
  MainConnectPuzzleDialogTemplate::Register();
  GameHallDialogTemplate::Register();
  WordLinkShellTemplates::Register();
}
