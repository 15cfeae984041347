/*
 * Runs the registration of six templates, then sets the backdrop used behind pop-ups.
 */
#include "ui/ui_dialogs.h"

#include "core/template_kit.h"
#include "ui/back_blur.h"
#include "ui/combo_layer_template.h"
#include "ui/common_prompt_layer_template.h"
#include "ui/common_top_layer_template.h"
#include "ui/guide_layer_template.h"
#include "ui/main_waiting_dialog_template.h"
#include "ui/tab_navigation_layer_template.h"

void UIDialogs::Register() {
  MainWaitingDialogTemplate::Register();
  CommonTopLayerTemplate::Register();
  CommonPromptLayerTemplate::Register();
  TabNavigationLayerTemplate::Register();
  ComboLayerTemplate::Register();
  GuideLayerTemplate::Register();
  // Passes the function itself instead of calling it, so no blur is made at this point.
  kit::SetPopupBackdrop(&BackBlur::AddBehind);
}
