#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/object.h"
#include "engine/task.h"

namespace engine {

class CloneMap;
class GameObject;
class Transform;

// The kinds of component the scene looks up on every draw, hit test and layout. An object keeps the
// union of its components' kinds, so asking it for a kind it lacks costs no walk and no dynamic_cast.
namespace ComponentKind {
inline constexpr std::uint32_t Canvas = 1u << 0;
inline constexpr std::uint32_t CanvasGroup = 1u << 1;
inline constexpr std::uint32_t Graphic = 1u << 2;
inline constexpr std::uint32_t LayoutGroup = 1u << 3;
inline constexpr std::uint32_t RectMask = 1u << 4;
}  // namespace ComponentKind

enum class TimeKind { Game, Real };

// A behaviour attached to a GameObject, which owns it.
//
// Life cycle: Awake runs once, at once when added to an active object or at the first activation
// otherwise; then OnEnable. Start runs before the first Update the component gets (a component added
// during a frame starts in the next one). Update and LateUpdate run every frame while the component is
// enabled and its object active in the hierarchy. OnDisable pairs with every OnEnable. OnDestroy runs
// once, for awoken components, when the component or its object is destroyed; after it the component
// reads as destroyed through every Ref. Pause and quit notifications reach every awoken component of
// an active object.
class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // Tasks owned by this component: they end when it is destroyed or its object deactivated.
  TaskHandle StartCoroutine(Task task);
  void StopCoroutine(const TaskHandle& handle);
  void StopAllCoroutines();
  // Runs fn once after `seconds` (zero: next frame) unless cancelled through the handle or ended with
  // this component as its tasks are.
  TaskHandle Delay(double seconds, std::function<void()> fn, TimeKind kind = TimeKind::Game);

  // The engine stops calling Update and LateUpdate of a component that does not override them: the
  // defaults mark it so the first time they run. (An override calls its own base's, never these.)
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

  // Its ComponentKind bits; a type of a kind declares `static constexpr std::uint32_t kKind` too.
  virtual std::uint32_t kinds() const { return 0; }

  // --- copying (Resources::Instantiate of a live object) ---
  // A new, unattached component with this one's settings, or nullptr to refuse: a type copies only
  // once it says how (usually `return CloneAs(*this);`), and the whole copy is refused otherwise.
  // What runs stays with the original: tasks, running tweens, playback, a press in progress.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // Called on the copy once the whole copied subtree exists, before any of it wakes: re-point the
  // references that may lie inside the subtree (`map.Remap(a, b, ...)`).
  virtual void RemapReferences(const CloneMap& map) {}

 protected:
  Component() = default;
  // The settings a copy keeps (enabled); a fresh identity, unattached and not awoken.
  Component(const Component& other);
  // A copy made by T's copy constructor; nullptr when this is a subclass of T that does not copy
  // itself, so no component is ever copied as its base type.
  template <class T>
  static std::unique_ptr<Component> CloneAs(const T& self) {
    if (typeid(self) != typeid(T)) return nullptr;
    return std::unique_ptr<Component>(new T(self));
  }

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scene;

  // Tells the engine what the frame now owes this component (its enable, start or update state
  // changed).
  void Restep() const;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;
  bool destroying_ = false;
  bool needsUpdate_ = true;
  bool needsLateUpdate_ = true;
  int registryIndex_ = -1;
};

}  // namespace engine
