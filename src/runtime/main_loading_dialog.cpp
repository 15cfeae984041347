/*
 * Shows how far loading has come and closes the screen once it is complete. SetLoadingProgress and
 * OnLoadComplete store a target, and Update brings the bar and the text up to it on a later frame.
 * The state goes from Loading to WaitAnim when the queue ends, then to Finish when the bar is
 * full; there the closing clip starts and a delayed call fires onLoadingFinished. The error group
 * leaves progress and state alone, and RestartProgress puts both back to the start.
 */
#include "runtime/main_loading_dialog.h"

#include <algorithm>
#include <string>

#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "core/ui_manager.h"
#include "engine/transform.h"

namespace {

// The cast cuts the fraction off, so 0.999 reads 99% and 100% appears only at full progress.
std::string PercentText(float progress) { return std::to_string(static_cast<int>(progress * 100.0f)) + "%"; }

}  // namespace

void MainLoadingDialog::SetView(ViewBase* v) { _view = dynamic_cast<LoadingView*>(v); }

void MainLoadingDialog::SetLoadingProgress(float p) {
  if (_inited) _targetProgress = p;
}

// The end of the queue is full progress, also when its last progress came before the first frame
// (and was dropped): without this the screen would wait for a value that never comes.
void MainLoadingDialog::OnLoadComplete() {
  if (_state == State::Loading) _state = State::WaitAnim;
  _targetProgress = 1.0f;
}

void MainLoadingDialog::ShowLoadingError(const std::string& message, const std::string& retryLabel,
                                         std::function<void()> onRetry) {
  _onRetry = std::move(onRetry);
  LoadingView* v = loadingView();
  if (!v) return;
  if (auto* text = v->errorText.Get()) text->SetText(message);
  if (auto* label = v->retryText.Get()) label->SetText(retryLabel);
  if (auto* button = v->retryButton.Get()) {
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener(this, [this] {
      // The callback leaves the field before it runs, so a retry that fails at once can store a
      // new one through ShowLoadingError.
      std::function<void()> retry = std::move(_onRetry);
      _onRetry = nullptr;
      HideLoadingError();
      if (retry) retry();
    });
  }
  if (auto* group = v->objError.Get()) group->SetActive(true);
}

void MainLoadingDialog::HideLoadingError() {
  if (LoadingView* v = loadingView()) {
    if (auto* group = v->objError.Get()) group->SetActive(false);
  }
}

bool MainLoadingDialog::ShowingError() const {
  LoadingView* v = loadingView();
  auto* group = v ? v->objError.Get() : nullptr;
  return group && group->activeSelf();
}

void MainLoadingDialog::RestartProgress() {
  _state = State::Loading;
  _progress = 0.0f;
  _targetProgress = 0.0f;
  if (LoadingView* v = loadingView()) {
    if (auto* bar = v->progressBar.Get()) bar->SetFillAmount(0.0f);
    if (auto* text = v->progressText.Get()) text->SetText(PercentText(0.0f));
  }
}

void MainLoadingDialog::Start() {
  if (LoadingView* v = loadingView()) {
    if (auto* group = v->objLoading.Get()) group->SetActive(true);
    if (auto* bar = v->progressBar.Get()) bar->SetFillAmount(0.0f);
    if (auto* text = v->progressText.Get()) text->SetText("0%");
  }
  _inited = true;
}

void MainLoadingDialog::Update() {
  // The bar only moves forward: after 0.7 a target of 0.5 changes nothing until RestartProgress.
  if (_inited && _targetProgress > _progress) {
    _progress = std::clamp(_targetProgress, 0.0f, 1.0f);
    if (LoadingView* v = loadingView()) {
      if (auto* bar = v->progressBar.Get()) bar->SetFillAmount(_progress);
      if (auto* text = v->progressText.Get()) text->SetText(PercentText(_progress));
    }
  }
  // Exact comparison works because OnLoadComplete assigns 1.0f itself and the clamp passes it on
  // unchanged.
  if (_state == State::WaitAnim && _targetProgress == 1.0f && _progress == 1.0f) {
    _state = State::Finish;
    const float length = GameUtils::PlayAnimWithSuffix(this, END_ANIMATION_SUFFIX);
    MonoBehaviourExt::Delay(this, length, [this] {
      if (onLoadingFinished) onLoadingFinished();
    });
  }
}

void MainLoadingDialog::UpdateBg() {
  LoadingView* v = loadingView();
  engine::Image* bg = v ? v->bgImg.Get() : nullptr;
  UIManager* manager = UIManager::InstanceIfExists();
  if (!bg || !manager) return;
  const engine::Vector2 size = manager->GetScreenSize();
  if (size.x <= 0 || size.y <= 0) return;
  // 0.5625 is 720 / 1280. A wider screen scales by width, others by height, so both sides are
  // covered: 1536 x 2048 gives 1536 / 720 = 2.13, and 1280 * 2.13 exceeds 2048.
  const float scale = size.x / size.y > 0.5625f ? size.x / 720.0f : size.y / 1280.0f;
  engine::Transform* t = bg->transform();
  t->SetPosition({0, 0, 0});
  t->SetLocalScale({scale, scale, scale});
}

void MainLoadingDialog::HideProgressControl() {
  if (LoadingView* v = loadingView()) {
    if (auto* group = v->objLoading.Get()) group->SetActive(false);
  }
}
