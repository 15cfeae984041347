#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Extra_Word_Dialog": a scrolling list of the level's extra words, one row
// template "Prefabs/Extra_Word_Item" per word.
class ExtraWordDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Extra_Word_Dialog";
  static constexpr const char* ROW_PATH = "Prefabs/Extra_Word_Item";
  static constexpr float ROW_HEIGHT = 120.0f;
  static constexpr int WORD_SIZE = 60;
  static constexpr float WORD_SPACING = 0.12f;  // ems
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
  static engine::GameObject* BuildRow(engine::Transform* parent);
};
