#pragma once

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/ui_event.h"

namespace engine {

class GameObject;
class ListView;
class RectTransform;
class ScrollRect;
class Transform;

// One row (or page) a list view shows: which index it stands for and which template it came from.
class ListViewItem : public Component {
 public:
  int itemIndex() const { return itemIndex_; }
  const std::string& templateName() const { return templateName_; }
  ListView* listView() const { return listView_.Get(); }
  // False on an item the provider has just taken from the pool: the provider sets it up once and
  // sets this true (a page "not yet initialised" is set up again).
  bool initialized = false;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  void RemapReferences(const CloneMap& map) override;

 private:
  friend class ListView;
  int itemIndex_ = -1;
  int slot_ = 0;  // its place along the list: the index, or in a looping list the index plus whole turns
  std::string templateName_;
  Ref<ListView> listView_;
};

// A virtualised list over a scroll rect on the same object: only the items in (or near) the
// viewport exist, made by the provider from named templates and pooled when they scroll out, so a
// list of thousands of rows costs what its visible rows cost. Items are laid out top to bottom
// (vertical) or left to right (horizontal) at their own sizes, which may change.
//
// Pager mode (`snapEnabled`): when a drag ends and the content slows below `snapSpeed`, the item
// nearest the viewport's centre glides to the centre (smooth damping with `snapDampingTime`);
// SetSnapTargetItemIndex turns pages by code. `onSnapNearestChanged` reports the nearest item
// whenever it changes.
//
// Looping (`loop`, set before Init): the items repeat without end both ways, item 0 following the
// last, and the content moves unrestricted; indices given to the provider stay within 0..count-1, and
// moving or snapping to an index goes the short way round.
//
// Lifetime: the provider and templates are stored; they are called only from this component's own
// frame work, so captures of the owning screen die with the view when it is a child of that screen.
class ListView : public Component {
 public:
  // Returns the item for `index` (from NewItem), or nullptr to show nothing there.
  using ItemProvider = std::function<ListViewItem*(ListView& view, int index)>;
  // Builds one object of a template under `parent`; the list adds the ListViewItem when missing.
  using TemplateBuilder = std::function<GameObject*(Transform* parent)>;

  // ---- set-up -------------------------------------------------------------------------------
  // Its templates, provider and items: the copied items, which lie below it, show the same indices.
  // A glide or drag in progress stays with the original.
  std::unique_ptr<Component> Clone() const override;
  void RemapReferences(const CloneMap& map) override;

  void AddTemplate(const std::string& name, TemplateBuilder builder);
  // (Re)starts the list with `count` items at the start position.
  void Init(int count, ItemProvider provider);
  // Changes the count, keeping the position when `keepPosition`.
  void SetItemCount(int count, bool keepPosition = true);
  int itemCount() const { return static_cast<int>(sizes_.size()); }
  // An item of the template (pooled or new), for the provider; nullptr for an unknown template.
  ListViewItem* NewItem(const std::string& templateName);

  bool vertical = true;
  float spacing = 0.0f;
  // Extra distance beyond the viewport within which items are kept.
  float buffer = 50.0f;
  bool loop = false;
  bool snapEnabled = false;
  float snapSpeed = 200.0f;      // units per second
  float snapDampingTime = 0.3f;  // seconds of the glide
  // Scroll-bar support: each frame the handle (a rectangle inside its track, the handle's parent)
  // takes the viewport's share of the list's length and the scrolled share of the track; the bar
  // hides while every item fits in the viewport. A looping list has no ends and shows none.
  bool supportScrollBar = false;
  Ref<RectTransform> scrollBarHandle;

  // ---- moving -------------------------------------------------------------------------------
  // Puts the item's leading edge `offset` units after the viewport's leading edge, at once (the
  // index is clamped to the items).
  void MoveToItemIndex(int index, float offset = 0.0f);
  // Glides the item to the viewport's centre (pager mode), the index clamped to the items.
  void SetSnapTargetItemIndex(int index);
  // The item whose centre is nearest the viewport's centre (-1 without items).
  int snapNearestItemIndex() const { return nearest_; }
  UIEvent<ListView&, ListViewItem*>& onSnapNearestChanged() { return onSnapNearestChanged_; }

  // ---- items --------------------------------------------------------------------------------
  // The shown item of that index, or nullptr.
  ListViewItem* GetShownItem(int index) const;
  std::vector<ListViewItem*> shownItems() const;
  // Asks the provider again for every shown item.
  void RefreshAllShownItems();
  // Asks the provider again for the item of that index, if shown (a thumbnail has arrived), and
  // re-reads its size.
  void RefreshItemByItemIndex(int index);
  // Re-reads the item's size and re-lays the items after it.
  void OnItemSizeChanged(int index);
  // Where item `index` begins along the list, from the content's leading edge.
  float ItemStart(int index) const;

  void Awake() override;
  void LateUpdate() override;

 private:
  ScrollRect* scroll() const;
  RectTransform* content() const;
  float ViewLength() const;
  // Distance the content is scrolled from its start.
  float Scrolled() const;
  void SetScrolled(float distance);
  float ItemLength(const ListViewItem& item) const;
  void Recycle(ListViewItem* item);
  void UpdateItems();
  void Place(ListViewItem& item);
  void UpdateContentSize();
  void UpdateSnap(float dt);
  void UpdateScrollBar();
  bool looping() const { return loop && itemCount() > 0 && CycleLength() > 0.0f; }
  // One turn of a looping list: every item and its spacing.
  float CycleLength() const { return ItemStart(itemCount()); }
  int Wrap(int slot) const;
  float SizeAt(int index) const { return sizes_[index] < 0 ? defaultSize_ : sizes_[index]; }
  float SlotStart(int slot) const;
  float MaxScroll() const;
  ListViewItem* ShownAtSlot(int slot) const;
  int NearestSlot() const;
  // The slot of `index` nearest the viewport's centre.
  int SlotNear(int index) const;

  std::map<std::string, TemplateBuilder> templates_;
  std::map<std::string, std::vector<Ref<ListViewItem>>> pool_;
  std::vector<Ref<ListViewItem>> shown_;
  std::vector<float> sizes_;  // < 0: not measured yet
  float defaultSize_ = 100.0f;
  ItemProvider provider_;
  int nearest_ = -1;
  int snapTarget_ = std::numeric_limits<int>::min();  // a slot; min: none
  float snapVelocity_ = 0.0f;
  bool wasDragging_ = false;
  bool remeasuring_ = false;
  UIEvent<ListView&, ListViewItem*> onSnapNearestChanged_;
};

}  // namespace engine
