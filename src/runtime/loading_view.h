#pragma once

#include "core/dialog_view_base.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

// The loading screen's references, set by its template. The progress bar is optional.
class LoadingView : public DialogViewBase {
 public:
  engine::Ref<engine::GameObject> objLoading;
  engine::Ref<engine::Image> progressBar;
  engine::Ref<engine::Image> bgImg;
  engine::Ref<engine::Text> progressText;
};
