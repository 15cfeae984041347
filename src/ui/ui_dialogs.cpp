#include "ui/ui_dialogs.h"

#include "ui/main_waiting_dialog_template.h"

void UIDialogs::Register() { MainWaitingDialogTemplate::Register(); }
