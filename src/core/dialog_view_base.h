#pragma once

#include <string>
#include <vector>

#include "core/view_base.h"
#include "engine/object.h"

namespace engine {
class GraphicRaycaster;
}

// The view holder of a dialog: the template's references plus the dialog's open and close clips,
// found by name on the clip player of the same object.
class DialogViewBase : public ViewBase {
 public:
  static constexpr const char* OPEN_ANIMATION_KEY_WORD = "open";
  static constexpr const char* CLOSE_ANIMATION_KEY_WORD = "close";
  static constexpr const char* OPEN_ANIMATION_KEY_WORD1 = "appear";
  static constexpr const char* CLOSE_ANIMATION_KEY_WORD1 = "disappear";

  // Played through the dialog when it is pushed and popped; empty plays nothing.
  std::string openSound = "open";
  std::string closeSound = "close";

  std::string openAnimName;
  std::string closeAnimName;
  // Seconds; 0 when there is no such clip.
  float openAnimLength = 0.0f;
  float closeAnimLength = 0.0f;

  // Nested canvases whose touches are switched together with the dialog's own.
  std::vector<engine::Ref<engine::GraphicRaycaster>> otherRaycasters;

  // Picks the open and close clips among the clips of the object's player, in the player's order: a
  // name ending in "close" or "disappear" is the close clip, else one ending in "open" or "appear"
  // is the open clip; a later match replaces an earlier one.
  void InitAnimation();
};

// Dialogs that take their view holder from the dialog base when they wake.
class IViewController {
 public:
  virtual ~IViewController() = default;
  virtual void SetView(ViewBase* view) = 0;
};

// The typed form: T is the dialog's view holder class.
template <class T>
class IViewControllerOf {
 public:
  virtual ~IViewControllerOf() = default;
  virtual void SetView(T* view) = 0;
};
