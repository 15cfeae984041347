/*
 * Builds the Stack level map from code: a scrolling list of chapters, a thin scroll bar and a
 * locate button. BuildFrame sets up the list and gives it BuildChapterItem as the factory for its
 * rows. Each row is built once with all its section and level slots, and its parts are stored in a
 * MapChapterItem that can fill, show or hide them later. Frame carries the list and the locate
 * button to the view through Wire.
 */
#include "screens/stack/main_stack_map_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/list_view.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "screens/stack/main_stack_map_dialog.h"
#include "screens/base/map_list_items.h"

namespace {

using engine::GameObject;
using kit::Pinned;
using kit::Rect;

constexpr float ITEM_WIDTH = 1000.0f;
// A row starts at the collapsed height, and everything in its body is placed below this line.
constexpr float HEADER = MapChapterItem::COLLAPSED_HEIGHT;
// With a gap of 16 the pitch is 192, so five sections span 4 * 192 + 176 = 944 and fit the item
// width of 1000.
constexpr float SECTION_W = 176.0f;
constexpr float SECTION_H = 120.0f;
constexpr float LEVEL_H = 50.0f;
constexpr float LEVEL_GAP = 6.0f;
constexpr float LOCATE_SIZE = 130.0f;
constexpr float LOCATE_Y = 120.0f;
// The locate button's top edge is at 120 + 65 = 185; a margin of 15 puts the list's lower end at
// 200. Changing the button's size or height moves the list with it.
constexpr float LIST_BOTTOM = LOCATE_Y + LOCATE_SIZE / 2 + 15.0f;

// A rectangle hung from the top centre of its parent, `top` units down.
GameObject* Hung(std::string name, engine::Transform* parent, float top, engine::Vector2 size) {
  // Local y grows upward, so a distance down becomes a negative y.
  return Pinned(std::move(name), parent, {0.5f, 1.0f}, {0, -top}, size);
}

MapSectionItem* SectionSlot(engine::Transform* parent, int i) {
  // Slot 2 sits at x 0 and slot 0 at -384, so the row is centred for five slots. Another slot
  // count needs another middle value here.
  const float x = (static_cast<float>(i) - 2.0f) * (SECTION_W + 16.0f);
  GameObject* go = Rect("Section" + std::to_string(i), parent, {x, 0}, {SECTION_W, SECTION_H});
  auto* item = go->AddComponent<MapSectionItem>();

  // The open and the locked look are two separate subtrees filling the same area, so switching
  // state means activating one and deactivating the other. Each has its own number label, both
  // counting from 1.
  GameObject* unlock = kit::Stretch("Unlock", go->transform());
  engine::Image* face = kit::Sprite(unlock, "button_blue", engine::Color{}, true);
  kit::Label(Rect("Number", unlock->transform(), {0, 12}, {120, 70}), "button", std::to_string(i + 1));
  // The check mark and the empty star share one centre, so only one of them should be active at a
  // time.
  GameObject* on = Rect("Passed", unlock->transform(), {58, 38}, {50, 50});
  kit::Sprite(on, "icon_check")->SetPreserveAspect(true);
  GameObject* off = Rect("Open", unlock->transform(), {58, 38}, {44, 44});
  kit::Sprite(off, "star_off")->SetPreserveAspect(true);

  GameObject* lock = kit::Stretch("Locked", go->transform());
  kit::Sprite(lock, "button_grey", engine::Color{}, true);
  kit::Label(Rect("Number", lock->transform(), {-22, 12}, {80, 70}), "button", std::to_string(i + 1), "cream");
  GameObject* lockIcon = Rect("Lock", lock->transform(), {38, 12}, {56, 56});
  kit::Sprite(lockIcon, "icon_lock")->SetPreserveAspect(true);

  // Created last so it is drawn over both states, and larger than the slot so its edge shows
  // around it.
  GameObject* selected = Rect("Selected", go->transform(), {0, 4}, {SECTION_W + 24, SECTION_H + 20});
  kit::Sprite(selected, "map_section_selected");

  // The button is on the slot itself, not in a state subtree, so it remains whichever look is
  // active.
  engine::Button* button = kit::Button(go);
  button->SetTargetGraphic(face);
  item->unlockStateGo = unlock;
  item->lockStateGo = lock;
  item->selectedGo = selected;
  item->lockGo = lockIcon;
  item->iconOnGo = on;
  item->iconOffGo = off;
  item->button = button;
  return item;
}

MapLevelItem* LevelSlot(engine::Transform* parent, int j) {
  // The row pitch is 50 + 6 = 56, so row 3 hangs 168 units below the top of the level block.
  GameObject* go = Hung("Level" + std::to_string(j), parent, static_cast<float>(j) * (LEVEL_H + LEVEL_GAP),
                        {ITEM_WIDTH - 80, LEVEL_H});
  auto* item = go->AddComponent<MapLevelItem>();
  engine::Image* face = kit::Sprite(go, "map_level_row", engine::Color{}, true);
  engine::Button* button = kit::Button(go);
  button->SetTargetGraphic(face);
  // The text runs from -420 to 380 and the lock starts at 396, so a long text does not reach under
  // the lock. It stays empty until the row is given a level.
  engine::Text* text = kit::Label(Rect("Text", go->transform(), {-20, 2}, {ITEM_WIDTH - 200, LEVEL_H - 8}), "caption",
                                  "", "ink", engine::TextAnchor::MiddleLeft);
  GameObject* lock = Rect("Lock", go->transform(), {(ITEM_WIDTH - 80) / 2 - 44, 2}, {40, 40});
  kit::Sprite(lock, "icon_lock")->SetPreserveAspect(true);
  item->button = button;
  item->levelText = text;
  item->lockGo = lock;
  return item;
}

}  // namespace

void MainStackMapDialogTemplate::Register() { engine::Resources::RegisterTemplate(MainStackMapDialog::PATH, &Build); }

// Builds one chapter row for the list. The collapsed size covers only the header; the sections and
// levels hang below it and come into the row's bounds only when its height grows.
GameObject* MainStackMapDialogTemplate::BuildChapterItem(engine::Transform* parent) {
  GameObject* root =
      engine::GameObject::CreateWith<engine::RectTransform>(BaseMapDialog<MainStackMapView>::CHAPTER_ITEM, parent);
  root->transformAs<engine::RectTransform>()->SetSizeDelta({ITEM_WIDTH, HEADER});
  auto* item = root->AddComponent<MapChapterItem>();
  auto* mask = root->AddComponent<engine::RectMask2D>();
  // When enabled, the mask cuts the body off at the row's current height. It starts disabled and
  // is handed to the item, which can switch it.
  mask->SetEnabled(false);

  // Bg1 stretches with the row and so backs the opened body, while Bg2 keeps the header's height
  // at the top.
  GameObject* bg1 = kit::Stretch("Bg1", root->transform());
  kit::Sprite(bg1, "panel_dark");
  GameObject* bg2 = Hung("Bg2", root->transform(), 0, {ITEM_WIDTH, HEADER});
  kit::Sprite(bg2, "map_chapter_bar");

  // The header's button is a sibling of its texts: a locked chapter hides the button, not its name.
  GameObject* header = Hung("Header", root->transform(), 0, {ITEM_WIDTH, HEADER});
  GameObject* hitGo = Hung("HeaderButton", root->transform(), 0, {ITEM_WIDTH, HEADER});
  // Fully transparent but still able to take touches, so the whole header width can be tapped.
  engine::Image* hit = kit::Fill(hitGo, "white", 0.0f, true);
  engine::Button* button = kit::Button(hitGo);
  // With an invisible target there is nothing to tint or swap on press.
  button->SetTransition(engine::Selectable::Transition::None);
  button->SetTargetGraphic(hit);
  // The name ends at x -10, the range covers 50 to 350, and the marks start at about 420, so the
  // three never overlap.
  engine::Text* name = kit::Label(Rect("Name", header->transform(), {-230, 0}, {440, 60}), "counter", "CHAPTER 1",
                                  "cream", engine::TextAnchor::MiddleLeft);
  engine::Text* range = kit::Label(Rect("Range", header->transform(), {200, 0}, {300, 56}), "counter", "1 - 50",
                                   "goldLight", engine::TextAnchor::MiddleRight);
  // The marks sit beside the header, outside its button, so a locked chapter still shows its lock.
  GameObject* passed = Rect("Passed", root->transform(), {0, 0}, {56, 56});
  GameObject* lock = Rect("Lock", root->transform(), {0, 0}, {52, 52});
  for (GameObject* mark : {passed, lock}) {
    auto* rt = mark->transformAs<engine::RectTransform>();
    // Anchored to the top right corner, so the marks stay level with the header's middle when the
    // row grows taller. Both use the same spot, so one at most should be active.
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({-52, -HEADER / 2});
  }
  kit::Sprite(passed, "icon_check")->SetPreserveAspect(true);
  kit::Sprite(lock, "icon_lock")->SetPreserveAspect(true);

  GameObject* sections = Hung("Sections", root->transform(), HEADER + 14, {ITEM_WIDTH, SECTION_H + 20});
  // The index is both the array position and the place from left to right, so sectionItems[0] is
  // the leftmost slot.
  for (int i = 0; i < MapChapterItem::SECTION_SLOTS; ++i) item->sectionItems[i] = SectionSlot(sections->transform(), i);

  // The sections' strip ends at HEADER + 154 and the levels start at HEADER + 170, leaving a gap
  // of 16. The height counts one gap per row, including a spare one after the last.
  GameObject* levels = Hung("Levels", root->transform(), HEADER + SECTION_H + 50,
                            {ITEM_WIDTH, MapChapterItem::LEVEL_SLOTS * (LEVEL_H + LEVEL_GAP)});
  for (int j = 0; j < MapChapterItem::LEVEL_SLOTS; ++j) item->levelItems[j] = LevelSlot(levels->transform(), j);

  item->bg1 = bg1;
  item->bg2 = bg2;
  item->nameText = name;
  item->rangeText = range;
  item->passedGo = passed;
  item->lockGo = lock;
  item->sectionRootGo = sections;
  item->levelsRootGo = levels;
  item->button = button;
  item->mask = mask;
  return root;
}

MainStackMapDialogTemplate::Frame MainStackMapDialogTemplate::BuildFrame(engine::Transform* root) {
  // The list runs from under the top bar down to the locate button, never under it (a chapter's
  // lock would hide there); its background takes the drags.
  GameObject* listGo = kit::Stretch("List", root);
  // The list stretches with the screen: its lower end stays 200 above the bottom and its upper end
  // 230 below the top.
  auto* listRt = listGo->transformAs<engine::RectTransform>();
  listRt->SetOffsetMin({0, LIST_BOTTOM});
  listRt->SetOffsetMax({0, -230});
  kit::Fill(listGo, "night", 0.0f, true);
  // Clips chapters that scroll beyond the list, so they do not show under the top bar or the
  // locate button.
  listGo->AddComponent<engine::RectMask2D>();
  // Fixed to the list's top centre with the rows' width and no height of its own yet.
  GameObject* content = Pinned("Content", listGo->transform(), {0.5f, 1.0f}, {0, 0}, {ITEM_WIDTH, 0});
  auto* scroll = listGo->AddComponent<engine::ScrollRect>();
  scroll->SetContent(content->transformAs<engine::RectTransform>());
  scroll->SetHorizontal(false);
  scroll->SetVertical(true);
  auto* list = listGo->AddComponent<engine::ListView>();
  list->vertical = true;
  list->spacing = 18.0f;
  list->buffer = 200.0f;
  // The list creates its rows through this function, so the chapter row needs no registered path.
  list->AddTemplate(BaseMapDialog<MainStackMapView>::CHAPTER_ITEM, &BuildChapterItem);
  // A thin bar along the right edge, over the list and under no finger: it only shows where the
  // view is in the chapters.
  GameObject* track = kit::Stretch("ScrollBar", root);
  auto* trackRt = track->transformAs<engine::RectTransform>();
  // Anchors and offsets make a bar 12 units wide, 10 from the right edge, and 20 short of the list
  // at both ends.
  trackRt->SetAnchors({1, 0}, {1, 1});
  trackRt->SetOffsetMin({-22, LIST_BOTTOM + 20});
  trackRt->SetOffsetMax({-10, -250});
  kit::Fill(track, "night", 0.25f);
  GameObject* handle = kit::Stretch("Handle", track->transform());
  kit::Fill(handle, "white", 0.75f);
  // The list gets the handle so it can move it; the track is plain decoration.
  list->scrollBarHandle = handle->transformAs<engine::RectTransform>();

  engine::Button* locate =
      kit::IconButton("LocateButton", root, {0, 0}, LOCATE_SIZE, "icon_map", "button_round_orange");
  auto* locateRt = locate->gameObject()->transformAs<engine::RectTransform>();
  // The button is created at the centre and then tied to the bottom right corner, so it keeps its
  // distance from that corner on any screen size.
  locateRt->SetAnchors({1, 0}, {1, 0});
  locateRt->SetAnchoredPosition({-100, LOCATE_Y});
  return {list, locate};
}

// Takes the base view type, so the same frame can serve any mode's view derived from it.
void MainStackMapDialogTemplate::Frame::Wire(BaseMapView& view) const {
  view.listView2 = list;
  view.locateButton = locate;
}

// Only the view and dialog types are specific to the Stack mode; the construction itself is shared
// through BuildMode.
GameObject* MainStackMapDialogTemplate::Build(engine::Transform* parent) {
  return BuildMode<MainStackMapView, MainStackMapDialog>(parent);
}
