/*
 * Looks up word definitions through a callback service and shows them on a single page or in a
 * snapping pager. Init records the words, wires the buttons and picks the layout, so the view has
 * to be set before it runs. An answer passes through Store into the shared maps and from there to
 * ShowPage, which picks the definition, a "no definition" line or no change. In the maps an empty
 * optional means no definition has arrived, while an entry in failed means the lookup ended
 * without one. Pages turn horizontal drags into calls to NextPag and PrevPag.
 */
#include "screens/meta/dictonary_dialog.h"

#include <cmath>

#include "core/game_utils.h"
#include "core/template_kit.h"
#include "data/localization_manager.h"
#include "engine/ascii.h"
#include "engine/game_object.h"
#include "engine/invariant.h"
#include "engine/ui/button.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "runtime/word_dictionary_manager.h"
#include "ui/common_top_layer.h"

// ---- DictionaryItemView ----

void DictionaryItemView::Start() { dialog = gameObject()->GetComponentInParent<DictonaryDialog>(); }

// Converts to the page's own coordinates, so that TURN_DISTANCE is compared in layout units rather
// than screen pixels.
engine::Vector2 DictionaryItemView::LocalPoint(engine::Vector2 screenPoint) const {
  engine::Vector2 local;
  if (auto* rt = gameObject()->transformAs<engine::RectTransform>()) {
    engine::ScreenPointToLocalPointInRectangle(*rt, screenPoint, &local);
  }
  return local;
}

void DictionaryItemView::OnBeginDrag(engine::PointerEventData& e) {
  // Remembered so that a second finger's movement is ignored by OnDrag.
  pointerId = e.pointerId;
  // Measured from the press: the drag threshold already took part of the way.
  startPos = LocalPoint(e.pressPosition);
  isTouchValid = true;
  // An earlier page turn may have left the scroll view disabled; a new drag has to be able to
  // scroll again.
  if (scroll) scroll->SetEnabled(true);
}

// The horizontal test comes first, so a move that passes the limit on both axes counts as a turn.
// The limit itself is excluded: a dx of -100 does nothing, -101 asks for the next page and 101 for
// the previous one.
void DictionaryItemView::OnDrag(engine::PointerEventData& e) {
  if (!isTouchValid || e.pointerId != pointerId) return;
  DictonaryDialog* owner = dialog.Get();
  const engine::Vector2 now = LocalPoint(e.position);
  const float dx = now.x - startPos.x;
  if (dx < -TURN_DISTANCE || dx > TURN_DISTANCE) {
    const bool turned = owner && (dx < 0 ? owner->NextPag() : owner->PrevPag());
    // At the first or last page the call returns false, and the drag stays live with scrolling on.
    // After a real turn the drag is spent, so one long swipe cannot turn several pages, and the
    // page being left stops scrolling under the finger.
    if (turned) {
      isTouchValid = false;
      if (scroll) scroll->SetEnabled(false);
    }
  } else if (std::abs(now.y - startPos.y) > TURN_DISTANCE) {
    // Vertical movement won, so the rest of this drag can no longer turn the page.
    isTouchValid = false;
  }
}

void DictionaryItemView::LateUpdate() {
  // A page that has left the view starts at its top when it comes back.
  auto* self = gameObject()->transformAs<engine::RectTransform>();
  auto* parent = self ? self->parent() : nullptr;
  auto* parentRt = parent ? parent->gameObject()->transformAs<engine::RectTransform>() : nullptr;
  engine::ScrollRect* s = scroll.Get();
  if (!self || !parentRt || !s) return;
  // The page's offset inside its parent plus the parent's own offset gives its place relative to
  // the visible area, whichever of the two is being moved.
  const float x = parentRt->anchoredPosition().x + self->anchoredPosition().x;
  const float width = self->rect().width;
  // Out of view means more than one page width away: at width 925, x = -925 is still left alone
  // and -926 is reset. The second test skips pages already at their top, where the normalized
  // position is 1.
  if ((x < -width || x > width) && s->verticalNormalizedPosition() < 1.0f) {
    // Turning the page by a drag disabled this scroll view, so it is enabled again along with the
    // reset.
    s->SetEnabled(true);
    s->SetVerticalNormalizedPosition(1.0f);
  }
}

void DictionaryItemView::ShowLoading() {
  if (title) title->SetText("");
  if (content) content->SetText("");
  if (waiting) waiting->SetActive(true);
  if (logo) logo->SetActive(false);
}

void DictionaryItemView::ShowText(const std::string& word, const std::string& text) {
  if (content) {
    content->SetText(text);
    // Has to follow SetText, since the content is sized to the text it holds at that moment.
    kit::FitContentToText(scroll.Get(), content.Get());
  }
  if (waiting) waiting->SetActive(false);
  if (logo) logo->SetActive(true);
  if (title) title->SetText(engine::AsciiUpper(word));
}

// ---- DictonaryDialog ----

void DictonaryDialog::SetView(ViewBase* view) { view_ = dynamic_cast<DictionaryView*>(view); }

void DictonaryDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* open = dynamic_cast<const SceneEvents::OpenDictionaryDialog*>(&request))
    Init(open->words, open->type);
}

// Returns nothing when the definition is not an object or has no "df" array, but an empty array
// still gives a string made of line breaks alone, which ShowPage has to recognise as blank.
// Entries that are not strings are skipped. For example, a list holding just "a" becomes two
// breaks, "a", then four breaks.
std::optional<std::string> DictonaryDialog::JsonToString(const Json* definition) {
  if (!definition || !definition->is_object()) return std::nullopt;
  auto df = definition->find("df");
  if (df == definition->end() || !df->is_array()) return std::nullopt;
  std::string text = "\n\n";
  for (const auto& one : *df) {
    if (one.is_string()) text += one.get<std::string>() + "\n\n";
  }
  text += "\n\n";
  // Unescaping runs once over the joined text, after the separators are in place.
  return GameUtils::UnicodeToString(text);
}

void DictonaryDialog::Init(const std::vector<std::string>& list, DictionaryType type) {
  TopBarHold::Push(this, TopFlags::NONE);
  wordsList = list;
  // Gives each listed word an entry with no definition yet; Store relies on these keys to tell
  // listed words from others. A repeated word shares one entry but keeps its own page, because
  // pages are counted from wordsList.
  for (const auto& w : wordsList) words[w] = std::nullopt;
  DictionaryView* v = view_.Get();
  QM_ENSURE(v);
  if (v->closeButton) v->closeButton->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
  if (v->prevButton) v->prevButton->onClick().AddListener(this, [this] { OnPrevButtonClick(); });
  if (v->nextButton) v->nextButton->onClick().AddListener(this, [this] { OnNextButtonClick(); });
  if (v->itemView) v->itemView->ShowLoading();
  // Handled before the layout choice, since the pager and the single page both expect at least one
  // word.
  if (wordsList.empty()) {
    OnNoWords();
    return;
  }
  // The single page needs both conditions: type One with several words still opens the pager, and
  // so does any other type with just one word.
  if (type == DictionaryType::One && wordsList.size() == 1) {
    OnOneWord(wordsList);
  } else {
    OnMultiWord();
  }
}

DictionaryItemView* DictonaryDialog::ShowSinglePage() {
  DictionaryView* v = view_.Get();
  QM_ENSURE(v, nullptr);
  // With the pager bar hidden, the page area can reach down to 17.5 from the bottom; OnMultiWord
  // raises that to 95 to leave room for the bar.
  if (v->scrollView) v->scrollView->SetOffsetMin({17.5f, 17.5f});
  if (v->bottom) v->bottom->SetActive(false);
  if (v->listView) v->listView->gameObject()->SetActive(false);
  DictionaryItemView* page = v->itemView.Get();
  if (page) page->gameObject()->SetActive(true);
  return page;
}

void DictonaryDialog::OnNoWords() {
  DictionaryItemView* page = ShowSinglePage();
  // Nothing to page through: the arrows stay out of reach, and the page says so rather than showing
  // a loading mark that no answer would ever end.
  if (DictionaryView* v = view_.Get()) {
    for (engine::Button* arrow : {v->prevButton.Get(), v->nextButton.Get()}) {
      if (arrow) arrow->SetInteractable(false);
    }
  }
  // The empty word clears the title, leaving only the message.
  if (page) page->ShowText("", LocalizationManager::Instance()->Translate("TID_UI_NO_WORDS"));
}

void DictonaryDialog::OnOneWord(const std::vector<std::string>& list) {
  DictionaryItemView* page = ShowSinglePage();
  if (!page) return;
  page->ShowLoading();
  // Copied because the callback below may run after the caller's list is gone.
  const std::string word = list.front();
  // ShowLoading has just blanked the title, so the word is put back to be readable while the
  // lookup runs.
  if (page->title) page->title->SetText(engine::AsciiUpper(word));
  // The answer may arrive after the dialog is destroyed; the callback checks this reference before
  // touching any member.
  engine::Ref<DictonaryDialog> self(this);
  WordDictionaryManager::Instance()->GetWordDF(word, [self, word](const std::string& answered, const Json* definition) {
    DictonaryDialog* d = self.Get();
    if (!d) return;
    d->Store(word, answered, definition);
    if (DictionaryView* view = d->view_.Get(); view && view->itemView) d->ShowPage(view->itemView.Get(), word);
  });
}

void DictonaryDialog::OnMultiWord() {
  DictionaryView* v = view_.Get();
  if (!v || !v->listView) return;
  if (v->scrollView) v->scrollView->SetOffsetMin({17.5f, 95.0f});
  if (v->bottom) v->bottom->SetActive(true);
  if (v->itemView) v->itemView->gameObject()->SetActive(false);
  engine::ListView* pager = v->listView.Get();
  pager->gameObject()->SetActive(true);
  pager->snapDampingTime = 0.1f;
  // Attached before Init and the first move, so that snap changes they cause are not missed.
  pager->onSnapNearestChanged().AddListener(
      this, [this](engine::ListView& list, engine::ListViewItem* item) { OnSnapNearestChanged(list, item); });
  pager->Init(static_cast<int>(wordsList.size()),
              [this](engine::ListView& list, int index) { return OnGetItemByIndex(list, index); });
  pager->MoveToItemIndex(static_cast<int>(wordsList.size()));
  // Sets the arrows and the page label at once instead of waiting for the first snap change.
  OnSnapNearestChanged(*pager, nullptr);
}

// A null definition marks only the asked word as failed and leaves its entry empty. Otherwise the
// result is kept under the asked word and, if the service answered with a different spelling that
// is also listed, under that one too: asked "Cat", answered "cat" fills both only when "cat" is in
// the list.
void DictonaryDialog::Store(const std::string& asked, const std::string& answered, const Json* definition) {
  if (!definition) {
    failed[asked] = true;
    return;
  }
  words[asked] = *definition;
  if (answered != asked && words.count(answered)) words[answered] = *definition;
}

// Can be called at any time: if the word has neither an answer nor a failure, the page is left as
// it is, loading mark included.
void DictonaryDialog::ShowPage(DictionaryItemView* page, const std::string& word) {
  if (!page) return;
  auto it = words.find(word);
  const bool answered = it != words.end() && it->second;
  if (answered) {
    // Looking for a character other than white space is needed because JsonToString adds line
    // breaks even around an empty list.
    if (auto text = JsonToString(&*it->second); text && text->find_first_not_of(" \t\r\n") != std::string::npos) {
      page->ShowText(word, *text);
      return;
    }
  }
  // NOTE: the service calls back with no definition when the lookup failed; the page says so rather
  // than keeping its loading mark for ever. An answer with an empty text says so too, never a
  // blank page.
  if (answered || failed.count(word))
    page->ShowText(word, LocalizationManager::Instance()->Translate("TID_UI_NO_DEFINITION"));
}

engine::ListViewItem* DictonaryDialog::OnGetItemByIndex(engine::ListView& listView, int pageIndex) {
  if (pageIndex < 0 || pageIndex >= static_cast<int>(wordsList.size())) return nullptr;
  engine::ListViewItem* item = listView.NewItem(PAGE_TEMPLATE);
  if (!item) return nullptr;
  auto* page = item->gameObject()->GetComponent<DictionaryItemView>();
  if (!page) return item;
  // Comes before the lookup, so the page is already in its loading state if the answer arrives
  // later.
  page->ShowLoading();
  const std::string word = wordsList[static_cast<std::size_t>(pageIndex)];
  auto known = words.find(word);
  // A word that has failed is not asked for again when its page is rebuilt; the stored outcome is
  // shown instead.
  if ((known != words.end() && known->second) || failed.count(word)) {
    ShowPage(page, word);
  } else {
    engine::Ref<DictonaryDialog> self(this);
    // The callback keeps the index rather than the page pointer, because by the time of the answer
    // the list may no longer be showing this page.
    WordDictionaryManager::Instance()->GetWordDF(
        word, [self, word, pageIndex](const std::string& answered, const Json* definition) {
          DictonaryDialog* d = self.Get();
          if (!d) return;
          d->Store(word, answered, definition);
          d->UpdateScrollView(pageIndex);
        });
    // A cached definition answers inside the call, before the list counts this page as shown.
    auto now = words.find(word);
    if ((now != words.end() && now->second) || failed.count(word)) ShowPage(page, word);
  }
  item->initialized = false;
  return item;
}

void DictonaryDialog::UpdateScrollView(int id) {
  DictionaryView* v = view_.Get();
  if (!v || !v->listView || id < 0 || id >= static_cast<int>(wordsList.size())) return;
  engine::ListViewItem* item = v->listView->GetShownItem(id);
  // No shown item means the page is out of the list's reach for now. Nothing is lost: the result
  // is already stored, and OnGetItemByIndex uses it when the page is next built.
  if (!item) return;
  ShowPage(item->gameObject()->GetComponent<DictionaryItemView>(), wordsList[static_cast<std::size_t>(id)]);
}

// The index must be valid in both ScrollViews and wordsList. The page stays untouched unless its
// word has a definition with a "df" list, so the waiting mark is hidden only once there is text to
// show.
void DictonaryDialog::Refresh(int id) {
  if (id < 0 || id >= static_cast<int>(ScrollViews.size()) || id >= static_cast<int>(wordsList.size())) return;
  engine::GameObject* page = ScrollViews[static_cast<std::size_t>(id)].Get();
  auto it = words.find(wordsList[static_cast<std::size_t>(id)]);
  if (!page || it == words.end() || !it->second) return;
  const std::optional<std::string> text = JsonToString(&*it->second);
  if (!text) return;
  if (engine::GameObject* content = page->FindChild("Viewport/Content")) {
    if (auto* label = content->GetComponent<engine::Text>()) label->SetText(*text);
  }
  if (engine::GameObject* waiting = page->FindChild("Waiting")) waiting->SetActive(false);
}

// Indexes start at 0 and the label at 1. With three words, index 0 hides the previous arrow and
// shows "1/3", index 1 shows both arrows, and index 2 hides the next arrow because 2 + 1 equals
// the count.
void DictonaryDialog::OnSnapNearestChanged(engine::ListView& listView, engine::ListViewItem*) {
  DictionaryView* v = view_.Get();
  QM_ENSURE(v);
  const int nearest = listView.snapNearestItemIndex();
  const int count = static_cast<int>(wordsList.size());
  if (v->prevButton) v->prevButton->gameObject()->SetActive(nearest != 0);
  if (v->nextButton) v->nextButton->gameObject()->SetActive(nearest + 1 != count);
  if (v->PagText) v->PagText->SetText(std::to_string(nearest + 1) + "/" + std::to_string(count));
}

// The result is judged from the index read before the move: with three words, 0 and 1 return true
// and 2 returns false. OnDrag uses it to decide whether the drag has been spent.
bool DictonaryDialog::NextPag() {
  DictionaryView* v = view_.Get();
  if (!v || !v->listView) return false;
  const int nearest = v->listView->snapNearestItemIndex();
  v->listView->SetSnapTargetItemIndex(nearest + 1);
  return nearest < static_cast<int>(wordsList.size()) - 1;
}

// Mirror of NextPag: true from index 1 upwards, false on the first page.
bool DictonaryDialog::PrevPag() {
  DictionaryView* v = view_.Get();
  if (!v || !v->listView) return false;
  const int nearest = v->listView->snapNearestItemIndex();
  v->listView->SetSnapTargetItemIndex(nearest - 1);
  return nearest > 0;
}

void DictonaryDialog::OnCloseButtonClick() {
  PlaySound("click", 1.0f);
  CloseDialog();
}

void DictonaryDialog::OnPrevButtonClick() {
  PlaySound("click", 1.0f);
  // The result matters only to a drag, so the button ignores it.
  PrevPag();
}

void DictonaryDialog::OnNextButtonClick() {
  PlaySound("click", 1.0f);
  NextPag();
}
