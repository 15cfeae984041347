#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "core/mono_behaviour_base.h"
#include "core/scene_events.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/event_interfaces.h"

namespace engine {
class Button;
class GameObject;
class ListView;
class ListViewItem;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine

class DictonaryDialog;

// One page of the viewer: the word, its definitions in a vertical scroll view, the loading mark and
// the logo shown once the definitions are in. A horizontal drag of more than 100 units turns the
// page once per drag; a drag that first goes 100 units up or down only scrolls.
class DictionaryItemView : public MonoBehaviourBase,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler {
 public:
  static constexpr float TURN_DISTANCE = 100.0f;

  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> content;
  engine::Ref<engine::GameObject> waiting;
  engine::Ref<engine::GameObject> logo;
  engine::Ref<engine::ScrollRect> scroll;

  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override {}

  // Empty title and content, the loading mark shown.
  void ShowLoading();
  // The definition text (plain), the logo instead of the loading mark.
  void ShowText(const std::string& word, const std::string& text);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Vector2 LocalPoint(engine::Vector2 screenPoint) const;

  engine::Ref<DictonaryDialog> dialog;
  engine::Vector2 startPos;
  int pointerId = 0;
  bool isTouchValid = false;
};

class DictionaryView : public DialogViewBase {
 public:
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Button> closeButton;
  // The page area.
  engine::Ref<engine::RectTransform> scrollView;
  // The pager bar.
  engine::Ref<engine::GameObject> bottom;
  engine::Ref<engine::Text> PagText;
  engine::Ref<engine::Button> prevButton;
  engine::Ref<engine::Button> nextButton;
  // The pager: a horizontal list with snapping, page template "Scroll View".
  engine::Ref<engine::ListView> listView;
  // The single page.
  engine::Ref<DictionaryItemView> itemView;
};

// Word definitions from the game server: one page for one word, or a pager over several words that
// opens on the last. Definitions are asked once per word and kept for the dialog's life under the
// word asked for (the server may name it in another case); server text is shown as plain text.
class DictonaryDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Dictionary_Dialog";
  static constexpr const char* PAGE_TEMPLATE = "Scroll View";
  using DictionaryType = ::DictionaryType;
  using Json = nlohmann::ordered_json;

  void SetView(ViewBase* view) override;
  void OnSceneRouted(const GameEvent& request) override;

  void Init(const std::vector<std::string>& words, DictionaryType type);
  void OnOneWord(const std::vector<std::string>& words);
  void OnMultiWord();
  engine::ListViewItem* OnGetItemByIndex(engine::ListView& listView, int pageIndex);
  void UpdateScrollView(int id);
  void OnSnapNearestChanged(engine::ListView& listView, engine::ListViewItem* item);
  bool NextPag();
  bool PrevPag();
  // Two line breaks, then each definition followed by two more, then two to end; escapes written in
  // the definitions are unescaped. None without a "df" list.
  static std::optional<std::string> JsonToString(const Json* definition);
  void OnCloseButtonClick();
  void OnPrevButtonClick();
  void OnNextButtonClick();

  // Puts the definition of word `id` into the "Viewport/Content" text of ScrollViews[id] and hides
  // its "Waiting" mark. The pager builds its own pages, so nothing fills ScrollViews today.
  void Refresh(int id);

  // Pages made outside the pager, by word index.
  std::vector<engine::Ref<engine::GameObject>> ScrollViews;

  DictionaryView* dictionaryView() const { return view_.Get(); }
  const std::vector<std::string>& WordsList() const { return wordsList; }

 private:
  // The single page's layout (no pager bar); the page, if the view has one.
  DictionaryItemView* ShowSinglePage();
  // An empty word list: the single page with a line saying there is nothing to look up.
  void OnNoWords();
  // The service answered for `asked`: kept under the word asked for and the word answered.
  void Store(const std::string& asked, const std::string& answered, const Json* definition);
  void ShowPage(DictionaryItemView* page, const std::string& word);

  engine::Ref<DictionaryView> view_;
  std::map<std::string, std::optional<Json>> words;
  // Words whose lookup failed: their page says so instead of loading for ever.
  std::map<std::string, bool> failed;
  std::vector<std::string> wordsList;
};
