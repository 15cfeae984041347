/*
 * Builds the combo widget's object tree in code and offers it to the resource loader as a
 * template. Register ties Build to the layer's path, so it has to run before that path is loaded.
 * Build makes the objects from the root down, gives the widget and its drawer an animation player
 * each, and last hands the finished parts to the ComboLayer component.
 */
#include "ui/combo_layer_template.h"

#include <memory>
#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/combo_layer.h"

namespace {

using engine::AnimationClip;
using engine::KeyInterpolation;
using kit::Rect;

constexpr float kLen = ComboLayerTemplate::CLIP_LENGTH;

// Show takes alpha from 0 to 1 and scale from 0.4 (0 * 0.6 + 0.4) to 1 (1 * 0.6 + 0.4); hide swaps
// the ends. The tracks find their target by name below the player's object, so Body must keep its
// name.
std::shared_ptr<AnimationClip> WidgetClip(const char* name, bool show) {
  auto clip = std::make_shared<AnimationClip>(name, kLen);
  const float a = show ? 0.0f : 1.0f, b = show ? 1.0f : 0.0f;
  clip->Scale("Body", {{0.0f, {a * 0.6f + 0.4f, a * 0.6f + 0.4f, 1}}, {kLen, {b * 0.6f + 0.4f, b * 0.6f + 0.4f, 1}}},
              KeyInterpolation::Smooth);
  clip->Alpha("Body", {{0.0f, a}, {kLen, b}});
  return clip;
}

std::shared_ptr<AnimationClip> DrawerClip(const char* name, bool show) {
  auto clip = std::make_shared<AnimationClip>(name, kLen);
  const float from = show ? 0.0f : ComboLayerTemplate::DRAWER_OUT_X,
              to = show ? ComboLayerTemplate::DRAWER_OUT_X : 0.0f;
  clip->LocalPosition("Panel", {{0.0f, {from, 0, 0}}, {kLen, {to, 0, 0}}}, KeyInterpolation::Smooth);
  clip->Alpha("Panel", {{0.0f, show ? 0.0f : 1.0f}, {kLen, show ? 1.0f : 0.0f}});
  return clip;
}

}  // namespace

void ComboLayerTemplate::Register() { engine::Resources::RegisterTemplate(ComboLayer::PATH, &Build); }

engine::GameObject* ComboLayerTemplate::Build(engine::Transform* parent) {
  engine::GameObject* root = kit::Stretch("Combo_Layer", parent);

  engine::GameObject* combo = kit::Pinned("Combo", root->transform(), {0, 1}, {40, -300}, {250, 130});
  engine::GameObject* body = kit::Stretch("Body", combo->transform());

  // Under Body, so the drawer shrinks and fades with the widget; made before the pill, so the pill
  // is drawn over it. Its clips move Panel alone, which the widget's clips do not touch.
  engine::GameObject* drawer = Rect("Drawer", body->transform(), {0, 0}, {360, 110});
  engine::GameObject* panel = kit::Stretch("Panel", drawer->transform());
  kit::Sprite(panel, "panel_dark");
  for (int i = 0; i < 3; ++i) {
    // The centres fall at x = -60, 20 and 100.
    engine::GameObject* mark = Rect("Mark" + std::to_string(i), panel->transform(), {-60.0f + 80.0f * i, 0}, {70, 70});
    kit::Sprite(mark, "combo_flower");
  }
  auto* drawerPlayer = drawer->AddComponent<engine::Animation>();
  drawerPlayer->playAutomatically = false;
  drawerPlayer->AddClip(DrawerClip("drawer_show", true));
  drawerPlayer->AddClip(DrawerClip("drawer_hide", false));

  engine::GameObject* pill = kit::Stretch("Pill", body->transform());
  kit::Sprite(pill, "currency_pill", {}, true);
  engine::Button* button = kit::Button(pill);

  engine::GameObject* icon = Rect("Icon", body->transform(), {-72, 0}, {104, 104});
  kit::Sprite(icon, "combo_flower");
  engine::GameObject* count = Rect("Count", body->transform(), {42, 0}, {140, 90});
  engine::Text* text = kit::Label(count, "counter", "0");

  auto* widgetPlayer = combo->AddComponent<engine::Animation>();
  widgetPlayer->playAutomatically = false;
  widgetPlayer->AddClip(WidgetClip("combo_show", true));
  widgetPlayer->AddClip(WidgetClip("combo_hide", false));

  // Outside Combo, so the widget's scale and fade do not reach the flying elements.
  engine::GameObject* flyRoot = kit::Stretch("FlyRoot", root->transform());

  auto* layer = root->AddComponent<ComboLayer>();
  layer->comboGo = combo;
  layer->comboDrawerGo = drawer;
  layer->comboText = text;
  layer->comboIconTrans = icon->transform();
  layer->comboButton = button;
  layer->flyRoot = flyRoot->transform();
  return root;
}
