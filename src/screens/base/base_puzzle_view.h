#pragma once

#include "core/dialog_view_base.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"

// The view holder every puzzle screen's own view derives from.
class BasePuzzleView : public DialogViewBase {
 public:
  // The layer above the board where flying letters, hint flyers and praise effects are placed.
  engine::Ref<engine::RectTransform> flyRoot;
};
