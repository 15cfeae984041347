#pragma once

#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/object.h"

namespace engine {

// The originals of a copied subtree (objects and components) and their copies. Every copied
// component gets it once the whole copy exists and before any of it wakes, to re-point its references:
// a reference into the copied subtree follows the copy, one to anything outside stays as it was.
class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { copies_[original] = copy; }
  // The copy of `original`, or nullptr when it lies outside the copied subtree.
  Object* CopyOf(const Object* original) const {
    auto it = copies_.find(original);
    return it == copies_.end() ? nullptr : it->second;
  }
  bool Contains(const Object* original) const { return original && copies_.count(original) != 0; }

  // Re-points each argument: a Ref, a vector of Refs, or anything with RemapForCopy (an event's
  // listeners, for one).
  template <class... Targets>
  void Remap(Targets&... targets) const {
    (RemapOne(targets), ...);
  }

 private:
  template <class T>
  void RemapOne(Ref<T>& ref) const {
    T* target = ref.Get();
    if (!target) return;
    if (Object* copy = CopyOf(static_cast<const Object*>(target))) ref = dynamic_cast<T*>(copy);
  }
  template <class T>
  void RemapOne(std::vector<Ref<T>>& refs) const {
    for (auto& r : refs) RemapOne(r);
  }
  template <class T>
  requires requires(T& t, const CloneMap& m) { t.RemapForCopy(m); }
  void RemapOne(T& target) const { target.RemapForCopy(*this); }

  std::unordered_map<const Object*, Object*> copies_;
};

}  // namespace engine
