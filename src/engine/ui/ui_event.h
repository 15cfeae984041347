#pragma once

#include <functional>
#include <vector>

#include "engine/clone_map.h"
#include "engine/object.h"

namespace engine {

// A list of listeners a widget calls (a click, a value change). AddListener returns an id for
// RemoveListener.
//
// Lifetime: a listener given an owner is skipped, and dropped, once the owner is destroyed, so a
// screen's handler never runs after the screen is gone; a listener without an owner lives as long as
// the event. Listeners added during Invoke are called from the next Invoke; one removed during it is
// not called again, and a listener may remove itself.
//
// Copying (a widget copied with its object): the copy starts with the same live listeners, as a
// template's wiring; RemapForCopy then drops those owned by something inside the copied subtree,
// whose closures would act on the original.
template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  UIEvent() = default;
  UIEvent(const UIEvent& other) : nextId_(other.nextId_) {
    for (const auto& e : other.entries_) {
      if (!e.removed && (!e.owned || e.owner.Get())) entries_.push_back(e);
    }
  }
  UIEvent& operator=(const UIEvent&) = delete;
  void RemapForCopy(const CloneMap& map) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owned && map.Contains(e.owner.Get()); });
  }

  int AddListener(Listener fn) { return Add(std::move(fn), nullptr); }
  int AddListener(Object* owner, Listener fn) { return Add(std::move(fn), owner); }
  void RemoveListener(int id) {
    for (auto& e : entries_) {
      if (e.id == id) e.removed = true;
    }
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& e : entries_) e.removed = true;
    Compact();
  }
  int listenerCount() const {
    int n = 0;
    for (const auto& e : entries_) n += e.removed ? 0 : 1;
    return n;
  }

  void Invoke(Args... args) {
    ++invoking_;
    std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (entries_[i].removed) continue;
      if (entries_[i].owned && !entries_[i].owner.Get()) {
        entries_[i].removed = true;
        continue;
      }
      Listener fn = entries_[i].fn;  // the entry may go while it runs
      fn(args...);
    }
    --invoking_;
    Compact();
  }

 private:
  struct Entry {
    int id;
    Listener fn;
    Ref<Object> owner;
    bool owned;
    bool removed = false;
  };
  int Add(Listener fn, Object* owner) {
    entries_.push_back({nextId_, std::move(fn), Ref<Object>(owner), owner != nullptr});
    return nextId_++;
  }
  void Compact() {
    if (invoking_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
  }
  std::vector<Entry> entries_;
  int nextId_ = 1;
  int invoking_ = 0;
};

}  // namespace engine
