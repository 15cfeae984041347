#include "framework/game_object_pool.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace Nivra {

GameObjectPool::GameObjectPool(engine::Transform* parent, std::type_index type, const engine::Template* tmpl)
    : inactiveParent_(parent) {
  Register(type, tmpl);
}

void GameObjectPool::Register(std::type_index type, const engine::Template* tmpl) { prefabs_[type] = tmpl; }

PooledObjectBehaviour* GameObjectPool::New(std::type_index type) {
  auto it = prefabs_.find(type);
  if (it == prefabs_.end() || !it->second) return nullptr;
  engine::GameObject* made = engine::Resources::Instantiate(*it->second, nullptr);
  if (!made) return nullptr;
  for (auto* c : made->GetComponents<PooledObjectBehaviour>()) {
    if (std::type_index(typeid(*c)) == type) return c;
  }
  engine::Log::Error("Pool", "template \"" + it->second->path + "\" has no component of the pooled type");
  engine::DestroyImmediate(made);
  return nullptr;
}

PooledObjectBehaviour* GameObjectPool::Get(std::type_index type) {
  PooledObjectBehaviour* obj = nullptr;
  auto& stack = idle_[type];
  while (!stack.empty() && !obj) {
    obj = stack.back().Get();
    stack.pop_back();
  }
  if (!obj) obj = New(type);
  if (!obj) return nullptr;
  obj->transform()->SetParent(nullptr, false);
  obj->gameObject()->SetActive(true);
  return obj;
}

void GameObjectPool::Return(std::type_index type, PooledObjectBehaviour* obj) {
  if (!obj) return;
  obj->gameObject()->SetActive(false);
  obj->transform()->SetParent(inactiveParent_.Get(), false);
  idle_[type].emplace_back(obj);
}

}  // namespace Nivra

SimpleObjectPool::SimpleObjectPool(engine::Transform* parent, const engine::Template* prefab)
    : prefab_(prefab), m_Parent(parent) {}

engine::GameObject* SimpleObjectPool::GetObject() {
  engine::GameObject* obj = nullptr;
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
  for (int i = parent->childCount() - 1; i >= 0; --i) {
    if (engine::Transform* child = parent->GetChild(i)) ReturnObject(child->gameObject());
  }
}
