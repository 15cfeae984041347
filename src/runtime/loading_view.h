#pragma once

#include "core/dialog_view_base.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

// The loading screen's references, set by its template. The progress bar and the error group are
// optional.
class LoadingView : public DialogViewBase {
 public:
  engine::Ref<engine::GameObject> objLoading;
  engine::Ref<engine::Image> progressBar;
  engine::Ref<engine::Image> bgImg;
  engine::Ref<engine::Text> progressText;
  // Shown when the loading cannot go on: the message and the retry button.
  engine::Ref<engine::GameObject> objError;
  engine::Ref<engine::Text> errorText;
  engine::Ref<engine::Button> retryButton;
  engine::Ref<engine::Text> retryText;
};
