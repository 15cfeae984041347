#pragma once

#include <map>
#include <memory>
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
// owned by the scene tree: the pool keeps weak handles (the entries of its ObjectPool stacks) and
// skips any that were destroyed meanwhile. The factory it registers for its types answers nothing
// once the pool is gone.
class GameObjectPool : public ObjectPool {
 public:
  GameObjectPool(engine::Transform* parent, std::type_index type, const engine::Template* tmpl);

  void Register(std::type_index type, const engine::Template* tmpl);
  // A new instance of the template of `type`, or nullptr.
  PooledObjectBehaviour* New(std::type_index type);

  // The ObjectPool operations: entries are handles to scene objects (Handle).
  std::shared_ptr<IPooledObject> Get(std::type_index type) override;
  void Return(std::type_index type, std::shared_ptr<IPooledObject> obj) override;

  // The same for the objects themselves.
  void Return(std::type_index type, PooledObjectBehaviour* obj);
  template <class T>
  T* Get() {
    return dynamic_cast<T*>(Object(Get(std::type_index(typeid(T)))));
  }

  // What the stacks hold: a weak handle to a pooled scene object, passing the pool's notices on.
  class Handle final : public IPooledObject {
   public:
    explicit Handle(PooledObjectBehaviour* obj) : object(obj) {}
    void WillDestroy(ObjectPool* pool) override {
      if (PooledObjectBehaviour* o = object.Get()) o->WillDestroy(pool);
    }
    engine::Ref<PooledObjectBehaviour> object;
  };
  // The object behind an entry of this pool, or nullptr.
  static PooledObjectBehaviour* Object(const std::shared_ptr<IPooledObject>& entry);

 private:
  engine::Ref<engine::Transform> inactiveParent_;
  std::map<std::type_index, const engine::Template*> prefabs_;
  // Read by the factories this pool registered: they outlive it in the shared creator table.
  std::shared_ptr<GameObjectPool*> self_ = std::make_shared<GameObjectPool*>(this);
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
