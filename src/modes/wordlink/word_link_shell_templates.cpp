/*
 * Registers the builders of the dialogs around a word-link level and builds the how-to-play popups
 * itself. Settlement and map dialogs come from shared stack templates, given the mode's view and
 * dialog types. A how-to-play dialog starts as a list of Page records, which BuildPagedHowToPlay
 * turns into a clipped strip of pages wired to a PageSwitchView. The mode's view and dialog
 * components go on the root last, when the parts they work with are in place.
 */
#include "modes/wordlink/word_link_shell_templates.h"

#include <string>
#include <vector>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/wordlink/word_link_shells.h"
#include "screens/stack/main_stack_map_dialog_template.h"
#include "screens/stack/main_stack_settlement_dialog_template.h"
#include "ui/page_switch_item.h"
#include "ui/page_switch_view.h"
#include "ui/page_view.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using kit::Rect;

// Shared by the mask, the content, the pages and the pager's own page size; they must agree, or a
// page would be cut or a neighbour would show.
constexpr Vector2 PAGE_SIZE{760, 720};
constexpr Vector2 PICTURE_SIZE{600, 300};

// A page's picture: letter tiles (the wheel's or the board's), each on its sprite, in a row.
struct Picture {
  const char* tile;
  std::string letters;
  // A gap in the letters ("C.T") leaves an empty cell.
  const char* emptyTile;
};

// The icon must be "" for none, not null, since BuildPicture reads its first character.
struct Page {
  Picture picture;
  const char* icon;  // shown after the letters; none when empty
  const char* text;
};

// Tiles follow the order of the letters, with the icon last. "C.T" gives a tile with C, an empty
// cell without a label, and a tile with T.
void BuildPicture(engine::Transform* parent, const Page& page) {
  GameObject* row = Rect("Picture", parent, {0, 150}, PICTURE_SIZE);
  kit::Row(row, 16.0f);
  for (char c : page.picture.letters) {
    // The row places the tiles, so their own position stays zero. Three tiles of 110 with gaps of
    // 16 take 362, and an icon of 120 brings that to 498 of the 600 available; a fourth letter
    // beside an icon would need 624.
    GameObject* tile = Rect("Tile", row->transform(), {0, 0}, {110, 110});
    const bool empty = c == '.';
    // The emptyTile sprite is used for '.' alone, so a picture such as "CAT" never shows it.
    kit::Sprite(tile, empty ? page.picture.emptyTile : page.picture.tile);
    if (!empty) kit::Label(Rect("Letter", tile->transform(), {0, 4}, {90, 90}), "button", std::string(1, c), "ink");
  }
  if (*page.icon) {
    GameObject* icon = Rect("Icon", row->transform(), {0, 0}, {120, 120});
    kit::Sprite(icon, page.icon)->SetPreserveAspect(true);
  }
}

// The popup with a pager of `pages` between two arrows, the dots and a "1/3" count under it.
template <class TView, class TDialog>
GameObject* BuildPagedHowToPlay(engine::Transform* parent, const std::vector<Page>& pages) {
  // The root takes its name from the dialog type, so TView and TDialog have to be the pair of one
  // mode.
  GameObject* root = kit::Stretch(TDialog::TEMPLATE_NAME, parent);
  // The group first: the open clip fades it, not the clear fill that keeps touches off the board.
  root->AddComponent<engine::CanvasGroup>();
  kit::Fill(root, "ink", 0.0f, true);
  kit::Popup popup = kit::PopupFrame(root, {960, 1160}, "How to Play");
  engine::Transform* panel = popup.panel->transform();

  // The pager takes the swipes over the whole page area.
  GameObject* pagerGo = Rect("Pager", panel, {0, 40}, {PAGE_SIZE.x + 40, PAGE_SIZE.y + 40});
  // This clear fill is 40 larger than a page both ways, so a swipe may begin 20 outside the page's
  // edge.
  kit::Fill(pagerGo, "white", 0.0f, true);
  GameObject* mask = Rect("Mask", pagerGo->transform(), {0, 0}, PAGE_SIZE);
  // Clips the strip, so pages beside the current one stay out of sight while the content moves.
  mask->AddComponent<engine::RectMask2D>();
  GameObject* content = Rect("Content", mask->transform(), {0, 0}, PAGE_SIZE);
  auto* pager = pagerGo->AddComponent<PageSwitchView>();
  pager->maskTrans = mask->transformAs<engine::RectTransform>();
  pager->content = content->transformAs<engine::RectTransform>();
  pager->pageSize = PAGE_SIZE;
  pager->pagePending = {0, 0};
  // Space between pages is sideways only, as they turn left and right.
  pager->pageSpace = {60, 0};
  // The order of the list is the order of the pages. They are all made at the same spot, and
  // placing them side by side is left to the pager.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    GameObject* pageGo = Rect("Page" + std::to_string(i + 1), content->transform(), {0, 0}, PAGE_SIZE);
    BuildPicture(pageGo->transform(), pages[i]);
    kit::Label(Rect("Text", pageGo->transform(), {0, -170}, {PAGE_SIZE.x - 40, 300}), "body", pages[i].text, "ink");
    pager->pages.emplace_back(pageGo->AddComponent<PageView>());
  }

  pager->leftBtn = kit::IconButton("LeftButton", panel, {-410, 40}, 96, "icon_back", "button_round_blue");
  pager->rightBtn = kit::IconButton("RightButton", panel, {410, 40}, 96, "icon_back", "button_round_blue");
  // One arrow sprite: the right arrow is the left one turned round.
  pager->rightBtn.Get()->transform()->Find("Icon")->SetLocalScale({-1, 1, 1});

  GameObject* dots = Rect("Dots", panel, {0, -380}, {400, 40});
  pager->itemTempParent = dots->transform();
  // Captures nothing, so the pager can call it to make dots long after this function has returned.
  pager->itemTemp.build = [](engine::Transform* p) {
    GameObject* dot = Rect("Dot", p, {0, 0}, {26, 26});
    auto* item = dot->AddComponent<PageSwitchItem>();
    GameObject* on = kit::Stretch("On", dot->transform());
    kit::Sprite(on, "red_point");
    GameObject* off = kit::Stretch("Off", dot->transform());
    // The unlit dot is the lit one's sprite, tinted grey and half clear.
    kit::Sprite(off, "red_point", engine::Color(0.45f, 0.42f, 0.5f, 0.45f));
    item->onGo = on;
    item->offGo = off;
    // A dot starts hidden and has to be switched on by whoever puts it to use.
    dot->SetActive(false);
    return dot;
  };
  // "1/1" merely fills the label until the pager writes the real count.
  pager->pageText = kit::Label(Rect("PageText", panel, {0, -440}, {200, 60}), "counter", "1/1", "ink");

  // The view has its close button before the dialog is added, so the dialog never meets a view
  // without one.
  auto* view = root->AddComponent<TView>();
  view->closeButton = popup.close;
  root->AddComponent<TDialog>();
  return root;
}

}  // namespace

// Hands over builder functions, not finished screens: each path is tied to a function that builds
// the dialog under a given parent. A path must stay with the view and dialog types of its own
// mode.
void WordLinkShellTemplates::Register() {
  engine::Resources::RegisterTemplate(
      CROSS_SETTLEMENT_PATH,
      &MainStackSettlementDialogTemplate::BuildFreeMode<MainCrossSettlementView, MainCrossSettlementDialog>);
  engine::Resources::RegisterTemplate(
      CONNECT_SETTLEMENT_PATH,
      &MainStackSettlementDialogTemplate::BuildFreeMode<MainConnectSettlementView, MainConnectSettlementDialog>);
  engine::Resources::RegisterTemplate(CROSS_MAP_PATH,
                                      &MainStackMapDialogTemplate::BuildMode<MainCrossMapView, MainCrossMapDialog>);
  engine::Resources::RegisterTemplate(CONNECT_MAP_PATH,
                                      &MainStackMapDialogTemplate::BuildMode<MainConnectMapView, MainConnectMapDialog>);
  engine::Resources::RegisterTemplate(CROSS_HOW_TO_PLAY_PATH, &BuildCrossHowToPlay);
  engine::Resources::RegisterTemplate(CONNECT_HOW_TO_PLAY_PATH, &BuildConnectHowToPlay);
}

// The pages go from the wheel to the grid to the coins. The gap in "C.T" shows a grid word with
// one letter still to find.
GameObject* WordLinkShellTemplates::BuildCrossHowToPlay(engine::Transform* parent) {
  return BuildPagedHowToPlay<MainCrossHowToPlayView, MainCrossHowToPlayDialog>(
      parent, {
                  {{"wheel_letter", "CAT", "cell"},
                   "",
                   "Drag over the letters of the wheel to spell a word, then lift your finger."},
                  {{"cell_filled", "C.T", "cell"},
                   "",
                   "Each word of the grid has its place across or down; words that cross share a letter."},
                  {{"cell_filled", "COW", "cell"},
                   "icon_coin",
                   "Coins on the grid are yours when their word is spelled. Stuck? The hints reveal letters for you."},
              });
}

// Here the rows replace the grid, and "TO." ends in an empty cell to show a row not yet filled.
GameObject* WordLinkShellTemplates::BuildConnectHowToPlay(engine::Transform* parent) {
  return BuildPagedHowToPlay<MainConnectHowToPlayView, MainConnectHowToPlayDialog>(
      parent,
      {
          {{"wheel_letter", "TEN", "cell"},
           "",
           "Drag over the letters of the wheel to spell a word, then lift your finger."},
          {{"cell_filled", "ONE", "cell"}, "", "Every row is a word to find: a word you spell flies into its row."},
          {{"cell_filled", "TO.", "cell"},
           "icon_coin",
           "Rows with coins pay them when filled. Stuck? The hints reveal letters for you."},
      });
}
