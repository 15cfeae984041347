/*
 * Builds the tab bar's object tree in code and registers the builder under the path that
 * TabNavigationLayer::Load asks for. Build makes the bar and its background, has Tab make the four
 * cells, and wires them into the layer component. The clips reach their targets by child name and
 * are themselves found by name, so object names, clip names and the code that plays them must
 * change together.
 */
#include "ui/tab_navigation_layer_template.h"

#include <array>
#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "ui/tab_navigation_layer.h"

namespace {

using engine::GameObject;

constexpr float BAR_HEIGHT = 230.0f;
constexpr float TAB_WIDTH = 230.0f;
// The selected tab takes the colour of the theme: sun, leaf, sky, grape.
constexpr std::array<const char*, TabNavigationLayerTemplate::THEME_COUNT> THEME_COLOURS = {"sun", "leaf", "sky",
                                                                                            "grape"};

// Makes one cell centred at x in the row. The names "Selected" and "Icon" are also the targets of
// the curves below, so a renamed child needs its curves renamed too.
TabButton* Tab(const char* name, engine::Transform* row, float x, const char* icon) {
  GameObject* go = kit::Rect(name, row, {x, 10}, {TAB_WIDTH, 190});
  // The whole cell takes the press.
  engine::Image* hit = kit::Fill(go, "ink", 0.0f, true);
  GameObject* selected = kit::Rect("Selected", go->transform(), {0, 0}, {TAB_WIDTH - 20, 180});
  // Released until a clip says otherwise.
  kit::Sprite(selected, "tab_selected", engine::Color(1, 1, 1, 0));
  GameObject* iconGo = kit::Rect("Icon", go->transform(), {0, 0}, {128, 128});
  kit::Sprite(iconGo, icon)->SetPreserveAspect(true);

  auto* clips = go->AddComponent<engine::Animation>();
  // The index is both the theme id in the clip name and the place in THEME_COLOURS, so a higher
  // THEME_COUNT needs a colour added there; an entry left out would be a null pointer.
  for (int theme = 0; theme < TabNavigationLayerTemplate::THEME_COUNT; ++theme) {
    const engine::Color colour = kit::Theme::Get().color(THEME_COLOURS[static_cast<std::size_t>(theme)]);
    auto down = kit::Clip("anim_TabButton_down_" + std::to_string(theme), 0.2f);
    // The icon overshoots to 1.22 at 0.12 s and settles at 1.15, raised by 14. The up clip starts
    // from exactly those end values, so a release after a finished selection does not jump.
    down->Colour("Selected", {{0.0f, colour.WithAlpha(0)}, {0.2f, colour}})
        .Scale("Icon", {{0.0f, {1, 1, 1}}, {0.12f, {1.22f, 1.22f, 1}}, {0.2f, {1.15f, 1.15f, 1}}})
        .LocalPosition("Icon", {{0.0f, {0, 0, 0}}, {0.2f, {0, 14, 0}}});
    auto up = kit::Clip("anim_TabButton_up_" + std::to_string(theme), 0.2f);
    up->Colour("Selected", {{0.0f, colour}, {0.2f, colour.WithAlpha(0)}})
        .Scale("Icon", {{0.0f, {1.15f, 1.15f, 1}}, {0.2f, {1, 1, 1}}})
        .LocalPosition("Icon", {{0.0f, {0, 14, 0}}, {0.2f, {0, 0, 0}}});
    clips->AddClip(down);
    clips->AddClip(up);
  }
  auto* button = go->AddComponent<TabButton>();
  button->SetTransition(engine::Selectable::Transition::Scale);
  button->SetPressedScale(0.94f);
  button->SetTargetGraphic(hit);
  return button;
}

}  // namespace

void TabNavigationLayerTemplate::Register() { engine::Resources::RegisterTemplate(TabNavigationLayer::PATH, &Build); }

GameObject* TabNavigationLayerTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch("TabNavigationLayer", parent);
  // The root stays off while it is built, so the layer does not become active before its buttons
  // and clips are in place.
  root->SetActive(false);
  GameObject* bar = kit::Band("Bar", root->transform(), 0.0f, 0.0f, BAR_HEIGHT);
  bar->AddComponent<engine::CanvasGroup>();
  kit::Sprite(kit::Stretch("Bg", bar->transform()), "tabbar_bg", {}, true);

  auto* layer = root->AddComponent<TabNavigationLayer>();
  // Cells are 230 wide with a gap of 20, a step of 250. Four centres at -375, -125, 125 and 375
  // lie evenly about the middle of the bar.
  const float left = -1.5f * (TAB_WIDTH + 20);
  layer->hallButton = Tab("HallTab", bar->transform(), left, "tab_hall");
  layer->skinButton = Tab("SkinTab", bar->transform(), left + (TAB_WIDTH + 20), "tab_skin");
  layer->shopButton = Tab("ShopTab", bar->transform(), left + 2 * (TAB_WIDTH + 20), "tab_shop");
  layer->infoButton = Tab("InfoTab", bar->transform(), left + 3 * (TAB_WIDTH + 20), "tab_info");

  auto* clips = root->AddComponent<engine::Animation>();
  auto show = kit::Clip("anim_TabNavigation_show", 0.25f);
  // The curve fades "Bar" as a whole through its CanvasGroup, so the background and tabs need no
  // curves of their own. The layer plays these two clips by the suffixes "show" and "hide".
  show->Alpha("Bar", {{0.0f, 0.0f}, {0.25f, 1.0f}});
  auto hide = kit::Clip("anim_TabNavigation_hide", 0.25f);
  hide->Alpha("Bar", {{0.0f, 1.0f}, {0.25f, 0.0f}});
  clips->AddClip(show);
  clips->AddClip(hide);
  root->SetActive(true);
  return root;
}
