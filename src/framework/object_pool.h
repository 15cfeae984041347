#pragma once

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace Nivra {

class ObjectPool;

// Anything kept in an ObjectPool.
class IPooledObject {
 public:
  virtual ~IPooledObject() = default;
  // The pool holding this idle object is being destroyed.
  virtual void WillDestroy(ObjectPool* pool) = 0;
};

// Idle plain objects for reuse, one last-in-first-out stack per type. Objects are shared: a holder
// that keeps one after returning it sees it reused (callers clear their objects before returning).
class ObjectPool {
 public:
  using Creator = std::function<std::shared_ptr<IPooledObject>(std::type_index)>;

  virtual ~ObjectPool() = default;

  // Sets or replaces the factory of `type` for every pool.
  static void RegisterCreator(std::type_index type, Creator func);

  // The most recently returned idle object of `type`, else the factory's new object, else nullptr.
  virtual std::shared_ptr<IPooledObject> Get(std::type_index type);
  // Pushes the object on its type's stack. A second return of the same object is not detected.
  virtual void Return(std::type_index type, std::shared_ptr<IPooledObject> obj);
  // Tells every idle object, then drops all stacks, with what a notice returned to the pool.
  virtual void Destroy();
  virtual void Dump() const;

  // As Get(T), or a new default-constructed T when neither an idle object nor a factory exists.
  template <class T>
  std::shared_ptr<T> Get() {
    std::shared_ptr<IPooledObject> obj = Get(std::type_index(typeid(T)));
    if (!obj) {
      if constexpr (std::is_default_constructible_v<T>) return std::make_shared<T>();
      return nullptr;
    }
    return std::dynamic_pointer_cast<T>(obj);
  }
  template <class T>
  void Return(std::shared_ptr<T> obj) {
    if (!obj) return;
    IPooledObject& ref = *obj;
    Return(std::type_index(typeid(ref)), std::move(obj));
  }

  std::size_t IdleCount(std::type_index type) const;

 private:
  std::map<std::type_index, std::vector<std::shared_ptr<IPooledObject>>> container_;
};

// The one pool shared by the framework.
class SharedObjectPool {
 public:
  static SharedObjectPool& Instance();

  template <class T>
  std::shared_ptr<T> Get() {
    return pool.Get<T>();
  }
  template <class T>
  void Return(std::shared_ptr<T> obj) {
    pool.Return(std::move(obj));
  }
  void Destroy() { pool.Destroy(); }
  void Dump() const { pool.Dump(); }

  ObjectPool pool;
};

}  // namespace Nivra
