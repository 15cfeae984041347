#pragma once

#include <functional>

#include "engine/math.h"

namespace engine {

class Component;
class GameObject;

// Which component types carry a colour (the canvas graphics: images and texts; a canvas group's
// alpha), and how to read and write it. Colour tweens of a component and the alpha and colour
// tracks of animation clips go through this. The canvas types are known from the start; another
// colour-carrying type registers itself. A type matches its subclasses too, the latest
// registration first. A type that has only an alpha reads as white and ignores r, g, b on write.
class ColorBindings {
 public:
  struct Binding {
    std::function<Color(const Component&)> get;
    std::function<void(Component&, Color)> set;
  };

  template <class T>
  static void Register(std::function<Color(const T&)> get, std::function<void(T&, Color)> set) {
    RegisterMatch([](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
                  Binding{[get](const Component& c) { return get(static_cast<const T&>(c)); },
                          [set](Component& c, Color v) { set(static_cast<T&>(c), v); }});
  }

  // The binding of the component's type, or nullptr.
  static const Binding* Find(const Component& component);
  // The first component of the object (in component order) that has a binding, or nullptr.
  static Component* FindOn(const GameObject& object, const Binding** binding);

 private:
  static void RegisterMatch(std::function<bool(const Component&)> matches, Binding binding);
};

}  // namespace engine
