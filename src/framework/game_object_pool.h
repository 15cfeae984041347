#pragma once

#include <map>
#include <typeindex>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "framework/object_pool.h"

namespace Nivra {

// Base of screen components that can wait in a GameObjectPool.
class PooledObjectBehaviour : public engine::Component, public IPooledObject {
 public:
  void WillDestroy(ObjectPool* pool) override {}
};

// Idle screen objects made from templates, keyed by the type of their pooled component. Idle objects
// wait deactivated under `inactiveParent`; a handed-out object is detached and active. Objects stay
// owned by the scene tree: the pool keeps weak handles and skips any that were destroyed meanwhile.
class GameObjectPool {
 public:
  GameObjectPool(engine::Transform* parent, std::type_index type, const engine::Template* tmpl);

  void Register(std::type_index type, const engine::Template* tmpl);
  // A new instance of the template of `type`, or nullptr.
  PooledObjectBehaviour* New(std::type_index type);
  PooledObjectBehaviour* Get(std::type_index type);
  void Return(std::type_index type, PooledObjectBehaviour* obj);

  template <class T>
  T* Get() {
    return dynamic_cast<T*>(Get(std::type_index(typeid(T))));
  }

 private:
  engine::Ref<engine::Transform> inactiveParent_;
  std::map<std::type_index, const engine::Template*> prefabs_;
  std::map<std::type_index, std::vector<engine::Ref<PooledObjectBehaviour>>> idle_;
};

}  // namespace Nivra

class SimpleObjectPool;

// Put on every object a SimpleObjectPool makes.
class PooledObject : public engine::Component {
 public:
  SimpleObjectPool* pool = nullptr;
  bool inPool = false;
};

// A pool of instances of one template.
class SimpleObjectPool {
 public:
  SimpleObjectPool(engine::Transform* parent, const engine::Template* prefab);

  engine::GameObject* GetObject();
  // An object that this pool did not make, or that is already idle, is logged and destroyed.
  void ReturnObject(engine::GameObject* toReturn);
  // Every child of parent, from the last to the first.
  void ReturnAllChildren(engine::Transform* parent);

 private:
  const engine::Template* prefab_;
  std::vector<engine::Ref<engine::GameObject>> inactiveInstances_;
  engine::Ref<engine::Transform> m_Parent;
};
