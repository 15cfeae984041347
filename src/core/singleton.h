#pragma once

#include <string>

#include "core/class_name.h"
#include "core/component_base.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/object.h"

// Clears the "destroyed" mark of every singleton class. The mark is meant for the end of the run
// (after shutdown Instance answers none); every engine Reset starts a new run and calls this.
class SingletonRegistry {
 public:
  static void ResetAllForTesting();
  static void Register(void (*reset)());
};

// The single manager of class T (T derives from Singleton<T>): created on first use of Instance as a
// root scene object named after the class ("EventManager", "AdManager": the native side finds some
// of them by that name). A second T logs "Singleton T duplicated" and becomes the instance. Once a T
// has been destroyed, Instance answers none for the rest of the run and creates nothing.
//
// NOTE: a T that overrides OnDestroy calls Singleton<T>::OnDestroy().
template <class T>
class Singleton : public ComponentBase {
 public:
  static T* Instance() {
    if (_isDestroyed) return nullptr;
    if (!_instance.Get()) {
      engine::GameObject* object = engine::GameObject::Create(ClassNameOf<T>());
      object->AddComponent<T>();
    }
    return static_cast<T*>(_instance.Get());
  }
  // The instance if there is one, without creating it.
  static T* InstanceIfExists() { return _isDestroyed ? nullptr : static_cast<T*>(_instance.Get()); }

  ~Singleton() override { _isDestroyed = true; }

 protected:
  Singleton() {
    static const bool registered = (SingletonRegistry::Register(&ResetDestroyed), true);
    (void)registered;
    if (_instance.Get()) engine::Log::Error("Singleton " + ClassNameOf<T>() + " duplicated");
    _instance = this;
  }
  void OnDestroy() override { _isDestroyed = true; }

 private:
  static void ResetDestroyed() {
    _isDestroyed = false;
    _instance.Reset();
  }
  static inline engine::Ref<Singleton<T>> _instance;
  static inline bool _isDestroyed = false;
};
