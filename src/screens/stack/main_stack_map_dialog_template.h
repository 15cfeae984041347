#pragma once

#include "core/template_kit.h"
#include "engine/game_object.h"

namespace engine {
class Button;
class GameObject;
class ListView;
class Transform;
}  // namespace engine
class BaseMapView;

// Builds "Dialogs/Main_Stack_Map_Dialog": the chapter list under the top bar, its item template
// "ChapterItem" (header, five section slots, ten level slots) and the locate button.
class MainStackMapDialogTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
  static engine::GameObject* BuildChapterItem(engine::Transform* parent);

  // What every mode's map shares, built under `root`: the chapter list with its item template and
  // the locate button; Wire hands them to a view holder.
  struct Frame {
    engine::ListView* list = nullptr;
    engine::Button* locate = nullptr;
    void Wire(BaseMapView& view) const;
  };
  static Frame BuildFrame(engine::Transform* root);
  // A mode's whole map template: the frame on a full-screen root named as the dialog's template,
  // wired to TView, with the TDialog component.
  template <class TView, class TDialog>
  static engine::GameObject* BuildMode(engine::Transform* parent) {
    engine::GameObject* root = kit::Stretch(TDialog::TEMPLATE_NAME, parent);
    const Frame frame = BuildFrame(root->transform());
    frame.Wire(*root->AddComponent<TView>());
    root->AddComponent<TDialog>();
    return root;
  }
};
