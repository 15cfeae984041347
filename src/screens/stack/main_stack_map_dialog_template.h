#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Builds "Dialogs/Main_Stack_Map_Dialog": the chapter list under the top bar, its item template
// "ChapterItem" (header, five section slots, ten level slots) and the locate button.
class MainStackMapDialogTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
  static engine::GameObject* BuildChapterItem(engine::Transform* parent);
};
