/*
 * Keeps scene objects for reuse in two separate ways. GameObjectPool builds on ObjectPool: its
 * stacks hold weak handles, Get pops one or lets the registered factory call New, and Return
 * switches the object off and parks it under the inactive parent. SimpleObjectPool serves one
 * template without the shared factory table and marks what it makes with a PooledObject, by which
 * it later recognises its own objects. In both, an idle object may be destroyed from outside, so a
 * handle is checked before its object is used.
 */
#include "framework/game_object_pool.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace Nivra {

GameObjectPool::GameObjectPool(engine::Transform* parent, std::type_index type, const engine::Template* tmpl)
    : inactiveParent_(parent) {
  Register(type, tmpl);
}

void GameObjectPool::Register(std::type_index type, const engine::Template* tmpl) {
  prefabs_[type] = tmpl;
  // The factory stays in a static table after this pool is gone. It holds self_ weakly, so lock()
  // then fails and the factory answers nullptr instead of touching a dead pool.
  std::weak_ptr<GameObjectPool*> self = self_;
  RegisterCreator(type, [self](std::type_index t) -> std::shared_ptr<IPooledObject> {
    auto pool = self.lock();
    PooledObjectBehaviour* made = pool ? (*pool)->New(t) : nullptr;
    if (!made) return nullptr;
    return std::make_shared<Handle>(made);
  });
}

PooledObjectBehaviour* GameObjectPool::New(std::type_index type) {
  auto it = prefabs_.find(type);
  if (it == prefabs_.end() || !it->second) return nullptr;
  engine::GameObject* made = engine::Resources::Instantiate(*it->second, nullptr);
  if (!made) return nullptr;
  for (auto* c : made->GetComponents<PooledObjectBehaviour>()) {
    // The match is on the exact dynamic type: a component of a class derived from the registered
    // one does not count.
    if (std::type_index(typeid(*c)) == type) return c;
  }
  engine::Log::Error("Pool", "template \"" + it->second->path + "\" has no component of the pooled type");
  // The new instance is of no use to the pool and would otherwise stay behind in the scene.
  engine::DestroyImmediate(made);
  return nullptr;
}

PooledObjectBehaviour* GameObjectPool::Object(const std::shared_ptr<IPooledObject>& entry) {
  auto* handle = dynamic_cast<Handle*>(entry.get());
  return handle ? handle->object.Get() : nullptr;
}

std::shared_ptr<IPooledObject> GameObjectPool::Get(std::type_index type) {
  // Idle entries whose object was destroyed meanwhile are dropped; an empty stack asks the factory.
  for (;;) {
    std::shared_ptr<IPooledObject> entry = ObjectPool::Get(type);
    if (!entry) return nullptr;
    // Only a factory of another kind registered for the type gives something that is no handle.
    if (!dynamic_cast<Handle*>(entry.get())) return nullptr;
    PooledObjectBehaviour* obj = Object(entry);
    // The dead entry is already off the stack, so each turn shortens it until a live object, a
    // factory's answer or nullptr ends the loop.
    if (!obj) continue;
    obj->transform()->SetParent(nullptr, false);
    obj->gameObject()->SetActive(true);
    return entry;
  }
}

void GameObjectPool::Return(std::type_index type, std::shared_ptr<IPooledObject> obj) {
  PooledObjectBehaviour* o = Object(obj);
  if (!o) return;
  o->gameObject()->SetActive(false);
  o->transform()->SetParent(inactiveParent_.Get(), false);
  // The qualified call pushes on the base stack; an unqualified one would come back to this
  // override.
  ObjectPool::Return(type, std::move(obj));
}

void GameObjectPool::Return(std::type_index type, PooledObjectBehaviour* obj) {
  if (obj) Return(type, std::make_shared<Handle>(obj));
}

}  // namespace Nivra

SimpleObjectPool::SimpleObjectPool(engine::Transform* parent, const engine::Template* prefab)
    : prefab_(prefab), m_Parent(parent) {}

engine::GameObject* SimpleObjectPool::GetObject() {
  engine::GameObject* obj = nullptr;
  // Pops until a live instance turns up; destroyed ones are dropped on the way.
  while (!inactiveInstances_.empty() && !obj) {
    obj = inactiveInstances_.back().Get();
    inactiveInstances_.pop_back();
  }
  if (obj) {
    if (auto* marker = obj->GetComponent<PooledObject>()) marker->inPool = false;
  } else {
    if (!prefab_) return nullptr;
    obj = engine::Resources::Instantiate(*prefab_, nullptr);
    if (!obj) return nullptr;
    obj->AddComponent<PooledObject>()->pool = this;
  }
  obj->transform()->SetParent(nullptr, false);
  obj->SetActive(true);
  return obj;
}

void SimpleObjectPool::ReturnObject(engine::GameObject* toReturn) {
  if (!toReturn) return;
  auto* marker = toReturn->GetComponent<PooledObject>();
  // The inPool mark catches a second return, which would otherwise put one object on the list
  // twice and hand it to two users.
  if (!marker || marker->pool != this || marker->inPool) {
    engine::Log::Warning(toReturn->name() + " was returned to a pool it wasn't spawned from! Destroying.");
    engine::Destroy(toReturn);
    return;
  }
  toReturn->transform()->SetParent(m_Parent.Get(), false);
  toReturn->SetActive(false);
  inactiveInstances_.emplace_back(toReturn);
  marker->inPool = true;
}

void SimpleObjectPool::ReturnAllChildren(engine::Transform* parent) {
  if (!parent) return;
  // ReturnObject moves the child to another parent, which shifts the children after it. Going from
  // the last to the first keeps the remaining indices right.
  for (int i = parent->childCount() - 1; i >= 0; --i) {
    if (engine::Transform* child = parent->GetChild(i)) ReturnObject(child->gameObject());
  }
}
