#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Main_Skin_Dialog": the tab's title and the list of skin rows (row template
// "SkinRowItem": three cards with the thumbnail and name, or the lock with the unlock condition and
// the progress bar; the in-use check mark; each card's "-open" clip).
class MainSkinDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Main_Skin_Dialog";
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
  static engine::GameObject* BuildRow(engine::Transform* parent);
};
