/*
 * Builds the skins tab as a tree of objects in code. Register ties Build to the template path;
 * Build makes the title band and the list, and hands the list BuildRow as the maker of its rows,
 * each with three cells from BuildCell. Each level keeps references to the parts it made in a view
 * component, and the dialog reaches them through it. Skin names, conditions and progress get no
 * values here.
 */
#include "screens/meta/main_skin_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "data/localization_manager.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/render/sprite_atlas.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/meta/main_skin_dialog.h"

using engine::GameObject;
using kit::Rect;

namespace {

// Columns stand 340 apart, so cells 320 wide leave gaps of 20. A thumbnail 276 wide leaves 22 on
// each side, the same as its offset from the card's top.
constexpr engine::Vector2 kCell{320, 580};
constexpr engine::Vector2 kThumb{276, 430};

SkinItemView* BuildCell(engine::Transform* parent, int col) {
  // Columns 0, 1 and 2 land at x = -340, 0 and 340.
  GameObject* cell = Rect("Cell" + std::to_string(col), parent, {-340.0f + 340.0f * col, 0}, kCell);
  // The open clip scales this inner object, so the cell itself keeps its size and place in the row
  // while the card pops up.
  GameObject* root = kit::Stretch("Root", cell->transform());
  engine::Image* card = kit::Sprite(root, "panel", engine::Color{}, true);
  engine::Button* button = kit::Button(root);
  button->SetTargetGraphic(card);

  GameObject* thumbGo = kit::Pinned("Thumb", root->transform(), {0.5f, 1}, {0, -22}, kThumb);
  engine::Image* thumb = thumbGo->AddComponent<engine::Image>();
  thumb->SetPreserveAspect(true);

  GameObject* unlock = kit::Stretch("Unlock", root->transform());
  engine::Text* name = kit::Label(kit::Pinned("Name", unlock->transform(), {0.5f, 0}, {0, 24}, {290, 90}), "body", "");

  // Made after the thumbnail so that it draws over it; the shade repeats the thumbnail's anchor,
  // offset and size to cover exactly the picture.
  GameObject* locked = kit::Stretch("Locked", root->transform());
  // Nearly opaque, so that the white caption reads whatever the picture under it.
  kit::Fill(kit::Pinned("Shade", locked->transform(), {0.5f, 1}, {0, -22}, kThumb), "slateDark", 0.95f);
  kit::Sprite(Rect("Lock", locked->transform(), {0, 110}, {120, 120}), "icon_lock")->SetPreserveAspect(true);
  engine::Text* lockedName = kit::Label(Rect("LockedName", locked->transform(), {0, 10}, {260, 60}), "counter", "");
  engine::Text* condition =
      kit::Label(Rect("Condition", locked->transform(), {0, -50}, {250, 110}), "caption", "", "white");
  condition->SetHorizontalOverflow(engine::HorizontalWrapMode::Wrap);
  GameObject* bar = Rect("Progress", locked->transform(), {0, -130}, {240, 30});
  kit::Sprite(bar, "progress_track");
  // The fill is 8 smaller than its track in both directions, which leaves a rim of 4. Progress
  // shows as a filled share from the left: at one half, 116 of the 232 are drawn.
  engine::Image* fill = kit::Sprite(Rect("Fill", bar->transform(), {0, 0}, {232, 22}), "progress_fill");
  fill->SetType(engine::Image::Type::Filled);
  fill->SetFillMethod(engine::Image::FillMethod::Horizontal);
  fill->SetFillOrigin(static_cast<int>(engine::Image::OriginHorizontal::Left));

  // Reaches 168 across and 298 up from the centre of a card whose half size is 160 by 290, so the
  // mark overhangs the top right corner by 8.
  GameObject* select = Rect("InUse", root->transform(), {120, 250}, {96, 96});
  kit::Sprite(select, "icon_check")->SetPreserveAspect(true);

  auto open = kit::Clip("anim_skin_cell-open", 0.3f);
  // Grows from nothing to 108% at 0.2 s, then settles at full size at 0.3 s.
  open->Scale("", {{0.0f, {0, 0, 1}}, {0.2f, {1.08f, 1.08f, 1}}, {0.3f, {1, 1, 1}}});
  auto* player = root->AddComponent<engine::Animation>();
  player->playAutomatically = false;
  player->AddClip(open);

  auto* view = cell->AddComponent<SkinItemView>();
  view->skinImage = thumb;
  view->selectGo = select;
  view->rootGo = root;
  view->button = button;
  view->lockedGo = locked;
  view->unlockGo = unlock;
  view->nameText = name;
  view->lockedNameText = lockedName;
  view->conditionText = condition;
  view->progressBarGo = bar;
  view->progressBarFg = fill;
  button->onClick().AddListener(view, [view] { view->OnButtonClick(); });
  return view;
}

}  // namespace

void MainSkinDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* MainSkinDialogTemplate::BuildRow(engine::Transform* parent) {
  // The row is 610 high for cells of 580, which keeps 30 free between rows.
  GameObject* row = Rect(MainSkinDialog::ROW_TEMPLATE, parent, {0, 0}, {1020, kCell.y + 30});
  auto* view = row->AddComponent<SkinRowItemView>();
  for (int col = 0; col < 3; ++col) view->itemList[static_cast<std::size_t>(col)] = BuildCell(row->transform(), col);
  return row;
}

GameObject* MainSkinDialogTemplate::Build(engine::Transform* parent) {
  LocalizationManager* texts = LocalizationManager::Instance();
  GameObject* root = kit::Stretch(MainSkinDialog::TEMPLATE_NAME, parent);
  GameObject* band = kit::Band("TitleBand", root->transform(), 1, -190, 120);
  kit::Label(kit::Stretch("Title", band->transform()), "title", texts->Translate("TID_UI_SKIN_TITLE"));

  GameObject* listGo = kit::Stretch("SkinList", root->transform());
  auto* listRt = listGo->transformAs<engine::RectTransform>();
  // Keeps the list 230 above the bottom and 320 below the top: of a height of 1920, 1370 remain,
  // enough for two rows and part of a third.
  listRt->SetOffsetMin({0, 230});
  listRt->SetOffsetMax({0, -320});
  engine::ListView* list = kit::List(listGo, true);
  list->AddTemplate(MainSkinDialog::ROW_TEMPLATE, [](engine::Transform* p) { return BuildRow(p); });

  auto* view = root->AddComponent<MainSkinView>();
  view->openSound.clear();
  view->closeSound.clear();
  view->defaultSkinSprite = engine::SpriteAtlas::Find("panel_dark");
  view->listView = list;
  // Added once the view is filled, so the dialog does not meet a view with missing parts.
  root->AddComponent<MainSkinDialog>();
  return root;
}
