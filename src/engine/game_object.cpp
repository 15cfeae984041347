/*
 * Runs the life of scene objects: making, finding, moving, waking, copying and destroying them and
 * their components. A parent's children_ owns each child and the engine's roots_ owns the roots,
 * so moving or freeing an object means finding its slot there. Objects and components that become
 * active get Awake at most once, then OnEnable, which enableNotified_ pairs with a later
 * OnDisable. Callbacks may change the tree, so the loops that run them walk lists of Refs and test
 * the state again. Teardown runs callbacks first, and the memory is freed after it.
 */
#include "engine/game_object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/redraw.h"

namespace engine {
namespace {

template <class F>
GameObject* FindDepthFirst(const std::vector<std::unique_ptr<GameObject>>& list, const F& match) {
  for (const auto& o : list) {
    if (match(*o)) return o.get();
    if (GameObject* found = FindDepthFirst(o->children(), match)) return found;
  }
  return nullptr;
}

// A snapshot for loops that run callbacks: the owning vector may grow or shrink meanwhile without
// upsetting the loop. Entries added later are not in it.
template <class T>
std::vector<Ref<T>> RefsOf(const std::vector<std::unique_ptr<T>>& list) {
  std::vector<Ref<T>> refs;
  refs.reserve(list.size());
  for (const auto& p : list) refs.emplace_back(p.get());
  return refs;
}

std::string TypeName(const Component& c) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(c).name();
  // The demangler allocates its result with malloc, so free releases it; on failure the pointer is
  // null and free does nothing.
  std::free(name);
  return out;
}

}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
  // Children first, then components, so nothing below outlives what it hangs from.
  children_.clear();
  components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return CreateWith<Transform>(std::move(name), parent);
}

// Only sets the flag and links the object in; no callback runs here. CreateWith has already woken
// the transform, because a new object counts as active until it is adopted.
GameObject* GameObject::Adopt(std::unique_ptr<GameObject> object, Transform* parent) {
  GameObject* raw = object.get();
  Redraw::Request();
  ++hierarchyVersion_;
  if (parent) {
    GameObject* p = parent->gameObject();
    raw->parent_ = p;
    raw->activeInHierarchy_ = raw->activeSelf_ && p->activeInHierarchy_;
    p->children_.push_back(std::move(object));
  } else {
    raw->activeInHierarchy_ = raw->activeSelf_;
    Engine::Get().roots_.push_back(std::move(object));
  }
  return raw;
}

// Tests destroying_ and not destroyPending_, so an object queued by Destroy is still found until
// its teardown starts.
GameObject* GameObject::Find(std::string_view name) {
  return FindDepthFirst(Engine::Get().roots(),
                        [&](const GameObject& o) { return o.activeInHierarchy_ && !o.destroying_ && o.name_ == name; });
}

GameObject* GameObject::FindIncludingInactive(std::string_view name) {
  return FindDepthFirst(Engine::Get().roots(), [&](const GameObject& o) { return !o.destroying_ && o.name_ == name; });
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  kinds_ |= c->kinds();
  components_.push_back(std::move(component));
  Engine::Get().RegisterComponent(c);
  // On an inactive object Awake waits for the first NotifyActivated.
  if (!activeInHierarchy_) return;
  // Awake may destroy the component, disable it or deactivate the object, so each is tested again
  // before OnEnable.
  Ref<Component> ref(c);
  c->awoken_ = true;
  c->Awake();
  if (ref && c->enabled_ && !c->enableNotified_ && activeInHierarchy_) {
    c->enableNotified_ = true;
    c->Restep();
    c->OnEnable();
  }
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[index].get();
}

// Takes the first child of that name at each level and never backtracks: with two children "a",
// "a/b" looks only under the first, even if just the second has a "b". An empty path gives this
// object itself.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* current = this;
  while (!path.empty() && current) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& child : current->children_) {
      if (child->name_ == part && !child->destroying_) {
        next = child.get();
        break;
      }
    }
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(current);
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (const GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

// The vector that owns this object. It depends on parent_, so fetch it again after parent_
// changes.
std::vector<std::unique_ptr<GameObject>>& GameObject::SiblingList() const {
  return parent_ ? parent_->children_ : Engine::Get().roots_;
}

void GameObject::SetParentObject(GameObject* newParent) {
  auto& from = SiblingList();
  auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  // Ownership is taken out before the slot is erased, or the erase would free the object. This
  // must also come before parent_ changes, while SiblingList still means the old list. The object
  // lands last among its new siblings.
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  Redraw::Request();
  ++hierarchyVersion_;
  parent_ = newParent;
  SiblingList().push_back(std::move(self));
  bool nowActive = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (nowActive != activeInHierarchy_) PropagateActive(nowActive);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // During teardown only the wish is recorded; no callbacks follow.
  if (destroying_) return;
  bool nowActive = active && (!parent_ || parent_->activeInHierarchy_);
  if (nowActive != activeInHierarchy_) PropagateActive(nowActive);
}

void GameObject::PropagateActive(bool nowActive) {
  Redraw::Request();
  // Flags for the whole subtree first, so every callback sees the final state of the tree.
  std::vector<Ref<GameObject>> changed;
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // An object already in the wanted state ends the walk there, subtree included.
    if (o->activeInHierarchy_ == nowActive) continue;
    o->activeInHierarchy_ = nowActive;
    changed.emplace_back(o);
    // Pushed in reverse so that the stack pops them in sibling order. A child switched off by
    // itself stays inactive whatever its parent does, so its subtree is left out.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
      if ((*it)->activeSelf_) stack.push_back(it->get());
    }
  }
  for (auto& ref : changed) {
    GameObject* o = ref.Get();
    // An earlier callback may have destroyed this object or switched it back; in the second case a
    // nested call has already dealt with it.
    if (!o || o->destroying_ || o->activeInHierarchy_ != nowActive) continue;
    if (nowActive) {
      o->NotifyActivated();
    } else {
      o->NotifyDeactivated();
    }
  }
}

void GameObject::NotifyActivated() {
  auto list = RefsOf(components_);
  for (auto& ref : list) {
    Component* c = ref.Get();
    if (!c || c->destroying_ || !activeInHierarchy_) continue;
    if (!c->awoken_) {
      // Set before the call, so a nested activation from inside Awake cannot run it again.
      c->awoken_ = true;
      c->Awake();
      if (!ref) continue;
    }
    if (c->enabled_ && !c->enableNotified_ && activeInHierarchy_) {
      c->enableNotified_ = true;
      c->Restep();
      c->OnEnable();
    }
  }
}

void GameObject::NotifyDeactivated() {
  auto list = RefsOf(components_);
  for (auto& ref : list) {
    Component* c = ref.Get();
    if (!c) continue;
    if (c->enableNotified_) {
      c->enableNotified_ = false;
      c->Restep();
      c->OnDisable();
    }
    // Tasks stop for disabled components too, which got no OnDisable.
    if (ref) TaskScheduler::Get().StopAll(c);
  }
}

// OnDisable runs before destroying_ is set, so GetComponent still finds the component during it,
// but no longer during OnDestroy. A component that never had Awake gets no OnDestroy.
void GameObject::TearDownComponent(Component* c) {
  if (c->destroying_) return;
  if (c->enableNotified_) {
    c->enableNotified_ = false;
    c->Restep();
    c->OnDisable();
  }
  c->destroying_ = true;
  c->Restep();
  TaskScheduler::Get().StopAll(c);
  if (c->awoken_) c->OnDestroy();
  TaskScheduler::Get().StopAll(c);  // OnDestroy may have started one
  c->MarkDead();
  Engine::Get().UnregisterComponent(c);
}

void GameObject::TearDown() {
  if (destroying_) return;
  if (activeInHierarchy_) NotifyDeactivated();
  destroying_ = true;
  // An OnDestroy below may make children or components under this dying object: they are torn down
  // too, round after round, so none is freed without its OnDestroy or keeps a task on a dead owner.
  for (int round = 0;; ++round) {
    bool found = false;
    for (auto& k : RefsOf(children_)) {
      GameObject* child = k.Get();
      if (!child || child->destroying_) continue;
      found = true;
      child->TearDown();
    }
    for (auto& ref : RefsOf(components_)) {
      Component* c = ref.Get();
      if (!c || c->destroying_) continue;
      found = true;
      TearDownComponent(c);
    }
    if (!found) break;
    if (round == 64) {
      Log::Error("Engine",
                 "\"" + name_ + "\" keeps making objects while it is destroyed; the rest go without OnDestroy");
      Abandon();
      break;
    }
  }
  MarkDead();
}

void GameObject::Abandon() {
  destroying_ = true;
  for (auto& child : children_) child->Abandon();
  for (auto& c : components_) {
    // Already torn down and unregistered by TearDownComponent.
    if (c->destroying_ && !c->IsAlive()) continue;
    c->destroying_ = true;
    TaskScheduler::Get().StopAll(c.get());
    c->MarkDead();
    Engine::Get().UnregisterComponent(c.get());
  }
  MarkDead();
}

void Destroy(Object* object) {
  if (!object || !object->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    if (go->destroyPending_ || go->destroying_) return;
    go->destroyPending_ = true;
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c) && c->gameObject()->transform() == c) {
      Log::Error("Engine", "a transform cannot be destroyed on its own; destroy its object");
      return;
    }
  }
  // Only queued here; callbacks and freeing come later.
  Engine::Get().pendingDestroys_.emplace_back(object);
}

void DestroyImmediate(Object* object) {
  if (!object || !object->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    if (go->destroying_) return;
    go->TearDown();
    // Looked up after TearDown, since its callbacks may have changed the list or the parent.
    auto& list = go->SiblingList();
    auto it = std::find_if(list.begin(), list.end(), [go](const auto& p) { return p.get() == go; });
    if (it != list.end()) {
      Redraw::Request();
      ++GameObject::hierarchyVersion_;
      // Moved out first, so the destructor runs when the list no longer holds the object.
      std::unique_ptr<GameObject> doomed = std::move(*it);
      list.erase(it);
      doomed.reset();
    }
    return;
  }
  if (auto* c = dynamic_cast<Component*>(object)) {
    GameObject* owner = c->gameObject();
    if (owner->transform() == c) {
      Log::Error("Engine", "a transform cannot be destroyed on its own; destroy its object");
      return;
    }
    owner->TearDownComponent(c);
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
      std::unique_ptr<Component> doomed = std::move(*it);
      list.erase(it);
      // Another component may share a bit, so the union is rebuilt from those left instead of
      // clearing bits.
      owner->kinds_ = 0;
      for (const auto& rest : list) owner->kinds_ |= rest->kinds();
      doomed.reset();
    }
  }
}

std::unique_ptr<GameObject> GameObject::CopyShell(const GameObject& original, CloneMap& map,
                                                  std::vector<Component*>& components, std::string& refused) {
  std::unique_ptr<GameObject> copy(new GameObject(original.name_));
  copy->activeSelf_ = original.activeSelf_;
  copy->activeInHierarchy_ = false;  // woken only once the whole copy is wired
  copy->layer_ = original.layer_;
  map.Add(&original, copy.get());
  for (const auto& c : original.components_) {
    if (c->destroying_) continue;
    std::unique_ptr<Component> made = c->Clone();
    // One refusal drops the whole copy. Nothing has been registered yet, so there is nothing to
    // undo.
    if (!made) {
      refused = TypeName(*c) + " on \"" + original.Path() + "\"";
      return nullptr;
    }
    if (c.get() == original.transform_) copy->transform_ = static_cast<Transform*>(made.get());
    made->gameObject_ = copy.get();
    copy->kinds_ |= made->kinds();
    map.Add(c.get(), made.get());
    components.push_back(made.get());
    copy->components_.push_back(std::move(made));
  }
  for (const auto& child : original.children_) {
    if (child->destroying_) continue;
    std::unique_ptr<GameObject> childCopy = CopyShell(*child, map, components, refused);
    if (!childCopy) return nullptr;
    childCopy->parent_ = copy.get();
    copy->children_.push_back(std::move(childCopy));
  }
  return copy;
}

GameObject* GameObject::CopyOf(const GameObject& original, Transform* parent) {
  if (!original.IsAlive() || original.destroying_) {
    Log::Error("Engine", "cannot copy \"" + original.name_ + "\": it is being destroyed");
    return nullptr;
  }
  if (parent && (!parent->IsAlive() || parent->gameObject()->destroying_)) {
    Log::Error("Engine", "cannot copy \"" + original.name_ + "\" under a parent that is being destroyed");
    return nullptr;
  }
  CloneMap map;
  std::vector<Component*> components;
  std::string refused;
  std::unique_ptr<GameObject> copy = CopyShell(original, map, components, refused);
  if (!copy) {
    Log::Error("Engine", "cannot copy \"" + original.Path() + "\": " + refused + " does not copy");
    return nullptr;
  }
  if (!copy->transform_) {
    Log::Error("Engine", "cannot copy \"" + original.Path() + "\": it has no transform");
    return nullptr;
  }
  // Registered and remapped only after the whole tree is copied: a component may refer to an
  // object that comes later in it, and the map must hold that pair by then.
  for (Component* c : components) Engine::Get().RegisterComponent(c);
  for (Component* c : components) c->RemapReferences(map);
  GameObject* raw = Adopt(std::move(copy), parent);
  // Adopt set the flag without waking anything: wake the copy as an object made active now.
  bool active = raw->activeInHierarchy_;
  // PropagateActive skips objects whose flag already matches, so with the flag left true it would
  // stop at the root and wake nothing.
  raw->activeInHierarchy_ = false;
  if (active) raw->PropagateActive(true);
  return raw;
}

}  // namespace engine
