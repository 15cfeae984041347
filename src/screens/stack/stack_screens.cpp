/*
 * Gathers the registration of the Stack screens in one call, with each template adding itself
 * through its own static Register. It has to run before a screen is pushed by name, and a new
 * template needs its call here.
 */
#include "screens/stack/stack_screens.h"

#include "screens/stack/game_menu_dialog_template.h"
#include "screens/stack/main_dialog_template.h"
#include "screens/stack/main_stack_map_dialog_template.h"
#include "screens/stack/main_stack_puzzle_dialog_template.h"
#include "screens/stack/main_stack_settlement_dialog_template.h"
#include "screens/stack/puzzle_frame_templates.h"

void StackScreens::Register() {
  MainDialogTemplate::Register();
  MainStackMapDialogTemplate::Register();
  GameMenuDialogTemplate::Register();
  MainStackHowToPlayDialogTemplate::Register();
  MainStackSettlementDialogTemplate::Register();
  PuzzleFrameTemplates::Register();
  MainStackPuzzleDialogTemplate::Register();
}
