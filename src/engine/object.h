#pragma once

#include <cstdint>
#include <memory>

namespace engine {

namespace detail {
// Shared between an object and every weak handle to it; cleared when the object is destroyed.
struct Liveness {
  bool alive = true;
};
}  // namespace detail

// Base of scene objects and components. Its lifetime is owned by the scene tree; anything that keeps
// a reference past the current call keeps a Ref<T>.
class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::uint64_t instanceId() const { return id_; }
  bool IsAlive() const { return life_->alive; }

 protected:
  Object();
  // Called by the scene when the object is torn down: every Ref to it reads absent from here on.
  void MarkDead() { life_->alive = false; }

 private:
  template <class T>
  friend class Ref;
  std::uint64_t id_;
  std::shared_ptr<detail::Liveness> life_;
};

// A weak handle to a scene object or component: Get() is nullptr once the target is destroyed.
// Cheap to copy; holding one never keeps the target alive.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* target) {        // NOLINT: implicit on purpose, handles are taken from raw pointers everywhere
    if (target) {
      target_ = target;
      life_ = static_cast<const Object*>(target)->life_;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT

  T* Get() const { return life_ && life_->alive ? target_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // True when this handle once pointed at something that is now gone.
  bool IsDestroyed() const { return life_ && !life_->alive; }
  void Reset() {
    target_ = nullptr;
    life_.reset();
  }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* o) const { return Get() == o; }

 private:
  T* target_ = nullptr;
  std::shared_ptr<detail::Liveness> life_;
};

}  // namespace engine
