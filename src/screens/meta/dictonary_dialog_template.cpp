/*
 * Builds the dictionary popup in code: a page area that holds a single page and a pager in the
 * same place, with a bar of arrows and a page label below. Both kinds of page come from BuildPage,
 * so a word looks the same in either layout. Build leaves both layouts in place and passes
 * references to DictionaryView; the dialog then shows one and hides the other.
 */
#include "screens/meta/dictonary_dialog_template.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/template_kit.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "screens/meta/dictonary_dialog.h"

using engine::GameObject;
using kit::Rect;

namespace {

// The page area of the panel below (960 x 1240 less its margins): one page fills it.
constexpr engine::Vector2 kPageSize{925, 1025};

}  // namespace

void DictonaryDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* DictonaryDialogTemplate::BuildPage(engine::Transform* parent) {
  // The size is the page area with the pager bar shown: 960 - 2 * 17.5 = 925 wide and 1240 - 95 -
  // 120 = 1025 high. A change to the panel or its insets in Build has to be carried over to
  // kPageSize.
  GameObject* page = Rect(DictonaryDialog::PAGE_TEMPLATE, parent, {0, 0}, kPageSize);
  kit::ScrollingText text = kit::ScrollText(page, "body");
  // The definitions begin with two empty lines: the word's band sits over them.
  GameObject* band = kit::Pinned("TitleBand", page->transform(), {0.5f, 1}, {0, 0}, {kPageSize.x, 100});
  kit::Fill(band, "cream");
  engine::Text* title = kit::Label(kit::Stretch("Title", band->transform()), "counter", "", "grapeDark");
  // Shows the word literally, even if it contains characters that would read as markup.
  title->SetSupportRichText(false);

  GameObject* waiting = Rect("Waiting", page->transform(), {0, 0}, {160, 160});
  // Eight dots in a ring of radius 60, 45 degrees apart, with the fill value rising from 0.3 to
  // 1.0. Dot 2, for example, sits at about (0, 60) with 0.5.
  for (int i = 0; i < 8; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 8.0f;
    kit::Fill(
        Rect("Dot" + std::to_string(i), waiting->transform(), {60.0f * std::cos(a), 60.0f * std::sin(a)}, {22, 22}),
        "grape", 0.3f + 0.1f * static_cast<float>(i));
  }
  GameObject* logo = kit::Pinned("Logo", page->transform(), {1, 0}, {-20, 16}, {300, 50});
  kit::Label(logo, "caption", "Quillmoor Dictionary", engine::TextAnchor::MiddleRight);

  auto* item = page->AddComponent<DictionaryItemView>();
  item->title = title;
  item->content = text.text;
  // The same scroll view that the drag code switches on and off and LateUpdate returns to its top.
  item->scroll = text.scroll;
  item->waiting = waiting;
  item->logo = logo;
  // The waiting mark stays visible while the logo is hidden, so a new page begins in its loading
  // look.
  logo->SetActive(false);
  return page;
}

GameObject* DictonaryDialogTemplate::Build(engine::Transform* parent) {
  LocalizationManager* texts = LocalizationManager::Instance();
  GameObject* root = kit::Stretch(DictonaryDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {960, 1240}, texts->Translate("TID_UI_DICTIONARY_TITLE"));
  engine::Transform* panel = popup.panel->transform();

  GameObject* area = kit::Stretch("ScrollView", panel);
  auto* areaRt = area->transformAs<engine::RectTransform>();
  // The lower inset of 95 makes room for the pager bar. The dialog sets this value again for
  // several words and lowers it to 17.5 for a single page.
  areaRt->SetOffsetMin({17.5f, 95.0f});
  areaRt->SetOffsetMax({-17.5f, -120.0f});
  kit::Fill(area, "white", 0.35f);

  GameObject* single = BuildPage(area->transform());
  auto* singleRt = single->transformAs<engine::RectTransform>();
  // Anchored to the area's corners with no size difference, the single page follows the area when
  // the dialog changes its lower inset: at 17.5 it grows from 1025 to 1102.5 high, which the fixed
  // size from BuildPage would not do.
  singleRt->SetAnchors({0, 0}, {1, 1});
  singleRt->SetSizeDelta({0, 0});

  GameObject* pagerGo = kit::Stretch("Pager", area->transform());
  engine::ListView* pager = kit::List(pagerGo, false);
  // Page turns work by setting a snap target, so the pager depends on snapping being on.
  pager->snapEnabled = true;
  // Registered under the name that OnGetItemByIndex passes to NewItem; the two have to stay the
  // same.
  pager->AddTemplate(DictonaryDialog::PAGE_TEMPLATE, [](engine::Transform* p) { return BuildPage(p); });
  // The pager's own drags would fight the pages' swipe: pages turn by code.
  pagerGo->GetComponent<engine::ScrollRect>()->SetHorizontal(false);

  GameObject* bottom = kit::Pinned("Bottom", panel, {0.5f, 0}, {0, 10}, {900, 90});
  engine::Button* prev =
      kit::IconButton("PrevButton", bottom->transform(), {-300, 0}, 84, "icon_back", "button_round_blue");
  engine::Button* next =
      kit::IconButton("NextButton", bottom->transform(), {300, 0}, 84, "icon_back", "button_round_blue");
  // Mirrors the back icon so that it points forward. Only the icon is flipped, not the button
  // around it.
  next->gameObject()->transform()->Find("Icon")->SetLocalScale({-1, 1, 1});
  engine::Text* pageText = kit::Label(Rect("PagText", bottom->transform(), {0, 0}, {300, 80}), "counter", "1/1", "ink");

  auto* view = root->AddComponent<DictionaryView>();
  view->title = popup.title;
  view->closeButton = popup.close;
  view->scrollView = areaRt;
  view->bottom = bottom;
  view->PagText = pageText;
  view->prevButton = prev;
  view->nextButton = next;
  view->listView = pager;
  // Refers to the page outside the pager; pages inside it are reached through the list.
  view->itemView = single->GetComponent<DictionaryItemView>();
  root->AddComponent<DictonaryDialog>();
  return root;
}
