/*
 * Keeps a window of pooled items over a long list and moves the content beneath the viewport. Each
 * frame LateUpdate advances the snap glide, then UpdateItems recycles what left the window, asks
 * the provider for what entered it and places the result, and last the scroll bar follows.
 * Positions are sums over sizes_, where an unmeasured item counts as defaultSize_, so they shift
 * as items are measured. Items are tracked by slot, which in a looping list runs past the count
 * and below zero, and Wrap turns a slot back into an index.
 */
#include "engine/ui/list_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

namespace {

constexpr float kSnapDone = 0.5f;
// Not -1, because a looping list has real slots below zero.
constexpr int kNoSnap = std::numeric_limits<int>::min();

// Moves current towards target like a damped spring. The velocity is carried from call to call
// through the reference, so a new glide must reset it.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(1e-4f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = 0.0f;
  }
  return out;
}

}  // namespace

ScrollRect* ListView::scroll() const { return GetComponent<ScrollRect>(); }
RectTransform* ListView::content() const {
  ScrollRect* s = scroll();
  return s ? s->content() : nullptr;
}

void ListView::Awake() {
  if (!scroll()) Log::Warning("UI", "List view " + gameObject()->name() + " has no scroll rect beside it");
}

void ListViewItem::RemapReferences(const CloneMap& map) { map.Remap(listView_); }

std::unique_ptr<Component> ListView::Clone() const {
  std::unique_ptr<Component> copy = CloneAs(*this);
  if (auto* list = static_cast<ListView*>(copy.get())) {
    list->snapVelocity_ = 0.0f;
    list->wasDragging_ = false;
    // Only the pass that sets this flag clears it, so a copy that inherited true would never run
    // its own second pass.
    list->remeasuring_ = false;
  }
  return copy;
}

void ListView::RemapReferences(const CloneMap& map) {
  // Items outside the copy (moved out of the content) are not the copy's to show or reuse.
  auto keepInside = [&](std::vector<Ref<ListViewItem>>& items) {
    // The map is asked about the original items, so this must come before the remap.
    std::erase_if(items, [&](const Ref<ListViewItem>& r) { return !map.Contains(r.Get()); });
    map.Remap(items);
  };
  keepInside(shown_);
  for (auto& [name, items] : pool_) keepInside(items);
  map.Remap(onSnapNearestChanged_);
  map.Remap(scrollBarHandle);
}

void ListView::AddTemplate(const std::string& name, TemplateBuilder builder) { templates_[name] = std::move(builder); }

float ListView::ViewLength() const {
  ScrollRect* s = scroll();
  RectTransform* v = s ? s->viewport() : nullptr;
  if (!v) return 0.0f;
  return vertical ? v->rect().height : v->rect().width;
}

// Scrolling forward moves vertical content up (y grows) but horizontal content left (x falls),
// hence the sign: x = -120 is a distance of 120.
float ListView::Scrolled() const {
  RectTransform* c = content();
  if (!c) return 0.0f;
  return vertical ? c->anchoredPosition().y : -c->anchoredPosition().x;
}

void ListView::SetScrolled(float d) {
  RectTransform* c = content();
  if (!c) return;
  c->SetAnchoredPosition(vertical ? Vector2(c->anchoredPosition().x, d) : Vector2(-d, c->anchoredPosition().y));
}

float ListView::ItemLength(const ListViewItem& item) const {
  auto* rt = item.gameObject()->transformAs<RectTransform>();
  if (!rt) return defaultSize_;
  return vertical ? rt->rect().height : rt->rect().width;
}

// Sums from item 0 on each call, so the cost grows with the index. Passing itemCount() gives the
// whole length including one trailing spacing, which callers subtract where the list ends.
float ListView::ItemStart(int index) const {
  float s = 0.0f;
  for (int i = 0; i < index && i < itemCount(); ++i) s += SizeAt(i) + spacing;
  return s;
}

// The remainder of a negative slot is negative in C++, so it is shifted up: with 5 items, slot -1
// becomes 4 and slot 7 becomes 2.
int ListView::Wrap(int slot) const {
  const int n = itemCount();
  if (!loop || n == 0) return slot;
  int r = slot % n;
  return r < 0 ? r + n : r;
}

float ListView::SlotStart(int slot) const {
  if (!looping()) return ItemStart(slot);
  const int n = itemCount();
  // Rounds down for negative slots too. With 5 items of 100 and spacing 10, slot -1 is turn -1,
  // item 4: -550 + 440 = -110.
  int turns = slot >= 0 ? slot / n : -((-slot + n - 1) / n);
  return static_cast<float>(turns) * CycleLength() + ItemStart(slot - turns * n);
}

float ListView::MaxScroll() const { return std::max(0.0f, ItemStart(itemCount()) - spacing - ViewLength()); }

// Matches by slot, not index, since a short looping list can show the same index more than once.
ListViewItem* ListView::ShownAtSlot(int slot) const {
  for (const auto& ref : shown_) {
    if (ListViewItem* item = ref.Get(); item && item->itemIndex_ >= 0 && item->slot_ == slot) return item;
  }
  return nullptr;
}

// Anchors and pivot sit on the start edge, so a change of length moves only the far end.
void ListView::UpdateContentSize() {
  RectTransform* c = content();
  if (!c) return;
  float total = itemCount() > 0 ? ItemStart(itemCount()) - spacing : 0.0f;
  if (vertical) {
    c->SetAnchors({0, 1}, {1, 1});
    c->SetPivot({0.5f, 1});
    c->SetSizeDelta({0, total});
  } else {
    c->SetAnchors({0, 0}, {0, 1});
    c->SetPivot({0, 0.5f});
    c->SetSizeDelta({total, 0});
  }
}

void ListView::Init(int count, ItemProvider provider) {
  for (auto& ref : shown_) {
    if (ListViewItem* item = ref.Get()) Recycle(item);
  }
  shown_.clear();
  provider_ = std::move(provider);
  sizes_.assign(static_cast<std::size_t>(std::max(0, count)), -1.0f);
  // Forgetting the nearest item lets UpdateItems report one for the new list even if its index is
  // the same.
  nearest_ = -1;
  snapTarget_ = kNoSnap;
  UpdateContentSize();
  SetScrolled(0.0f);
  if (ScrollRect* s = scroll()) {
    s->StopMovement();
    if (loop) s->SetMovementType(ScrollRect::MovementType::Unrestricted);
  }
  UpdateItems();
}

void ListView::SetItemCount(int count, bool keepPosition) {
  float at = Scrolled();
  sizes_.resize(static_cast<std::size_t>(std::max(0, count)), -1.0f);
  UpdateContentSize();
  // A shortened list may end before the old position: at 600, cut to 3 items of 100 without
  // spacing in a view of 250, it goes back to 50. A looping list has no end to clamp to.
  SetScrolled(!keepPosition ? 0.0f : looping() ? at : std::clamp(at, 0.0f, MaxScroll()));
  RefreshAllShownItems();
}

ListViewItem* ListView::NewItem(const std::string& templateName) {
  auto& pool = pool_[templateName];
  while (!pool.empty()) {
    ListViewItem* item = pool.back().Get();
    pool.pop_back();
    // The pooled object has been destroyed in the meantime; try the next one.
    if (!item) continue;
    item->gameObject()->SetActive(true);
    return item;
  }
  auto it = templates_.find(templateName);
  RectTransform* parent = content();
  if (it == templates_.end() || !parent) {
    Log::Warning("UI", "List view " + gameObject()->name() + " has no template " + templateName);
    return nullptr;
  }
  GameObject* go = it->second(parent);
  if (!go) return nullptr;
  auto* item = go->GetComponent<ListViewItem>();
  if (!item) item = go->AddComponent<ListViewItem>();
  item->templateName_ = templateName;
  item->listView_ = this;
  return item;
}

// Leaves the item's entry in shown_, so the caller must erase it or clear the list. This also lets
// callers recycle while iterating over shown_.
void ListView::Recycle(ListViewItem* item) {
  item->itemIndex_ = -1;
  item->gameObject()->SetActive(false);
  pool_[item->templateName_].emplace_back(item);
}

ListViewItem* ListView::GetShownItem(int index) const {
  for (const auto& ref : shown_) {
    if (ListViewItem* item = ref.Get(); item && item->itemIndex_ == index) return item;
  }
  return nullptr;
}

std::vector<ListViewItem*> ListView::shownItems() const {
  std::vector<ListViewItem*> out;
  for (const auto& ref : shown_) {
    if (ListViewItem* item = ref.Get()) out.push_back(item);
  }
  // Sorted by index, which in a looping list can differ from the order on screen: item 0 comes
  // before item 4 even where it follows it.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->itemIndex_ < b->itemIndex_; });
  return out;
}

void ListView::RefreshAllShownItems() {
  for (auto& ref : shown_) {
    if (ListViewItem* item = ref.Get()) Recycle(item);
  }
  shown_.clear();
  UpdateItems();
}

void ListView::RefreshItemByItemIndex(int index) {
  bool found = false;
  // Does not stop at the first match, as a looping list may show the index in several slots.
  for (auto it = shown_.begin(); it != shown_.end();) {
    ListViewItem* item = it->Get();
    if (item && item->itemIndex_ == index) {
      Recycle(item);
      it = shown_.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  if (found) UpdateItems();
}

void ListView::OnItemSizeChanged(int index) {
  if (ListViewItem* item = GetShownItem(index)) sizes_[index] = ItemLength(*item);
  UpdateContentSize();
  UpdateItems();
}

void ListView::Place(ListViewItem& item) {
  auto* rt = item.gameObject()->transformAs<RectTransform>();
  if (!rt) return;
  float start = SlotStart(item.slot_);
  if (vertical) {
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({0, -start});
  } else {
    rt->SetAnchors({0, 0.5f}, {0, 0.5f});
    rt->SetPivot({0, 0.5f});
    rt->SetAnchoredPosition({start, 0});
  }
}

void ListView::UpdateItems() {
  if (!content()) return;
  std::erase_if(shown_, [](const Ref<ListViewItem>& r) { return !r.Get(); });
  // Scrolled to 300 with a view of 400 and buffer 50, the window is 250 to 750; items of 100
  // without spacing are then kept from index 2 to 7.
  const float lo = Scrolled() - buffer, hi = Scrolled() + ViewLength() + buffer;
  const bool loops = looping();
  auto visible = [&](int slot) {
    float s = SlotStart(slot);
    return s + SizeAt(Wrap(slot)) >= lo && s <= hi;
  };
  for (auto it = shown_.begin(); it != shown_.end();) {
    ListViewItem* item = it->Get();
    if (item->itemIndex_ < 0 || item->itemIndex_ >= itemCount() || !visible(item->slot_)) {
      Recycle(item);
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
  bool resized = false;
  int slot = 0;
  if (loops) {
    // From the last item of the turn before, which may reach into the view.
    float turns = std::floor(lo / CycleLength());
    slot = static_cast<int>(turns) * itemCount() - 1;
  }
  const int end = loops ? std::numeric_limits<int>::max() : itemCount();
  float start = SlotStart(slot);
  // A looping list has a turn longer than zero, so this ends past the view.
  for (; slot < end && start <= hi; ++slot) {
    const int i = Wrap(slot);
    float size = SizeAt(i);
    // Items still in the window are kept without asking the provider. A slot it answered with
    // nullptr is asked for again on the next pass.
    if (start + size >= lo && !ShownAtSlot(slot) && provider_) {
      ListViewItem* item = provider_(*this, i);
      if (item) {
        item->itemIndex_ = i;
        item->slot_ = slot;
        shown_.emplace_back(item);
        // Measured as soon as the provider returns, so it must have given the item its size by
        // then.
        float measured = ItemLength(*item);
        if (sizes_[i] != measured) {
          // The first measured item tells the size of the ones not seen yet.
          if (std::all_of(sizes_.begin(), sizes_.end(), [](float s) { return s < 0; })) defaultSize_ = measured;
          sizes_[i] = measured;
          size = measured;
          resized = true;
        }
      }
    }
    start += size + spacing;
  }
  if (resized) UpdateContentSize();
  if (resized && loops && !remeasuring_) {
    // Where a turn begins depends on the sizes just measured: lay the view out again with them.
    remeasuring_ = true;
    // The flag limits this to one nested pass, which also does the placing and reporting, so the
    // outer pass returns.
    UpdateItems();
    remeasuring_ = false;
    return;
  }
  // Places kept items too, since a newly measured size shifts those after it.
  for (auto& ref : shown_) Place(*ref.Get());
  int nearestSlot = NearestSlot();
  int nearest = itemCount() == 0 ? -1 : Wrap(nearestSlot);
  if (nearest != nearest_) {
    // Stored before the event, so a handler that moves the list does not set off the same report
    // again.
    nearest_ = nearest;
    ListViewItem* item = ShownAtSlot(nearestSlot);
    onSnapNearestChanged_.Invoke(*this, item ? item : GetShownItem(nearest));
  }
}

int ListView::NearestSlot() const {
  if (itemCount() == 0) return -1;
  const float centre = Scrolled() + ViewLength() * 0.5f;
  int first = 0, count = itemCount();
  if (looping()) {
    // The centre lies within one turn; its neighbours on both sides are candidates too.
    first = static_cast<int>(std::floor(centre / CycleLength())) * itemCount() - 1;
    count = itemCount() + 2;
  }
  int best = first;
  float bestDistance = 1e30f;
  float s = SlotStart(first);
  for (int k = first; k < first + count; ++k) {
    float size = SizeAt(Wrap(k));
    float d = std::fabs(s + size * 0.5f - centre);
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
    s += size + spacing;
  }
  return best;
}

// Needs at least one item, or the clamp's bounds would cross; callers return early on an empty
// list.
int ListView::SlotNear(int index) const {
  if (!looping()) return std::clamp(index, 0, itemCount() - 1);
  index = Wrap(index);
  const int here = NearestSlot();
  const int base = here - Wrap(here);
  int best = base + index;
  // With 10 items and slot 19 nearest, index 0 is tried at slots 10, 0 and 20; 20 is one step away
  // and wins.
  for (int k : {base + index - itemCount(), base + index + itemCount()}) {
    if (std::fabs(SlotStart(k) - SlotStart(here)) < std::fabs(SlotStart(best) - SlotStart(here))) best = k;
  }
  return best;
}

void ListView::MoveToItemIndex(int index, float offset) {
  if (itemCount() == 0) return;
  const int slot = SlotNear(index);
  // A glide left running would pull the content away from the new position.
  snapTarget_ = kNoSnap;
  if (ScrollRect* s = scroll()) s->StopMovement();
  float at = SlotStart(slot) - offset;
  SetScrolled(looping() ? at : std::clamp(at, 0.0f, MaxScroll()));
  UpdateItems();
}

void ListView::SetSnapTargetItemIndex(int index) {
  if (itemCount() == 0) return;
  snapTarget_ = SlotNear(index);
  snapVelocity_ = 0.0f;
}

void ListView::UpdateSnap(float dt) {
  ScrollRect* s = scroll();
  if (!s) return;
  if (s->dragging()) {
    snapTarget_ = kNoSnap;
    wasDragging_ = true;
    return;
  }
  float speed = std::fabs(vertical ? s->velocity().y : s->velocity().x);
  // Needs a finished drag or remaining speed, so a list at rest is not pulled to a centre.
  // wasDragging_ covers a release with no speed at all.
  if (snapTarget_ == kNoSnap && snapEnabled && itemCount() > 0 && (wasDragging_ || speed > 0.0f) && speed < snapSpeed) {
    snapTarget_ = NearestSlot();
    snapVelocity_ = 0.0f;
  }
  if (snapTarget_ == kNoSnap) return;
  if (itemCount() == 0) {
    snapTarget_ = kNoSnap;
    return;
  }
  wasDragging_ = false;
  // Worked out anew each frame, so the glide follows size changes. An item at 440 of size 100 in a
  // view of 300 is centred at 340; the clamp below keeps the end items from leaving a gap.
  float target = SlotStart(snapTarget_) + SizeAt(Wrap(snapTarget_)) * 0.5f - ViewLength() * 0.5f;
  if (!looping()) target = std::clamp(target, 0.0f, MaxScroll());
  s->StopMovement();
  float now = Scrolled();
  // The damping closes in ever more slowly, so the last half unit is taken in one step.
  if (std::fabs(target - now) <= kSnapDone) {
    SetScrolled(target);
    snapTarget_ = kNoSnap;
    return;
  }
  SetScrolled(SmoothDamp(now, target, snapVelocity_, snapDampingTime, dt));
}

void ListView::UpdateScrollBar() {
  RectTransform* handle = scrollBarHandle.Get();
  if (!supportScrollBar || !handle) return;
  auto* track = handle->parent() ? dynamic_cast<RectTransform*>(handle->parent()) : nullptr;
  if (!track) return;
  const float view = ViewLength();
  const float total = itemCount() > 0 ? ItemStart(itemCount()) - spacing : 0.0f;
  const bool shown = !looping() && view > 0.0f && total > view;
  if (track->gameObject()->activeSelf() != shown) track->gameObject()->SetActive(shown);
  if (!shown) return;
  // A handle never shrinks below a tenth of its track, so it stays a thing to see.
  const float share = std::clamp(view / total, 0.1f, 1.0f);
  const float along = std::clamp(Scrolled() / std::max(1.0f, total - view), 0.0f, 1.0f);
  // Vertical: the handle's top edge from the track's top; horizontal: its left edge from the left.
  if (vertical) {
    // With view 300, total 1200 and 450 scrolled, share is 0.25 and along 0.5, so the handle spans
    // 0.375 to 0.625 of the track.
    handle->SetAnchors({0, 1.0f - share - along * (1.0f - share)}, {1, 1.0f - along * (1.0f - share)});
  } else {
    handle->SetAnchors({along * (1.0f - share), 0}, {along * (1.0f - share) + share, 1});
  }
  // With no offset and no extra size, the handle fills exactly the span between its anchors.
  handle->SetAnchoredPosition({0, 0});
  handle->SetSizeDelta({0, 0});
}

void ListView::LateUpdate() {
  // Unscaled time keeps a glide running while game time is slowed or paused. The snap goes first
  // so that items and bar use this frame's position.
  UpdateSnap(static_cast<float>(Time::unscaledDeltaTime()));
  UpdateItems();
  UpdateScrollBar();
}

}  // namespace engine
