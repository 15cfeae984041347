#include "screens/meta/common_debug_layer_template.h"

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/meta/common_debug_layer.h"

using engine::GameObject;
using kit::Rect;

void CommonDebugLayerTemplate::Register() { engine::Resources::RegisterTemplate(CommonDebugLayer::PATH, &Build); }

GameObject* CommonDebugLayerTemplate::BuildButton(engine::Transform* parent) {
  GameObject* go = Rect("Command", parent, {0, 0}, {300, 76});
  kit::Sprite(go, "button_grey", kit::Color{}, true);
  kit::Button(go);
  kit::Label(Rect("Text", go->transform(), {0, 4}, {280, 60}), "caption", "", "white");
  go->SetActive(false);
  return go;
}

GameObject* CommonDebugLayerTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch("Common_Debug_Layer", parent);
  // Built inactive: the layer wakes, and makes its commands, once its fields are wired.
  root->SetActive(false);
  root->AddComponent<engine::CanvasGroup>();
  auto* layer = root->AddComponent<CommonDebugLayer>();

  GameObject* panel = Rect("Panel", root->transform(), {0, -40}, {1040, 1500});
  kit::Fill(panel, "night", 0.85f, true);
  layer->logLabel = kit::Label(Rect("Log", panel->transform(), {-170, 300}, {660, 860}), "caption", "", "white",
                               engine::TextAnchor::UpperLeft, false);
  layer->fpsLabel = kit::Label(Rect("Fps", panel->transform(), {-170, 710}, {660, 60}), "caption", "FPS: -", "gold",
                               engine::TextAnchor::MiddleLeft, false);
  GameObject* info = Rect("DebugInfo", panel->transform(), {-170, -460}, {660, 520});
  kit::Fill(info, "ink", 0.6f);
  kit::Label(Rect("Text", info->transform(), {0, 0}, {620, 480}), "caption", "", "white", engine::TextAnchor::UpperLeft,
             false);
  info->SetActive(false);

  engine::RectTransform* commands = kit::ScrollView("Commands", panel->transform(), {350, 0}, {320, 1460});
  kit::Column(commands->gameObject(), 8);
  GameObject* buttonTemplate = BuildButton(commands->transform());

  // The toggle is a thin strip on the left edge just above the bottom: left of the tab bar's first
  // tab, below the puzzle desk and outside every pop-up, so it covers no screen's button. Made
  // last, it lies over the open panel too.
  GameObject* toggleGo = kit::Pinned("DebugButton", root->transform(), {0, 0}, TOGGLE_POSITION, TOGGLE_SIZE);
  kit::Fill(toggleGo, "grapeDark", 0.9f, true);
  engine::Button* toggle = kit::Button(toggleGo);
  kit::Label(Rect("Text", toggleGo->transform(), {0, 0}, {TOGGLE_SIZE.x, TOGGLE_SIZE.y - 16}), "caption", "D\nB\nG",
             "white");

  layer->panel = panel;
  layer->debugButton = toggle;
  layer->buttonTemplate = buttonTemplate->GetComponent<engine::Button>();
  layer->debugInfoRoot = info;
  root->SetActive(true);
  return root;
}
