/*
 * Previews a background and, on confirm, records it as the used skin and has the background
 * service switch to it. The opening event brings the id to Init; confirming leads to ApplySkin,
 * which asks again through the service's callback until the wanted background shows or the
 * attempts run out, and then OnSkinUsed reports and ExitDialog closes. All dialogs share one
 * service, which can answer late, so its callbacks hold a Ref and test it before use. The flags
 * confirming and exiting keep repeated clicks from starting the flow twice.
 */
#include "screens/meta/main_skin_display_dialog.h"

#include <functional>

#include "core/bi_events.h"
#include "core/game_event_component.h"
#include "core/mono_behaviour_ext.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "engine/log.h"
#include "engine/render/render_texture.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "ui/common_top_layer.h"

namespace {

// Counts requests, not waits: the first two refusals are each followed by a wait, the third gives
// up. With 5 seconds as the limit of a wait, that is about 10 seconds of waiting at the most.
constexpr int kMaxAttempts = 3;

// Made on first use and returned by reference, so a service that is set later serves dialogs that
// are already open too.
SkinBackgroundService& Service() {
  static SkinBackgroundService service;
  return service;
}

// The background service as the preview uses it.
namespace SkinBackground {

// Without a hook no change counts as running, so a wait on this ends at once.
bool Changing() { return Service().isChanging && Service().isChanging(); }
void Change(const BGInfo& info, std::function<void(int shownId)> done) {
  if (Service().change) {
    Service().change(info, std::move(done));
  } else {
    // Here the callback runs before Change returns, so callers must have their state ready before
    // the call.
    done(info.id);
  }
}
void ShowPreview(const BGInfo& info, std::function<void(std::shared_ptr<engine::RenderTexture>)> onPreview) {
  if (Service().showPreview) Service().showPreview(info, std::move(onPreview));
}
void HidePreview() {
  if (Service().hidePreview) Service().hidePreview();
}

}  // namespace SkinBackground

}  // namespace

// Replaces all four hooks together; one left empty in the new service does not keep its old
// function.
void MainSkinDisplayDialog::SetBackgroundService(SkinBackgroundService service) { Service() = std::move(service); }

void MainSkinDisplayDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* open = dynamic_cast<const SceneEvents::OpenMainSkinDisplayDialog*>(&request)) Init(open->skinId);
}

void MainSkinDisplayDialog::Init(int id) {
  skinId = id;
  InitTopBar();
  InitSkinPreview(id);
  InitButtons();
}

void MainSkinDisplayDialog::InitTopBar() { CommonTopLayer::PushState(DialogName(), 0); }

void MainSkinDisplayDialog::InitSkinPreview(int id) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  std::shared_ptr<BGInfo> info = runtime ? runtime->GetBackgroundInfo(id) : nullptr;
  // With no runtime or an unknown id the name and picture stay as built, but Init still wires the
  // buttons, so the dialog can be closed.
  if (!info) return;
  if (MainSkinDisplayView* v = View(); v && v->nameText)
    v->nameText->SetText(LocalizationManager::Instance()->Translate(info->name));
  engine::Ref<MainSkinDisplayDialog> self(this);
  SkinBackground::ShowPreview(*info, [self](std::shared_ptr<engine::RenderTexture> texture) {
    MainSkinDisplayDialog* d = self.Get();
    if (!d || !d->View() || !d->View()->previewImage) return;
    d->View()->previewImage->SetTexture(std::move(texture));
  });
}

void MainSkinDisplayDialog::InitButtons() {
  MainSkinDisplayView* v = View();
  if (!v) return;
  if (v->confirmButton) v->confirmButton->onClick().AddListener(this, [this] { OnConfirmButtonClick(); });
  if (v->cancelButton) v->cancelButton->onClick().AddListener(this, [this] { OnCancelButtonClick(); });
  if (v->closeButton) v->closeButton->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
}

void MainSkinDisplayDialog::OnConfirmButtonClick() {
  if (confirming || exiting) return;
  // From here on cancel, close and the back key do nothing either; the dialog closes only through
  // ApplySkin.
  confirming = true;
  PlaySound("click", 1.0f);
  SetTouchEnabled(false);
  // Recorded before the change is asked for, so the choice is kept even if the background does not
  // show now.
  if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) runtime->GetUserData().GetSkinRecord().UseSkin(skinId);
  ApplySkin();
}

void MainSkinDisplayDialog::ApplySkin() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  std::shared_ptr<BGInfo> info = runtime ? runtime->GetBackgroundInfo(skinId) : nullptr;
  if (!info) {
    // Cancel is already shut off at this point, so the dialog has to close itself.
    ExitDialog();
    return;
  }
  // Counted before Change, because the callback reads the count and may run inside that call.
  ++attempts;
  engine::Ref<MainSkinDisplayDialog> self(this);
  const int wanted = info->id;
  SkinBackground::Change(*info, [self, wanted](int shownId) {
    MainSkinDisplayDialog* d = self.Get();
    // The dialog can still exist while its close clip plays, so being alive is not enough to go
    // on.
    if (!d || d->exiting) return;
    // If 7 is wanted while a change to 4 runs, the service answers 4 and the request has to be
    // repeated.
    if (shownId == wanted) {
      d->OnSkinUsed(true);
      return;
    }
    // Another change was running and kept its background: let it end, then ask again.
    if (d->attempts >= kMaxAttempts) {
      engine::Log::Warning("Skin",
                           "background " + std::to_string(wanted) + " did not show; it shows with the next change");
      d->OnSkinUsed(false);
      return;
    }
    // The wait ends with the running change, or after the time limit; the next ApplySkin looks the
    // background up anew and counts as another attempt.
    d->waitForChange = MonoBehaviourExt::WaitUntilOrTimeout(
        d, [] { return !SkinBackground::Changing(); }, CHANGE_WAIT_SECONDS,
        [self] {
          if (MainSkinDisplayDialog* again = self.Get(); again && !again->exiting) again->ApplySkin();
        });
  });
}

void MainSkinDisplayDialog::OnSkinUsed(bool shown) {
  // The record has the skin either way: the skins tab marks it and the change is logged.
  GetEventComp()->Send(BIEvents::LogSkinChange::Create(skinId));
  GetEventComp()->Send(std::make_unique<UIEvents::RefreshUsedSkin>());
  if (shown) {
    GetEventComp()->Send(
        UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate("TID_CODE_USE_SKIN_SUCCESS")));
  }
  ExitDialog();
}

void MainSkinDisplayDialog::OnCancelButtonClick() {
  // Once confirmed the skin is already recorded, so there is nothing left to cancel.
  if (confirming || exiting) return;
  PlaySound("click", 1.0f);
  ExitDialog();
}

void MainSkinDisplayDialog::OnCloseButtonClick() { OnCancelButtonClick(); }

void MainSkinDisplayDialog::ExitDialog() {
  // The top bar state was pushed once and must be popped once, however many paths lead here.
  if (exiting) return;
  exiting = true;
  CommonTopLayer::PopState(DialogName());
  // The preview stays until the close clip has played; the service outlives this dialog.
  UIManager::Instance()->PopDialog(
      this, [] { SkinBackground::HidePreview(); }, ShiftDir::None);
}
