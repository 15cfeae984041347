#include "engine/tween/color_bindings.h"

#include <typeinfo>
#include <unordered_map>

#include "engine/component.h"
#include "engine/game_object.h"

namespace engine {

namespace {

std::unordered_map<std::type_index, ColorBindings::Binding>& Table() {
  static auto* table = new std::unordered_map<std::type_index, ColorBindings::Binding>();
  return *table;
}

}  // namespace

void ColorBindings::RegisterType(std::type_index type, Binding binding) { Table()[type] = std::move(binding); }

const ColorBindings::Binding* ColorBindings::Find(const Component& component) {
  auto& table = Table();
  auto it = table.find(std::type_index(typeid(component)));
  return it == table.end() ? nullptr : &it->second;
}

Component* ColorBindings::FindOn(const GameObject& object, const Binding** binding) {
  for (const auto& c : object.components()) {
    if (!c) continue;
    if (const Binding* b = Find(*c)) {
      if (binding) *binding = b;
      return c.get();
    }
  }
  return nullptr;
}

}  // namespace engine
