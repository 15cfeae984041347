#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/clone_map.h"
#include "engine/component.h"
#include "engine/transform.h"

namespace engine {

// A scene object: a name, a transform, ordered children and components, all owned by it. Root
// objects are owned by the scene. Create returns a raw pointer for the length of the caller's work;
// keep a Ref<GameObject> to hold on to it.
class GameObject final : public Object {
 public:
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  // An object whose transform is a subclass of Transform (e.g. RectTransform).
  template <class TTransform, class... Args>
  static GameObject* CreateWith(std::string name, Transform* parent = nullptr, Args&&... args);
  // The first active object of that name in hierarchy order, or nullptr.
  static GameObject* Find(std::string_view name);
  // Also inactive ones.
  static GameObject* FindIncludingInactive(std::string_view name);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Transform* transform() const { return transform_; }
  template <class T>
  T* transformAs() const {
    if constexpr (std::is_same_v<T, RectTransform>) {
      return transform_->asRectTransform();
    } else {
      return dynamic_cast<T*>(transform_);
    }
  }

  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  // Whether Destroy was called and the end of the frame has not come yet.
  bool IsDestroyPending() const { return destroyPending_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object first, then up the parents.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // This object first, then its descendants depth-first in sibling order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Whether a component of one of these ComponentKind bits may be on this object.
  bool MayHave(std::uint32_t kinds) const { return (kinds_ & kinds) != 0; }

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int index) const;
  // A descendant by a "a/b/c" path of names, or nullptr.
  GameObject* FindChild(std::string_view path) const;
  // "root/child/grandchild".
  std::string Path() const;

  // Moves whenever an object is made, destroyed or moved to another parent anywhere in the scene.
  static std::uint64_t hierarchyVersion() { return hierarchyVersion_; }

 private:
  friend class Transform;
  friend class Scene;
  friend class Engine;
  friend class Resources;
  friend void Destroy(Object* object);
  friend void DestroyImmediate(Object* object);

  explicit GameObject(std::string name);
  static GameObject* Adopt(std::unique_ptr<GameObject> object, Transform* parent);
  // A copy of the subtree of `original` under `parent` (Resources::Instantiate of an object).
  static GameObject* CopyOf(const GameObject& original, Transform* parent);
  // The copy's objects and components, unattached to the scene; nullptr (with `refused` named) when
  // a component cannot be copied.
  static std::unique_ptr<GameObject> CopyShell(const GameObject& original, CloneMap& map,
                                               std::vector<Component*>& components, std::string& refused);
  void AttachComponent(std::unique_ptr<Component> component);
  void SetParentObject(GameObject* newParent);
  void PropagateActive(bool nowActive);
  void NotifyActivated();
  void NotifyDeactivated();
  void TearDown();
  // Marks the subtree dead and stops its tasks without any callback (a teardown that never settles).
  void Abandon();
  void TearDownComponent(Component* component);
  std::vector<std::unique_ptr<GameObject>>& SiblingList() const;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
  // False when T is a kind of component this object has none of.
  template <class T>
  bool MayHaveType() const {
    if constexpr (requires { T::kKind; }) {
      return (kinds_ & T::kKind) != 0;
    } else {
      return true;
    }
  }

  std::string name_;
  Transform* transform_ = nullptr;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool destroying_ = false;
  int layer_ = 0;
  std::uint32_t kinds_ = 0;  // the union of the components' kinds
  static inline std::uint64_t hierarchyVersion_ = 1;
};

// Destroys the object (a GameObject with everything below it, or one component) at the end of the
// frame. Calling it twice, or on something already gone, is harmless.
void Destroy(Object* object);
// Destroys at once. Never call it on the object whose callback is running.
void DestroyImmediate(Object* object);

// ---- templates ----------------------------------------------------------------------------------

template <class TTransform, class... Args>
GameObject* GameObject::CreateWith(std::string name, Transform* parent, Args&&... args) {
  static_assert(std::is_base_of_v<Transform, TTransform>);
  std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
  auto t = std::make_unique<TTransform>(std::forward<Args>(args)...);
  object->transform_ = t.get();
  object->AttachComponent(std::move(t));
  return Adopt(std::move(object), parent);
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  AttachComponent(std::move(component));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  if (!MayHaveType<T>()) return nullptr;
  for (const auto& c : components_) {
    if (c->destroying_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  if (!MayHaveType<T>()) return out;
  for (const auto& c : components_) {
    if (c->destroying_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : children_) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  if (MayHaveType<T>()) {
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }
  for (const auto& child : children_) child->CollectInChildren(out, includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive);
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
