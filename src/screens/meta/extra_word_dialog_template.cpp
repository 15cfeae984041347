/*
 * Builds two object trees by hand for the engine's template registry: the extra-word pop-up and a
 * single word row. Register ties each builder to its path, and the pop-up hands the row's path to
 * its view as a string, so rows are not made here and the list starts empty. The pop-up is layered
 * as a masked viewport around a top-pinned content column, with the view's references pointing
 * into that tree. Register has to run before either path is looked up.
 */
#include "screens/meta/extra_word_dialog_template.h"

#include "core/template_kit.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "screens/meta/extra_word_dialog.h"

using engine::GameObject;
using kit::Rect;

void ExtraWordDialogTemplate::Register() {
  engine::Resources::RegisterTemplate(PATH, &Build);
  engine::Resources::RegisterTemplate(ROW_PATH, &BuildRow);
}

GameObject* ExtraWordDialogTemplate::BuildRow(engine::Transform* parent) {
  // The face is 120 - 16 = 104 units high, while the view is told the full 120 as rowHeight.
  GameObject* row = Rect("Extra_Word_Item", parent, {0, 0}, {700, ROW_HEIGHT - 16});
  engine::Image* face = kit::Sprite(row, "answer_row", engine::Color{}, true);
  engine::Button* button = kit::Button(row);
  button->SetTargetGraphic(face);
  auto* item = row->AddComponent<ExtraWordItemView>();
  // The word in the letters of the blocks it was spelled from, set apart one by one, ink on the cream
  // row with no ring: a ring of ink round ink letters ran them into one another. The row's height
  // sets the size.
  item->wordText = kit::Label(kit::Stretch("Word", row->transform(), 14), "blockLetter", "");
  item->wordText->SetFontSize(WORD_SIZE);
  item->wordText->SetResizeTextMaxSize(WORD_SIZE);
  item->wordText->SetCharacterSpacing(WORD_SPACING);
  // With rich text off, a word is drawn letter for letter and no part of it is read as markup.
  item->wordText->SetSupportRichText(false);
  item->button = button;
  return row;
}

GameObject* ExtraWordDialogTemplate::Build(engine::Transform* parent) {
  LocalizationManager* texts = LocalizationManager::Instance();
  GameObject* root = kit::Stretch(ExtraWordDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {900, 1100}, texts->Translate("TID_UI_EXTRA_WORDS_TITLE"));

  GameObject* viewport = Rect("Words", popup.panel->transform(), {0, -40}, {760, 860});
  kit::Fill(viewport, "white", 0.0f, true);
  viewport->AddComponent<engine::RectMask2D>();
  GameObject* content = kit::Pinned("Content", viewport->transform(), {0.5f, 1}, {0, 0}, {760, 0});
  kit::Column(content, 0);
  auto* scroll = viewport->AddComponent<engine::ScrollRect>();
  // Content and viewport are both 760 wide, so there is nothing to scroll sideways.
  scroll->SetHorizontal(false);
  scroll->SetViewport(viewport->transformAs<engine::RectTransform>());
  scroll->SetContent(content->transformAs<engine::RectTransform>());

  GameObject* empty = Rect("Empty", popup.panel->transform(), {0, -40}, {700, 300});
  kit::Label(empty, "body", "No extra words yet.\nSpell a word of the list that is not an answer to find one.");
  empty->GetComponent<engine::Text>()->SetRaycastTarget(false);
  // Starts hidden; the view's emptyState is the handle for showing it.
  empty->SetActive(false);

  auto* view = root->AddComponent<ExtraWordView>();
  view->emptyState = empty;
  view->wordItem = ROW_PATH;
  view->rowHeight = ROW_HEIGHT;
  view->wordItemRoot = content->transformAs<engine::RectTransform>();
  view->closeButton = popup.close;
  root->AddComponent<ExtraWordDialog>();
  return root;
}
