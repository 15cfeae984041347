#pragma once

#include <functional>
#include <memory>

#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "engine/object.h"
#include "engine/task.h"

namespace engine {
class Button;
class RawImage;
class RenderTexture;
class Text;
}  // namespace engine
struct BGInfo;

// What the preview asks of the background service: whether a change runs, a change that calls back
// with the id of the background shown afterwards (the running change's when this one was dropped),
// the preview render and its teardown. An empty hook does nothing (a change then counts as shown).
struct SkinBackgroundService {
  std::function<bool()> isChanging;
  std::function<void(const BGInfo& to, std::function<void(int shownId)> done)> change;
  std::function<void(const BGInfo& info, std::function<void(std::shared_ptr<engine::RenderTexture>)> onPreview)>
      showPreview;
  std::function<void()> hidePreview;
};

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

  // The service the previews use from now on (tests put a scripted one; a default one restores it).
  static void SetBackgroundService(SkinBackgroundService service);

 private:
  // Asks for the chosen background; a change that was dropped because another one ran is asked
  // again once that one has ended.
  void ApplySkin();
  // The recorded skin is in use: on the screen now (`shown`), or with the next change. Only the
  // first says so to the player.
  void OnSkinUsed(bool shown);

  int skinId = 0;
  bool confirming = false;
  bool exiting = false;
  int attempts = 0;
  engine::TaskHandle waitForChange;
};
