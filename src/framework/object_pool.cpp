/*
 * Hands out idle objects by type and takes them back. Each pool has its own stacks, while the
 * factories sit in one table that all pools share, so registering a type in one place changes what
 * every pool makes. Get tries the stack first and turns to the factory when it is empty. There is
 * no locking here.
 */
#include "framework/object_pool.h"

#include <string>

#include "engine/log.h"

namespace Nivra {
namespace {

// A function-local static is built at first use, so a factory can be registered during another
// file's static initialisation.
std::map<std::type_index, ObjectPool::Creator>& Creators() {
  static std::map<std::type_index, ObjectPool::Creator> creators;
  return creators;
}

}  // namespace

void ObjectPool::RegisterCreator(std::type_index type, Creator func) { Creators()[type] = std::move(func); }

std::shared_ptr<IPooledObject> ObjectPool::Get(std::type_index type) {
  auto it = container_.find(type);
  if (it != container_.end() && !it->second.empty()) {
    auto obj = std::move(it->second.back());
    it->second.pop_back();
    return obj;
  }
  auto& creators = Creators();
  if (auto c = creators.find(type); c != creators.end() && c->second) return c->second(type);
  return nullptr;
}

void ObjectPool::Return(std::type_index type, std::shared_ptr<IPooledObject> obj) {
  if (!obj) return;
  container_[type].push_back(std::move(obj));
}

void ObjectPool::Destroy() {
  // A notice may return objects to this pool: the stacks are taken first so none is changed while
  // it is walked.
  auto idle = std::move(container_);
  // A moved-from map is only promised to be valid, not empty, so it is cleared before the notices
  // may add to it.
  container_.clear();
  for (auto& [type, stack] : idle) {
    for (auto& obj : stack) obj->WillDestroy(this);
  }
  container_.clear();
}

void ObjectPool::Dump() const {
  engine::Log::Info("Pool:");
  for (const auto& [type, stack] : container_) {
    engine::Log::Info("[" + std::string(type.name()) + "] count:" + std::to_string(stack.size()));
  }
}

std::size_t ObjectPool::IdleCount(std::type_index type) const {
  auto it = container_.find(type);
  return it == container_.end() ? 0 : it->second.size();
}

SharedObjectPool& SharedObjectPool::Instance() {
  static SharedObjectPool instance;
  return instance;
}

}  // namespace Nivra
