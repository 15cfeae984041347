#pragma once

#include <functional>
#include <typeindex>

#include "engine/math.h"

namespace engine {

class Component;
class GameObject;

// Which component types carry a colour (images, texts, sprite renderers; a canvas group's alpha),
// and how to read and write it. Colour tweens of a component and the alpha and colour tracks of
// animation clips go through this, so the widgets register themselves and the tween and clip code
// needs no knowledge of them. A type that has only an alpha registers a colour whose r, g, b are
// ignored on write.
class ColorBindings {
 public:
  struct Binding {
    std::function<Color(const Component&)> get;
    std::function<void(Component&, Color)> set;
  };

  template <class T>
  static void Register(std::function<Color(const T&)> get, std::function<void(T&, Color)> set) {
    RegisterType(typeid(T), Binding{[get](const Component& c) { return get(static_cast<const T&>(c)); },
                                    [set](Component& c, Color v) { set(static_cast<T&>(c), v); }});
  }

  // The binding of the component's own type, or nullptr.
  static const Binding* Find(const Component& component);
  // The first component of the object (in component order) that has a binding, or nullptr.
  static Component* FindOn(const GameObject& object, const Binding** binding);

 private:
  static void RegisterType(std::type_index type, Binding binding);
};

}  // namespace engine
