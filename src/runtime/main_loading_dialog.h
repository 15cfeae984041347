#pragma once

#include <functional>
#include <string>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "runtime/loading_view.h"

// The start-up loading screen ("Main_Loading_Dialog"). The init queue feeds it the overall progress;
// once the queue has finished and the bar shows 100 % it plays its clip ending in "-end" and then
// announces the end of loading.
//
// Lifetime: the announcement is a delayed call of the screen, so it is dropped if the screen goes
// first.
class MainLoadingDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Loading_Dialog";
  static constexpr const char* END_ANIMATION_SUFFIX = "-end";

  enum class State { Loading = 0, WaitAnim = 1, Finish = 2 };

  // Keeps the view when it is a LoadingView, else none.
  void SetView(ViewBase* v) override;
  LoadingView* loadingView() const { return _view.Get(); }

  // The queue's progress (0..1); values before the screen's first frame are dropped.
  void SetLoadingProgress(float p);
  // The queue has finished: the target becomes 1.
  void OnLoadComplete();
  // Not called by the start-up: fit the background to the screen, hide the progress controls.
  void UpdateBg();
  void HideProgressControl();

  // The loading cannot go on (or is slow): the message and a retry button over the bar, which stays
  // where it stopped. A press hides them again and calls onRetry.
  void ShowLoadingError(const std::string& message, const std::string& retryLabel, std::function<void()> onRetry);
  void HideLoadingError();
  bool ShowingError() const;
  // A restarted loading: the bar back to 0 and the screen waiting for the queue again.
  void RestartProgress();

  // Called once the closing clip has played: the runtime's end of loading, which pops this screen.
  std::function<void()> onLoadingFinished;

  State state() const { return _state; }
  float progress() const { return _progress; }
  float targetProgress() const { return _targetProgress; }
  bool inited() const { return _inited; }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<LoadingView> _view;
  bool _inited = false;
  float _progress = 0.0f;
  float _targetProgress = 0.0f;
  State _state = State::Loading;
  std::function<void()> _onRetry;
};
