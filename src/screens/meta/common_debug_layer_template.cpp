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

void CommonDebugLayerTemplate::Register() {
  engine::Resources::RegisterTemplate(CommonDebugLayer::PATH, &Build);
  engine::Resources::RegisterTemplate(BUTTON_PATH, &BuildButton);
}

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

  // The toggle sits on the right edge just under the coin display, clear of the screens' buttons.
  engine::Button* toggle = kit::SpriteButton("DebugButton", root->transform(), {0, 0}, {110, 70}, "button_purple");
  kit::Label(Rect("Text", toggle->transform(), {0, 4}, {100, 56}), "caption", "DBG", "white");
  auto* toggleRt = toggle->gameObject()->transformAs<engine::RectTransform>();
  toggleRt->SetAnchors({1, 1}, {1, 1});
  toggleRt->SetAnchoredPosition({-60, -215});

  GameObject* panel = Rect("Panel", root->transform(), {0, -40}, {1040, 1500});
  kit::Fill(panel, "night", 0.85f, true);
  layer->logLabel = kit::Label(Rect("Log", panel->transform(), {-170, 300}, {660, 860}), "caption",
                               "", "white", engine::TextAnchor::UpperLeft, false);
  layer->fpsLabel = kit::Label(Rect("Fps", panel->transform(), {-170, 710}, {660, 60}), "caption", "FPS: -",
                               "gold", engine::TextAnchor::MiddleLeft, false);
  GameObject* info = Rect("DebugInfo", panel->transform(), {-170, -460}, {660, 520});
  kit::Fill(info, "ink", 0.6f);
  kit::Label(Rect("Text", info->transform(), {0, 0}, {620, 480}), "caption", "", "white", engine::TextAnchor::UpperLeft, false);
  info->SetActive(false);

  engine::RectTransform* commands = kit::ScrollView("Commands", panel->transform(), {350, 0}, {320, 1460});
  kit::Column(commands->gameObject(), 8);
  GameObject* buttonTemplate = BuildButton(commands->transform());

  layer->panel = panel;
  layer->debugButton = toggle;
  layer->buttonTemplate = buttonTemplate->GetComponent<engine::Button>();
  layer->buttonTemplatePath = BUTTON_PATH;
  layer->debugInfoRoot = info;
  root->SetActive(true);
  return root;
}
