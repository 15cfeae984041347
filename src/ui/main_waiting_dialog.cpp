/*
 * Keeps one shared overlay and a static count of open requests. A show raises the count, loads the
 * overlay if there is none, and sets it up afresh; a hide lowers the count and takes the overlay
 * down once nothing is waiting. The close button and the time-out zero the count first, so they
 * end every pending wait at once.
 */
#include "ui/main_waiting_dialog.h"

#include <utility>

#include "core/game_event_component.h"
#include "core/ui_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/task.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "ui/localize_label.h"

namespace {

constexpr float kSpinDegreesPerSecond = 270.0f;

}  // namespace

MainWaitingDialog* MainWaitingDialog::ShowWaiting(bool showAnim, const std::string& tid, bool showClose) {
  // Counted even when the load fails below, so the caller's matching hide still balances.
  ++waitingDepth;
  if (!currentDialog.Get()) {
    UIManager* ui = UIManager::Instance();
    engine::GameObject* layer = ui ? ui->LoadFloatLayer(PATH, SORTING_ORDER) : nullptr;
    currentDialog = layer ? layer->GetComponent<MainWaitingDialog>() : nullptr;
    if (!currentDialog.Get()) {
      engine::Log::Warning("MainWaitingDialog", "no waiting overlay: going on without one");
      return nullptr;
    }
  }
  MainWaitingDialog* dialog = currentDialog.Get();
  dialog->SetUp(tid, showAnim, showClose);
  // Drops the time-out of an earlier show, so SetTimeout has to be called after ShowWaiting, not
  // before.
  dialog->CleanUp();
  dialog->gameObject()->SetActive(true);
  return dialog;
}

void MainWaitingDialog::HideWaiting(bool force) {
  --waitingDepth;
  if (waitingDepth > 0 && !force) return;
  // With two shows, the first hide leaves 1 and returns, the second reaches 0 and hides. A surplus
  // hide gives -1, put back to 0 here so the next show counts from 1.
  waitingDepth = 0;
  if (MainWaitingDialog* dialog = currentDialog.Get()) {
    dialog->CleanUp();
    dialog->gameObject()->SetActive(false);
  }
}

void MainWaitingDialog::SetUp(const std::string& tid, bool showAnim, bool showClose) {
  if (engine::Text* text = message.Get()) {
    text->gameObject()->SetActive(!tid.empty());
    if (!tid.empty()) LocalizeLabel::SetText(text, tid);
  }
  if (engine::Button* button = closeBtn.Get()) {
    button->gameObject()->SetActive(showClose);
    // SetUp runs on each show of the reused overlay; the flag keeps the listener from being added
    // twice.
    if (!closeWired) {
      closeWired = true;
      button->onClick().AddListener(this, [] {
        waitingDepth = 0;
        HideWaiting(false);
      });
    }
  }
  if (engine::GameObject* spinner = anim.Get()) spinner->SetActive(showAnim);
  if (engine::GameObject* back = card.Get()) back->SetActive(showAnim || !tid.empty());
}

void MainWaitingDialog::CleanUp() {
  StopAllCoroutines();
  GetEventComp()->ClearListeners();
  timeoutAt.reset();
  onTimeout = nullptr;
}

void MainWaitingDialog::SetTimeout(float sec, std::function<void()> callback) {
  timeoutAt = engine::Time::time() + sec;
  onTimeout = std::move(callback);
}

void MainWaitingDialog::Update() {
  // Checked here rather than in a task of the overlay: the hide stops the overlay's tasks.
  if (timeoutAt && engine::Time::time() >= *timeoutAt) {
    // Taken out first because the hide clears onTimeout, and called last so that it can show the
    // overlay again with a new time-out.
    auto callback = std::exchange(onTimeout, nullptr);
    waitingDepth = 0;
    HideWaiting(false);
    if (callback) callback();
    return;
  }
  engine::GameObject* spinner = anim.Get();
  if (!spinner || !spinner->activeInHierarchy()) return;
  auto* t = spinner->transform();
  // Unscaled time keeps the spinner turning at its own rate whatever the time scale; a full turn
  // takes 360 / 270, about 1.33 s.
  t->SetLocalRotationZ(t->localRotationZ() - kSpinDegreesPerSecond * engine::Time::unscaledDeltaTime());
}
