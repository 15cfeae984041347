#include "screens/stack/stack_screens.h"

#include "screens/stack/main_dialog_template.h"

void StackScreens::Register() {
  MainDialogTemplate::Register();
}
