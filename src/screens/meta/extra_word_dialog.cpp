/*
 * Fills a scrolling list with one row per extra word and opens the dictionary when a row is
 * tapped. The opening event hands its words to Init, which builds the rows through AddExtraWord
 * and then wires the close button. A tapped row sends its events itself, without going through the
 * dialog.
 */
#include "screens/meta/extra_word_dialog.h"

#include "core/bi_events.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "engine/ascii.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/common_top_layer.h"

void ExtraWordItemView::OnClick() {
  GetEventComp()->Send(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::WORD_DIC));
  // AddExtraWord writes the label in capitals, so it is lowered again for the lookup: "CAT" is
  // asked for as "cat".
  std::string word = engine::AsciiLower(wordText ? wordText->text() : std::string());
  GetEventComp()->Send(SceneEvents::OpenDictionaryDialog::Create({word}, DictionaryType::One));
}

void ExtraWordDialog::SetView(ViewBase* view) { view_ = dynamic_cast<ExtraWordView*>(view); }

void ExtraWordDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* open = dynamic_cast<const SceneEvents::OpenExtraWordDialog*>(&request)) Init(open->extraFounds);
}

void ExtraWordDialog::Init(const std::vector<std::string>& extraFounds) {
  TopBarHold::Push(this, TopFlags::NONE);
  for (const auto& word : extraFounds) AddExtraWord(word);
  // Has to come after the loop, because it reads the list that AddExtraWord fills.
  if (ExtraWordView* v = view_.Get(); v && v->emptyState) v->emptyState->SetActive(wordList.empty());
  if (ExtraWordView* v = view_.Get(); v && v->closeButton) {
    v->closeButton->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
  }
}

void ExtraWordDialog::AddExtraWord(const std::string& word) {
  // Recorded before the view checks, so the word counts as found even if no row can be made for
  // it.
  wordList.push_back(word);
  ExtraWordView* v = view_.Get();
  if (!v || v->wordItem.empty() || !v->wordItemRoot) return;
  engine::GameObject* row = engine::Resources::Instantiate(v->wordItem, v->wordItemRoot.Get());
  if (!row) return;
  row->SetActive(true);
  // The list scrolls: its content grows with the rows.
  engine::RectTransform* root = v->wordItemRoot.Get();
  // Only the height changes: five words make the content five row heights tall.
  root->SetSizeDelta({root->sizeDelta().x, v->rowHeight * static_cast<float>(wordList.size())});
  auto* item = row->GetComponent<ExtraWordItemView>();
  if (!item) return;
  if (item->wordText) item->wordText->SetText(engine::AsciiUpper(word));
  if (item->button) item->button->onClick().AddListener(item, [item] { item->OnClick(); });
  wordItemList.emplace_back(item);
}

void ExtraWordDialog::OnCloseButtonClick() { UIManager::Instance()->PopDialog(this, nullptr, ShiftDir::None); }
