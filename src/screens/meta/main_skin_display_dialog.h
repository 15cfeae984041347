#pragma once

#include <memory>

#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "engine/object.h"
#include "engine/task.h"

namespace engine {
class Button;
class RawImage;
class Text;
}  // namespace engine

class MainSkinDisplayView : public DialogViewBase {
 public:
  // Shows the preview's render texture.
  engine::Ref<engine::RawImage> previewImage;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Button> confirmButton;
  engine::Ref<engine::Button> cancelButton;
  engine::Ref<engine::Button> closeButton;
};

// The skin preview: the background rendered live, its name, "Use" and "Cancel". Using it records
// the skin, then waits until the chosen background shows (a change already running is let finish
// first) before it says so and closes; the preview is torn down once the close clip has played.
class MainSkinDisplayDialog : public GameViewDialogBase<MainSkinDisplayView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Skin_Display_Dialog";
  // How long a background change already running may hold the new one.
  static constexpr double CHANGE_WAIT_SECONDS = 5.0;

  void OnSceneRouted(const GameEvent& request) override;
  void OnBackKey() override { OnCloseButtonClick(); }

  void Init(int skinId);
  void InitTopBar();
  void InitSkinPreview(int skinId);
  void InitButtons();
  void ExitDialog();
  void OnConfirmButtonClick();
  void OnCancelButtonClick();
  void OnCloseButtonClick();

  int SkinId() const { return skinId; }

 private:
  // Asks for the chosen background; a change that was dropped because another one ran is asked
  // again once that one has ended.
  void ApplySkin();
  void OnSkinShown();

  int skinId = 0;
  bool confirming = false;
  bool exiting = false;
  int attempts = 0;
  engine::TaskHandle waitForChange;
};
