/*
 * Keeps a chapter list in step with two indexes, lastSelectIndex and lastSelectSectionIndex. Init
 * derives them and the level limits from the level it is given, then hands the list a provider
 * that reads them whenever it builds an item. Taps come back through IMapListener, change the
 * indexes and refill or refresh the items. A level tap runs through TryEnterGame and EnterGame to
 * Leave, which the back button also uses when there is a level to return to.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "core/dialog_view_base.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_view_dialog_base.h"
#include "core/mono_behaviour_ext.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/ui_manager.h"
#include "data/base_puzzle_data.h"
#include "data/map_data.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "runtime/audio_manager.h"
#include "runtime/game_runtime.h"
#include "screens/base/map_list_items.h"
#include "screens/base/map_node_view.h"
#include "screens/base/stack_screen_services.h"

// The references every mode's level map has, set by its template.
class BaseMapView : public DialogViewBase {
 public:
  // Its item template "ChapterItem" is a MapChapterItem.
  engine::Ref<engine::ListView> listView2;
  engine::Ref<engine::Button> locateButton;
};

// The level map every mode derives from, over its view holder TView (a BaseMapView): the mode's
// chapters as a virtualised list, one chapter expanded at a time with its sections and the levels of
// the selected section. Scene routing clears the stack, pushes the map and calls Init with the level
// the player came from; a tapped level is entered through the energy gate, the back button returns
// to the level the map came from.
//
// Leaving: a level tapped through the gate and the back button both leave the map, and the first
// way out that starts wins; the other is ignored, so one map never enters two levels nor takes
// energy for a level it does not enter.
//
// Lifetime: the list and its items are children of the map; the gate's handlers and the pop's
// completion hold a weak handle and do nothing once the map is gone.
template <class TView>
class BaseMapDialog : public GameViewDialogBase<TView>, public IMapListener {
 public:
  static constexpr const char* CHAPTER_ITEM = "ChapterItem";
  static constexpr const char* ENERGY_SOURCE = "map";

  void OnSceneRouted(const GameEvent& request) override {
    if (const auto* map = dynamic_cast<const SceneEvents::SwitchToMapDialog*>(&request))
      Init(map->puzzleType, map->level);
  }

  // ---- IMapListener ----
  void OnItemSizeChanged(MapChapterItem* chapterItem, bool last) override;
  void OnSelectChapter(MapChapterItem* chapterItem) override;
  void OnSelectSection(MapChapterItem* chapterItem, MapSectionItem* sectionItem) override;
  void OnSelectLevel(MapLevelItem* levelItem) override;

  virtual void Init(PuzzleType type, int fromLevel);
  engine::ListViewItem* OnGetItemByIndex(engine::ListView& listView, int index);
  int Level2NodeIndex(int value) const;
  void MoveToItemIndex(int index, bool immediately, std::function<void()> onComplete);
  void OnScrollValueChanged(engine::Vector2 pos);
  // Hooks for a mode, empty here. They run on each scroll change, not just when the state flips,
  // so an override has to cope with repeated calls.
  virtual void ShowLocateButton(bool up) {}
  virtual void HideLocateButton() {}
  virtual void UpdateBackgrounds(float y) {}
  void OnLocateButtonClick();
  void SetAllTouchEnabled(bool enabled) { this->SetTouchEnabled(enabled); }
  void TryEnterGame();
  void EnterGame();
  bool IsLeaving() const { return leaving; }
  // For node-style map items; the chapter list shows none.
  MapNodeView* GetMapNodeView(int index) const {
    TView* v = this->View();
    engine::ListViewItem* item = v && v->listView2 ? v->listView2->GetShownItem(index) : nullptr;
    return item ? item->gameObject()->template GetComponent<MapNodeView>() : nullptr;
  }
  engine::Vector3 GetMapNodeSlotWorldPosition(int index) const {
    MapNodeView* node = GetMapNodeView(index);
    return node ? node->GetSlotWorldPosition() : engine::Vector3{};
  }

  PuzzleType puzzleType{};
  // The level the map was opened from, which the locate and back buttons go to. A tap changes
  // selectLevel and not this.
  int level = 0;
  std::string fromPlace;
  int currentLevel = 1;
  int maxLevel = 0;
  int maxClearLevel = 0;
  // Zero-based index of the expanded chapter, -1 while all are collapsed.
  int lastSelectIndex = -1;
  int lastSelectSectionIndex = -1;
  engine::Ref<engine::ScrollRect> scrollView;
  // Not owned here. It can be null, and the map then has no chapters.
  MapData* mapData = nullptr;
  bool isEnergyMode = false;
  int selectLevel = 0;
  engine::Vector3 flyTo;

 protected:
  void OnBackButton();

 private:
  void FillSections(MapChapterItem& item);
  int IndexOf(const MapChapterItem* item) const;
  // Switches to `target`'s puzzle screen once the map has closed.
  void Leave(int target);

  // Set by the first way out and cleared again in one case: the energy check did not start.
  bool leaving = false;
};

// ---- implementation ----------------------------------------------------------------------------

template <class TView>
void BaseMapDialog<TView>::Init(PuzzleType type, int fromLevel) {
  GameRuntime* runtime = GameRuntime::Instance();
  puzzleType = type;
  isEnergyMode = runtime->IsEnergyMode();
  StackScreenServices::SwitchTopBar(this->DialogName(),
                                    TopFlags::BACK_BTN_SHOW | TopFlags::SHOP_SHOW | TopFlags::ENERGY_SHOW);
  this->GetEventComp()->template Listen<TopButtonEvents::BackButtonClick>(
      [this](const TopButtonEvents::BackButtonClick& e) {
        if (e.tag == this->DialogName()) OnBackButton();
      });
  mapData = runtime->GetMapData(puzzleType);

  if (fromLevel <= 0) {
    lastSelectIndex = 1;
    lastSelectSectionIndex = 1;
  } else if (mapData) {
    const LevelData place = mapData->GetLevelData(fromLevel);
    // For a level in no known chapter this stays -1: the section search is skipped and the map
    // opens with all chapters collapsed.
    lastSelectIndex = -1;
    for (std::size_t i = 0; i < mapData->chapterDatas.size(); ++i) {
      if (place.chapterData && mapData->chapterDatas[i] == place.chapterData) lastSelectIndex = static_cast<int>(i);
    }
    if (lastSelectIndex != -1) {
      const auto& sections = mapData->chapterDatas[lastSelectIndex]->sectionDatas;
      for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i] == place.sectionData) lastSelectSectionIndex = static_cast<int>(i);
      }
    }
  }

  level = fromLevel;
  const PuzzleRecord* record = runtime->GetUserData().GetPuzzleRecord(puzzleType);
  maxClearLevel = record ? record->MaxClearLevel() : 0;
  // std::clamp needs a lower bound that is not above the upper one, hence the inner max for a type
  // with no levels. With 100 levels a recorded 120 becomes 100 and a recorded 0 becomes 1.
  maxLevel =
      std::clamp(record ? record->MaxLevel() : 1, 1, std::max(1, PuzzleManager::Instance()->GetMaxLevel(puzzleType)));

  TView* v = this->View();
  engine::ListView* list = v ? v->listView2.Get() : nullptr;
  if (list) {
    scrollView = list->gameObject()->template GetComponent<engine::ScrollRect>();
    list->supportScrollBar = true;
    if (engine::ScrollRect* scroll = scrollView.Get()) {
      // Cleared first so that a second Init does not leave two handlers on the same scroll view.
      scroll->onValueChanged().RemoveAllListeners();
      scroll->onValueChanged().AddListener(this, [this](engine::Vector2 pos) { OnScrollValueChanged(pos); });
    }
    const int count = mapData ? static_cast<int>(mapData->chapterDatas.size()) : 0;
    // The provider reads mapData, the selected indexes and both level limits, so these have to be
    // set before the list starts asking for items.
    list->Init(count, [this](engine::ListView& view, int index) { return OnGetItemByIndex(view, index); });
    list->snapEnabled = false;
  }
  if (v && v->locateButton) {
    v->locateButton->onClick().RemoveAllListeners();
    v->locateButton->onClick().AddListener(this, [this] { OnLocateButtonClick(); });
  }
  MoveToItemIndex(Level2NodeIndex(level), true, [] {});
  // The argument is not read; the call sets the backgrounds and the locate button for the starting
  // position, before the first scroll.
  OnScrollValueChanged({0, 0});
}

// Builds the item for one chapter. The collapsed and the expanded state are both set explicitly,
// so an item's look does not depend on a chapter it showed before.
template <class TView>
engine::ListViewItem* BaseMapDialog<TView>::OnGetItemByIndex(engine::ListView& listView, int index) {
  if (!mapData || index < 0 || index >= static_cast<int>(mapData->chapterDatas.size())) return nullptr;
  engine::ListViewItem* listItem = listView.NewItem(CHAPTER_ITEM);
  if (!listItem) return nullptr;
  listItem->initialized = true;
  auto* item = listItem->gameObject()->template GetComponent<MapChapterItem>();
  if (!item) return listItem;
  item->SetChapterData(this, mapData->chapterDatas[index], maxLevel, maxClearLevel);
  if (index != lastSelectIndex) {
    item->SetSelected(false, true);
    return listItem;
  }
  item->SetSelected(true, true);
  FillSections(*item);
  return listItem;
}

// Fills the fixed section slots of the expanded chapter. With 3 sections, slots 0 to 2 are shown,
// highest ends at 2, and a remembered section index of 5 is clamped to 2. A chapter without
// sections ends at index 0.
template <class TView>
void BaseMapDialog<TView>::FillSections(MapChapterItem& item) {
  const auto& chapter = item.GetData();
  const int sectionCount = chapter ? static_cast<int>(chapter->sectionDatas.size()) : 0;
  int highest = 0;
  for (int i = 0; i < MapChapterItem::SECTION_SLOTS; ++i) {
    MapSectionItem* slot = item.sectionItems[i].Get();
    if (!slot) continue;
    if (i < sectionCount) {
      slot->gameObject()->SetActive(true);
      slot->SetSectionData(this, &item, chapter->sectionDatas[i], maxLevel, maxClearLevel);
      slot->SetSelectedState(i == lastSelectSectionIndex);
      highest = i;
    } else {
      // A slot used earlier by a chapter with more sections has to be switched off, or it would
      // keep showing the old section.
      slot->gameObject()->SetActive(false);
    }
  }
  lastSelectSectionIndex = std::clamp(lastSelectSectionIndex, 0, highest);
  item.SetSelectedSection(lastSelectSectionIndex, maxLevel, maxClearLevel);
}

// Reads the index from the ListViewItem on the chapter item's own game object; -1 when there is
// none.
template <class TView>
int BaseMapDialog<TView>::IndexOf(const MapChapterItem* item) const {
  if (!item) return -1;
  const auto* listItem = item->gameObject()->template GetComponent<engine::ListViewItem>();
  return listItem ? listItem->itemIndex() : -1;
}

// A tap on the expanded chapter collapses it and leaves none open. A tap on another collapses the
// old one, expands the new one and starts at its first section.
template <class TView>
void BaseMapDialog<TView>::OnSelectChapter(MapChapterItem* chapterItem) {
  const int index = IndexOf(chapterItem);
  if (index < 0) return;
  if (index == lastSelectIndex) {
    lastSelectIndex = -1;
    chapterItem->SetSelected(false, false);
    return;
  }
  TView* v = this->View();
  if (engine::ListView* list = v ? v->listView2.Get() : nullptr) {
    // An expanded chapter that has scrolled out of view needs no collapse here: OnGetItemByIndex
    // builds it collapsed later, as its index no longer matches lastSelectIndex.
    if (engine::ListViewItem* previous = list->GetShownItem(lastSelectIndex)) {
      if (auto* old = previous->gameObject()->template GetComponent<MapChapterItem>()) old->SetSelected(false, false);
    }
  }
  chapterItem->SetSelected(true, false);
  lastSelectIndex = index;
  lastSelectSectionIndex = 0;
  FillSections(*chapterItem);
}

template <class TView>
void BaseMapDialog<TView>::OnSelectSection(MapChapterItem* chapterItem, MapSectionItem* sectionItem) {
  lastSelectIndex = IndexOf(chapterItem);
  const auto& chapter = chapterItem ? chapterItem->GetData() : nullptr;
  if (chapter && sectionItem) {
    const auto& sections = chapter->sectionDatas;
    for (std::size_t i = 0; i < sections.size(); ++i) {
      if (sections[i] == sectionItem->GetData()) lastSelectSectionIndex = static_cast<int>(i);
    }
  }
  TView* v = this->View();
  if (engine::ListView* list = v ? v->listView2.Get() : nullptr) list->RefreshAllShownItems();
}

template <class TView>
void BaseMapDialog<TView>::OnItemSizeChanged(MapChapterItem* chapterItem, bool last) {
  const int index = IndexOf(chapterItem);
  TView* v = this->View();
  if (engine::ListView* list = v ? v->listView2.Get() : nullptr; list && index >= 0) list->OnItemSizeChanged(index);
}

template <class TView>
void BaseMapDialog<TView>::OnSelectLevel(MapLevelItem* levelItem) {
  // A tap after a way out has started must not replace selectLevel, since EnterGame reads it when
  // the energy callback arrives.
  if (!levelItem || leaving) return;
  selectLevel = levelItem->GetLevel();
  flyTo = levelItem->transform()->position();
  TryEnterGame();
}

// Both ends of a chapter's range belong to it: with chapters 1 to 20 and 21 to 60, level 20 gives
// 0 and level 21 gives 1. A level in no chapter also gives 0, so callers cannot tell it from the
// first chapter.
template <class TView>
int BaseMapDialog<TView>::Level2NodeIndex(int value) const {
  if (!mapData) return 0;
  for (std::size_t i = 0; i < mapData->chapterDatas.size(); ++i) {
    const auto& chapter = mapData->chapterDatas[i];
    if (chapter && value >= chapter->GetLevelBegin() && value <= chapter->GetLevelEnd()) return static_cast<int>(i);
  }
  return 0;
}

// Each path runs onComplete, including the one without a list, because OnLocateButtonClick relies
// on it to turn touch back on. The immediate path calls it before returning.
template <class TView>
void BaseMapDialog<TView>::MoveToItemIndex(int index, bool immediately, std::function<void()> onComplete) {
  TView* v = this->View();
  engine::ListView* list = v ? v->listView2.Get() : nullptr;
  if (!list) {
    if (onComplete) onComplete();
    return;
  }
  if (immediately) {
    const float screenHeight = UIManager::Instance()->GetScreenSize().y;
    // The offset is half of what remains of the screen height after 200: a height of 1920 gives
    // 860.
    list->MoveToItemIndex(index, (screenHeight - 200.0f) / 2.0f);
    if (onComplete) onComplete();
    return;
  }
  // No caller asks for a glide; the snap's end is not reported by the list, so one frame stands in.
  list->snapEnabled = true;
  list->SetSnapTargetItemIndex(index);
  engine::Ref<engine::ListView> target(list);
  // The wait lasts snapDampingTime. Snapping is then switched off again, and onComplete runs even
  // if the list is gone.
  MonoBehaviourExt::Delay(this, list->snapDampingTime, [target, onComplete = std::move(onComplete)] {
    if (engine::ListView* l = target.Get()) l->snapEnabled = false;
    if (onComplete) onComplete();
  });
}

// Adds the content's position to the start of the chapter holding `level` and compares the sum
// with the screen. With a height of 1920 and p = 500, y = -700 gives -200 and shows the button
// with true, y = 1500 gives 2000 and shows it with false, and y = 100 gives 600 and hides it.
template <class TView>
void BaseMapDialog<TView>::OnScrollValueChanged(engine::Vector2 pos) {
  TView* v = this->View();
  engine::ListView* list = v ? v->listView2.Get() : nullptr;
  engine::ScrollRect* scroll = scrollView.Get();
  if (!list || !scroll || !scroll->content()) return;
  const float y = scroll->content()->anchoredPosition().y;
  UpdateBackgrounds(-y);
  const float p = list->ItemStart(Level2NodeIndex(level));
  if (y + p <= 0) {
    ShowLocateButton(true);
  } else if (y + p >= UIManager::Instance()->GetScreenSize().y) {
    ShowLocateButton(false);
  } else {
    HideLocateButton();
  }
}

template <class TView>
void BaseMapDialog<TView>::OnLocateButtonClick() {
  this->PlaySound("click");
  SetAllTouchEnabled(false);
  engine::Ref<BaseMapDialog> self(this);
  MoveToItemIndex(Level2NodeIndex(level), true, [self] {
    if (BaseMapDialog* d = self.Get()) d->SetAllTouchEnabled(true);
  });
}

// Enters selectLevel through the energy check or directly. The check applies in energy mode to a
// MainStack level other than the last played one; without a record the level is entered directly.
template <class TView>
void BaseMapDialog<TView>::TryEnterGame() {
  if (leaving) return;
  GameRuntime* runtime = GameRuntime::Instance();
  // Only Stack levels cost energy; the other modes are entered free from every screen.
  const PuzzleRecord* record = runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack);
  if (isEnergyMode && puzzleType == PuzzleType::MainStack && record && selectLevel != record->LastPlayLevel()) {
    engine::Ref<BaseMapDialog> self(this);
    // Taken before the gate: the energy may land, and enter, before the gate returns.
    leaving = true;
    // The three callbacks enter the level, block touch, and try again. The retry stops at the
    // leaving check unless a refused start has cleared the flag, so it cannot begin a second entry
    // while one is under way.
    const bool started = runtime->CheckAndConsumeEnergy(
        ENERGY_SOURCE, true, flyTo,
        [self](bool) {
          if (BaseMapDialog* d = self.Get()) d->EnterGame();
        },
        [self] {
          if (BaseMapDialog* d = self.Get()) d->SetAllTouchEnabled(false);
        },
        [self] {
          if (BaseMapDialog* d = self.Get()) d->TryEnterGame();
        });
    if (!started) {
      // Nothing was started, so the player may pick another level or go back.
      leaving = false;
      return;
    }
    SetAllTouchEnabled(false);
    return;
  }
  leaving = true;
  SetAllTouchEnabled(false);
  EnterGame();
}

template <class TView>
void BaseMapDialog<TView>::EnterGame() {
  Leave(selectLevel);
}

// Going back skips the energy check and calls Leave directly with the level the map was opened
// from.
template <class TView>
void BaseMapDialog<TView>::OnBackButton() {
  if (leaving) return;
  leaving = true;
  if (level <= 0) {
    EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, true));
    return;
  }
  Leave(level);
}

template <class TView>
void BaseMapDialog<TView>::Leave(int target) {
  leaving = true;
  const std::shared_ptr<BGInfo> bg = StackScreenServices::ShowUsedSkin();
  const engine::Color theme = bg ? bg->themeColor : engine::Color{};
  const int square = bg ? bg->squareColorIndex : 0;
  const PuzzleType type = puzzleType;
  // Captures values and not the map, because it runs after the map has closed and must not touch
  // its members.
  auto enter = [type, target, theme, square] {
    EventManager::GlobalSend(SceneEvents::SwitchToPuzzleDialog::Create(type, target, theme, square));
  };
  UIManager* ui = UIManager::InstanceIfExists();
  if (!ui) return;
  ui->PopDialog(this, enter);
}
