/*
 * Maps a component to the functions that read and write its colour, by trying a table of type
 * tests in order and taking the first that passes. The table belongs to an engine service whose
 * constructor adds the built-in entries, so they are present before any registration. Lookups
 * return pointers into that table, not copies.
 */
#include "engine/tween/color_bindings.h"

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {

struct Entry {
  std::function<bool(const Component&)> matches;
  ColorBindings::Binding binding;
};

// Entries are held by pointer: a Binding handed out stays where it is when more are registered.
struct BindingsState final : EngineService {
  std::vector<std::unique_ptr<Entry>> table;

  BindingsState() {
    auto add = [this](std::function<bool(const Component&)> m, ColorBindings::Binding b) {
      table.push_back(std::make_unique<Entry>(Entry{std::move(m), std::move(b)}));
    };
    // The casts inside a binding are unchecked, so its functions may only be given a component
    // that passed the same entry's test.
    add([](const Component& c) { return dynamic_cast<const Graphic*>(&c) != nullptr; },
        {[](const Component& c) { return static_cast<const Graphic&>(c).color(); },
         [](Component& c, Color v) { static_cast<Graphic&>(c).SetColor(v); }});
    add([](const Component& c) { return dynamic_cast<const CanvasGroup*>(&c) != nullptr; },
        {[](const Component& c) { return Color::White().WithAlpha(static_cast<const CanvasGroup&>(c).alpha()); },
         [](Component& c, Color v) { static_cast<CanvasGroup&>(c).SetAlpha(v.a); }});
    add([](const Component& c) { return dynamic_cast<const SpriteRenderer*>(&c) != nullptr; },
        {[](const Component& c) { return static_cast<const SpriteRenderer&>(c).color(); },
         [](Component& c, Color v) { static_cast<SpriteRenderer&>(c).SetColor(v); }});
  }
};

std::vector<std::unique_ptr<Entry>>& Table() {
  return Engine::Get().service<BindingsState>(ServiceId::ColorBindings).table;
}

}  // namespace

std::unique_ptr<EngineService> MakeColorBindingsService() { return std::make_unique<BindingsState>(); }

void ColorBindings::RegisterMatch(std::function<bool(const Component&)> matches, Binding binding) {
  auto& table = Table();
  // Inserting at the front puts a registration for a Graphic subclass ahead of the general Graphic
  // entry, which would otherwise match first.
  table.insert(table.begin(), std::make_unique<Entry>(Entry{std::move(matches), std::move(binding)}));
}

const ColorBindings::Binding* ColorBindings::Find(const Component& component) {
  for (const auto& e : Table()) {
    // The caller does not own the result; it points into the entry and lasts as long as that entry
    // does.
    if (e->matches(component)) return &e->binding;
  }
  return nullptr;
}

Component* ColorBindings::FindOn(const GameObject& object, const Binding** binding) {
  for (const auto& c : object.components()) {
    if (!c) continue;
    if (const Binding* b = Find(*c)) {
      // The out pointer is written only on a match, so after a null result it still holds its old
      // value. Pass null when only the component is wanted.
      if (binding) *binding = b;
      return c.get();
    }
  }
  return nullptr;
}

}  // namespace engine
