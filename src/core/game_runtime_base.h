#pragma once

#include "core/class_name.h"
#include "core/singleton.h"
#include "engine/game_object.h"

// The runtime object's base: a singleton that hosts the logic components as its children.
template <class T>
class GameRuntimeBase : public Singleton<T> {
 public:
  // A logic component of class L on a new child object named after L. It wakes (and registers its
  // events) before this returns when the runtime object is active. The runtime keeps no record of it.
  template <class L>
  L* AddLogic() {
    engine::GameObject* object = engine::GameObject::Create(ClassNameOf<L>(), this->transform());
    return object->template AddComponent<L>();
  }

 protected:
  // There is no development editor to keep running in the background for: nothing to do.
  void Awake() override {}
};
