/*
 * Registers and builds the rule popup: a popup frame, a scrolling text inside it, then the view
 * that links them to the dialog.
 */
#include "screens/meta/common_rule_dialog_template.h"

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "screens/meta/common_rule_dialog.h"

using engine::GameObject;

void CommonRuleDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* CommonRuleDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(CommonRuleDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {940, 1240});
  GameObject* scrollArea = kit::Rect("Scroll View", popup.panel->transform(), {0, -40}, {820, 1000});
  kit::ScrollingText rule = kit::ScrollText(scrollArea, "body");

  auto* view = root->AddComponent<CommonRuleView>();
  view->titleText = popup.title;
  // This text has to sit below a ScrollRect in the tree, since the dialog's Init finds the scroll
  // view by searching the text's parents.
  view->contentText = rule.text;
  view->closeButton = popup.close;
  root->AddComponent<CommonRuleDialog>();
  return root;
}
