/*
 * Builds the tutorial overlay's object tree and wires its parts into GuideLayer. Register ties
 * Build to the path that GuideLayer::Load asks for. All visible parts sit under one root, so
 * switching the root shows or hides them together and its canvas group fades them together. Most
 * parts are built active; GuideLayer::Init hides them after loading.
 */
#include "ui/guide_layer_template.h"

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/area_mask.h"
#include "ui/dynamic_mask.h"
#include "ui/guide_layer.h"

void GuideLayerTemplate::Register() { engine::Resources::RegisterTemplate(GuideLayer::PATH, &Build); }

engine::GameObject* GuideLayerTemplate::Build(engine::Transform* parent) {
  const kit::Theme& theme = kit::Theme::Get();
  engine::GameObject* layerGo = kit::Stretch("Guide_Layer", parent);
  // Sits on the outer object, not on the root, so the layer's own object stays active while the
  // root is switched off.
  auto* layer = layerGo->AddComponent<GuideLayer>();

  engine::GameObject* root = kit::Stretch("Root", layerGo->transform());
  auto* group = root->AddComponent<engine::CanvasGroup>();

  engine::GameObject* maskGo = kit::Stretch("Mask", root->transform());
  auto* mask = maskGo->AddComponent<DynamicMask>();
  // Shares MASK_ALPHA with the area mask's backdrop, so both darken the screen equally.
  mask->SetColor(theme.color("night", MASK_ALPHA));
  mask->SetSoftness(4.0f);
  mask->SetFillsWindow(true);

  engine::GameObject* areaGo = kit::Stretch("AreaMask", root->transform());
  kit::Backdrop(areaGo, "night", MASK_ALPHA);
  auto* area = areaGo->AddComponent<AreaMask>();
  engine::GameObject* nodeGo = kit::Stretch("HighLight", areaGo->transform());
  auto* node = nodeGo->AddComponent<HighLightNode>();
  // Takes the canvas from the layer, so the layer component has to exist by now.
  node->targetCanvas = layer->Canvas();
  area->highLightNode = nodeGo->transform();
  // Switched off here because GuideLayer::HideAll does not touch the area mask.
  areaGo->SetActive(false);

  engine::GameObject* objs = kit::Stretch("Objs", root->transform());

  engine::GameObject* touchGo = kit::Stretch("TouchArea", root->transform());
  // The fill has zero alpha, so the touch area spans the root without being seen.
  kit::Fill(touchGo, "white", 0.0f, true);
  auto* touch = touchGo->AddComponent<engine::Button>();

  engine::GameObject* box = kit::Rect("MsgBox", root->transform(), {0, 0}, {820, 280});
  kit::Sprite(box, "panel");
  engine::GameObject* textGo = kit::Stretch("Text", box->transform(), 48.0f);
  engine::Text* msg = kit::Label(textGo, "body", "", "ink");

  engine::GameObject* hand = kit::Rect("Hand", root->transform(), {0, 0}, {140, 170});
  kit::Sprite(hand, "guide_hand");

  engine::Button* cont =
      kit::SpriteButton("ContinueBtn", root->transform(), {0, -600}, {460, 140}, "button_green", " ");
  // SpriteButton returns only the button, so its label is looked up among the children. The " " it
  // starts with is replaced by ShowContinueButton.
  engine::Text* contText = cont->gameObject()->GetComponentInChildren<engine::Text>(true);

  // GuideLayer tests these references before use, so a part left unwired here would be skipped
  // silently instead of failing.
  layer->rootGo = root;
  layer->canvasGroup = group;
  layer->dynamicMask = mask;
  layer->areaMask = area;
  layer->objsRoot = objs;
  layer->msgBox = box;
  layer->msgText = msg;
  layer->touchArea = touch;
  layer->continueButton = cont;
  layer->continueButtonText = contText;
  layer->guideHandGo = hand;
  return layerGo;
}
