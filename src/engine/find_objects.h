#pragma once

#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace engine {

// Scene-wide look-ups of a component by type, roots in creation order and each tree depth-first in
// sibling order. For start-up wiring and rare look-ups: each call walks the whole scene.

// The first component of type T on an active object (or any object with `includeInactive`), or
// nullptr.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (const auto& root : Engine::Get().roots()) {
    if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (const auto& root : Engine::Get().roots()) {
    for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

}  // namespace engine
