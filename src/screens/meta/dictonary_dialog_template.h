#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Dictionary_Dialog": the page area with the single page and the pager (page
// template "Scroll View": the word over its scrolling definitions, a loading mark, the logo), the
// pager bar with the page label and the two arrows.
class DictonaryDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Dictionary_Dialog";
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
  // One page, filling `parent`.
  static engine::GameObject* BuildPage(engine::Transform* parent);
};
