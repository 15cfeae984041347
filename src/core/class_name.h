#pragma once

#include <string>
#include <typeinfo>

// A class's name without its namespaces and enclosing classes ("SceneEvents::OpenRateUsDialog" ->
// "OpenRateUsDialog"; template arguments are kept whole). Used for event names in the log and for the
// scene objects that are named after their class (singletons, logic components).
std::string SimpleClassName(const std::type_info& type);

template <class T>
const std::string& ClassNameOf() {
  static const std::string name = SimpleClassName(typeid(T));
  return name;
}
