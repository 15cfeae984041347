/*
 * Assembles the top bar's object tree in code and registers that builder under the layer's path.
 * Build makes the root, the bar and the button row, then fills them through two helpers: one
 * creates a round button of its own, the other wraps a ready currency display and borrows its
 * button. The slot views they return are stored in the CommonTopLayer component. The root stays
 * inactive until slots and clips are in place, so activation has to remain the last step.
 */
#include "ui/common_top_layer_template.h"

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "ui/common_top_layer.h"
#include "ui/currency_display_template.h"
#include "ui/game_energy_view.h"
#include "ui/game_money_view.h"
#include "ui/theme_comp.h"

namespace {

using engine::GameObject;

constexpr float BAR_HEIGHT = 190.0f;
constexpr float BUTTON_SIZE = 104.0f;

ButtonSlotView* Slot(const char* name, engine::Transform* row, const char* icon) {
  GameObject* slot = kit::Rect(name, row, {0, 0}, {ButtonSlotView::WIDTH, BUTTON_SIZE});
  engine::Button* button =
      kit::IconButton("Button", slot->transform(), {0, 0}, BUTTON_SIZE, icon, "button_round_orange");
  ThemeComp::Attach(button->gameObject(), ThemeComp::SlotType::TOP_BTN_BG);
  auto* view = slot->AddComponent<ButtonSlotView>();
  view->button = button;
  return view;
}

template <class View>
AssetSlotView* AssetSlot(const char* name, engine::Transform* bar, float x,
                         View* (*make)(engine::Transform*, engine::Vector2)) {
  GameObject* slot = kit::Pinned(name, bar, {1, 0.5f}, {x, 0}, CurrencyDisplayTemplate::SIZE);
  auto* view = slot->AddComponent<AssetSlotView>();
  View* display = make(slot->transform(), {0, 0});
  // The factory hands back just the view, so the button is looked up on the view's own object,
  // which is where the pill template puts it.
  view->button = engine::Ref<engine::Button>(display->gameObject()->template GetComponent<engine::Button>());
  return view;
}

}  // namespace

void CommonTopLayerTemplate::Register() { engine::Resources::RegisterTemplate(CommonTopLayer::PATH, &Build); }

GameObject* CommonTopLayerTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch("Common_Top_Layer", parent);
  root->SetActive(false);
  // While hidden the bar lets every touch through to what lies below.
  root->AddComponent<engine::CanvasGroup>();

  GameObject* bar = kit::Band("Bar", root->transform(), 1.0f, 0.0f, BAR_HEIGHT);
  bar->AddComponent<engine::CanvasGroup>();
  GameObject* back = kit::Stretch("Bg", bar->transform());
  kit::Sprite(back, "topbar_bg");

  GameObject* row = kit::Pinned("Buttons", bar->transform(), {0, 0.5f}, {36, 0}, {560, BUTTON_SIZE});
  kit::Row(row, 34, engine::TextAnchor::MiddleLeft);

  auto* layer = root->AddComponent<CommonTopLayer>();
  layer->backSlot = Slot("BackSlot", row->transform(), "icon_back");
  layer->settingSlot = Slot("SettingSlot", row->transform(), "icon_settings");
  layer->helpSlot = Slot("HelpSlot", row->transform(), "icon_help");
  layer->mapSlot = Slot("MapSlot", row->transform(), "icon_map");
  layer->moneySlot = AssetSlot<GameMoneyView>("MoneySlot", bar->transform(), -36, &CurrencyDisplayTemplate::Money);
  // Both currency slots are offset from the bar's right edge. This one lands at -36 - 270 - 70 =
  // -376, one pill width plus a gap of 70 to the left of the money slot.
  layer->energySlot = AssetSlot<GameEnergyView>(
      "EnergySlot", bar->transform(), -36 - CurrencyDisplayTemplate::SIZE.x - 70, &CurrencyDisplayTemplate::Energy);

  auto* clips = root->AddComponent<engine::Animation>();
  auto show = kit::Clip("anim_CommonTop_show", 0.2f);
  // The clips sit on the root and find their target by path, so this string must match the name
  // given to the bar object above.
  show->Alpha("Bar", {{0.0f, 0.0f}, {0.2f, 1.0f}});
  auto hide = kit::Clip("anim_CommonTop_hide", 0.2f);
  hide->Alpha("Bar", {{0.0f, 1.0f}, {0.2f, 0.0f}});
  clips->AddClip(show);
  clips->AddClip(hide);
  root->SetActive(true);
  return root;
}
