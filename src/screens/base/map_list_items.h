#pragma once

#include <array>
#include <functional>
#include <memory>

#include "core/component_base.h"
#include "data/map_data.h"
#include "engine/object.h"
#include "engine/tween/tween.h"

namespace engine {
class Button;
class GameObject;
class RectMask2D;
class Text;
}  // namespace engine

class MapChapterItem;
class MapSectionItem;
class MapLevelItem;

// What the map's items report to the map dialog.
class IMapListener {
 public:
  virtual ~IMapListener() = default;
  virtual void OnItemSizeChanged(MapChapterItem* chapterItem, bool last) = 0;
  virtual void OnSelectChapter(MapChapterItem* chapterItem) = 0;
  virtual void OnSelectSection(MapChapterItem* chapterItem, MapSectionItem* sectionItem) = 0;
  virtual void OnSelectLevel(MapLevelItem* levelItem) = 0;
};

// A level button of an expanded chapter: its number, and once unlocked the level's sentence.
//
// Lifetime (all three items): the listener is the map dialog that owns the list the item lives in,
// so it outlives the item; taps reach it only while the item exists.
class MapLevelItem : public ComponentBase {
 public:
  void SetLevel(IMapListener* listener, int level, int maxLevel, int maxClearLevel);
  int GetLevel() const { return level; }
  void OnButtonClick();

  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::GameObject> lockGo;

 private:
  IMapListener* listener = nullptr;
  int level = 0;
};

// A section button of an expanded chapter: locked, unlocked or passed, and selected or not.
class MapSectionItem : public ComponentBase {
 public:
  void SetSectionData(IMapListener* listener, MapChapterItem* chapterItem,
                      std::shared_ptr<const SectionData> sectionData, int maxLevel, int maxClearLevel);
  void ShowPassedState();
  void ShowUnlockState();
  void ShowLockedState();
  void SetSelectedState(bool selected);
  const std::shared_ptr<const SectionData>& GetData() const { return sectionData; }
  MapChapterItem* GetChapterItem() const { return chapterItem.Get(); }
  void OnButtonClick();

  engine::Ref<engine::GameObject> unlockStateGo;
  engine::Ref<engine::GameObject> lockStateGo;
  engine::Ref<engine::GameObject> selectedGo;
  engine::Ref<engine::GameObject> lockGo;
  engine::Ref<engine::GameObject> iconOnGo;
  engine::Ref<engine::GameObject> iconOffGo;
  engine::Ref<engine::Button> button;

 private:
  engine::Ref<MapChapterItem> chapterItem;
  std::shared_ptr<const SectionData> sectionData;
  IMapListener* listener = nullptr;
};

// One chapter of the level map (the list item "ChapterItem"): a header that collapses to 72 units,
// or the header with up to five sections and the ten levels of the selected one, 818 units tall.
//
// Lifetime: the height animation is bound to the item and stopped, uncompleted, with it.
class MapChapterItem : public ComponentBase {
 public:
  static constexpr int SECTION_SLOTS = 5;
  static constexpr int LEVEL_SLOTS = 10;
  static constexpr float EXPANDED_HEIGHT = 818.0f;
  static constexpr float COLLAPSED_HEIGHT = 72.0f;
  static constexpr float RESIZE_DURATION = 0.25f;

  void SetChapterData(IMapListener* listener, std::shared_ptr<const ChapterData> chapterData, int maxLevel,
                      int maxClearLevel);
  void ShowPassedState();
  void ShowUnlockState();
  void ShowLockedState();
  void SetSelected(bool selected, bool immediately);
  void ResizeTo(float target, bool immediately, std::function<void()> onComplete);
  void SetSelectedSection(int index, int maxLevel, int maxClearLevel);
  const std::shared_ptr<const ChapterData>& GetData() const { return chapterData; }
  bool IsResizing() const { return heightTween.IsActive(); }
  void OnButtonClick();

  engine::Ref<engine::GameObject> bg1;
  engine::Ref<engine::GameObject> bg2;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Text> rangeText;
  engine::Ref<engine::GameObject> passedGo;
  engine::Ref<engine::GameObject> lockGo;
  engine::Ref<engine::GameObject> sectionRootGo;
  engine::Ref<engine::GameObject> levelsRootGo;
  std::array<engine::Ref<MapSectionItem>, SECTION_SLOTS> sectionItems;
  std::array<engine::Ref<MapLevelItem>, LEVEL_SLOTS> levelItems;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::RectMask2D> mask;

 protected:
  void OnDestroy() override;

 private:
  void SetHeight(float value);
  void WireHeader();

  std::shared_ptr<const ChapterData> chapterData;
  int maxLevel = 0;
  int maxClearLevel = 0;
  IMapListener* listener = nullptr;
  engine::Tween heightTween;
  float height = 0.0f;
};
