/*
 * Drives the loading screen frame by frame and checks its text, bar, state and end callback. A
 * test pushes the dialog, feeds it SetLoadingProgress and reports the queue's end with
 * OnLoadComplete, then steps before reading results. Full progress alone leaves the state at
 * Loading; after OnLoadComplete it turns to Finish, and the callback follows when the closing clip
 * has run, or one frame later without a clip.
 */
#include "runtime/main_loading_dialog.h"

#include <gtest/gtest.h>

#include "core/ui_manager.h"
#include "engine/animation/animation.h"
#include "engine/engine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "engine/resources.h"
#include "engine/ui/rect_transform.h"
#include "runtime/main_loading_dialog_template.h"
#include "support/core_scene_test.h"

namespace {

class MainLoadingDialogTest : public qmtest::CoreSceneTest {
 protected:
  // PushDialog looks the screen up by template name, so registration has to come before Push.
  MainLoadingDialogTest() { MainLoadingDialogTemplate::Register(); }
  // Resets the engine while finishedAt still exists, since the callback from Push writes to it.
  ~MainLoadingDialogTest() override { engine::Engine::Get().Reset(); }

  MainLoadingDialog* Push() {
    auto* d = UIManager::Instance()->PushDialog<MainLoadingDialog>(MainLoadingDialog::TEMPLATE_NAME);
    EXPECT_NE(d, nullptr);
    // Storing times rather than a flag shows both how often and when loading ended.
    if (d) d->onLoadingFinished = [this] { finishedAt.push_back(engine::Time::time()); };
    return d;
  }
  static std::string Percent(MainLoadingDialog* d) { return d->loadingView()->progressText->text(); }
  static float Fill(MainLoadingDialog* d) { return d->loadingView()->progressBar->fillAmount(); }

  std::vector<double> finishedAt;
};

TEST_F(MainLoadingDialogTest, ShowsTheQueueProgressFromItsFirstFrameOn) {
  MainLoadingDialog* d = Push();
  d->SetLoadingProgress(0.5f);  // before the first frame: dropped
  Step();
  EXPECT_TRUE(d->inited());
  EXPECT_EQ(Percent(d), "0%");
  EXPECT_FLOAT_EQ(Fill(d), 0.0f);
  d->SetLoadingProgress(0.25f);
  Step();
  EXPECT_EQ(Percent(d), "25%");
  EXPECT_FLOAT_EQ(Fill(d), 0.25f);
  d->SetLoadingProgress(0.999f);
  Step();
  // 99.9 % is cut down, not rounded, so 100% does not show early.
  EXPECT_EQ(Percent(d), "99%");
  d->SetLoadingProgress(0.5f);  // never goes down
  Step();
  EXPECT_EQ(Percent(d), "99%");
  d->SetLoadingProgress(1.0f);
  Step();
  EXPECT_EQ(Percent(d), "100%");
  EXPECT_FLOAT_EQ(Fill(d), 1.0f);
  EXPECT_EQ(d->state(), MainLoadingDialog::State::Loading);
  EXPECT_TRUE(finishedAt.empty());
}

TEST_F(MainLoadingDialogTest, ClosingClipPlaysOnceAtFullProgressThenLoadingEnds) {
  MainLoadingDialog* d = Push();
  Step();
  d->SetLoadingProgress(0.6f);
  Step();
  d->SetLoadingProgress(1.0f);
  Step(3);
  // Full progress alone is not the end of the queue.
  EXPECT_EQ(d->state(), MainLoadingDialog::State::Loading);
  auto* player = d->GetComponent<engine::Animation>();
  EXPECT_FALSE(player->isPlaying());
  d->OnLoadComplete();
  Step();
  EXPECT_EQ(d->state(), MainLoadingDialog::State::Finish);
  EXPECT_TRUE(player->IsPlaying(MainLoadingDialogTemplate::END_CLIP));
  const double start = engine::Time::time();
  StepSeconds(0.45);
  EXPECT_TRUE(finishedAt.empty());
  // Together about 0.55 s: the clip ends between this point and the last check at 0.45 s.
  StepSeconds(0.1);
  ASSERT_EQ(finishedAt.size(), 1u);
  EXPECT_NEAR(finishedAt[0] - start, MainLoadingDialogTemplate::END_CLIP_LENGTH, 0.02);
  // The progress group has faded out with the clip.
  EXPECT_NEAR(d->loadingView()->objLoading->GetComponent<engine::CanvasGroup>()->alpha(), 0.0f, 1e-3);
  StepSeconds(1.0);
  EXPECT_EQ(finishedAt.size(), 1u);
}

TEST_F(MainLoadingDialogTest, AQueueThatEndsBeforeTheFirstFrameStillEndsLoading) {
  MainLoadingDialog* d = Push();
  // A short queue: its last progress and its end both come before the screen's first frame.
  d->SetLoadingProgress(1.0f);
  // No step has run yet, so the dialog must remember this call and still show 100% once its frames
  // begin.
  d->OnLoadComplete();
  Step(2);
  EXPECT_EQ(Percent(d), "100%");
  EXPECT_EQ(d->state(), MainLoadingDialog::State::Finish);
  StepSeconds(MainLoadingDialogTemplate::END_CLIP_LENGTH + 0.1);
  EXPECT_EQ(finishedAt.size(), 1u);
}

TEST_F(MainLoadingDialogTest, WithoutEndClipOrBarLoadingEndsOnTheNextFrame) {
  // This view has a text but no bar, and its object no Animation to play a closing clip.
  engine::Resources::RegisterTemplate("Dialogs/Bare_Loading", [](engine::Transform* parent) {
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Bare_Loading", parent);
    auto* textObject = engine::GameObject::CreateWith<engine::RectTransform>("Percent", go->transform());
    auto* view = go->AddComponent<LoadingView>();
    view->progressText = textObject->AddComponent<engine::Text>();
    return go;
  });
  auto* d = UIManager::Instance()->PushDialog<MainLoadingDialog>("Bare_Loading");
  ASSERT_NE(d, nullptr);
  int finished = 0;
  d->onLoadingFinished = [&] { ++finished; };
  // The first frame runs here because progress set before it can be dropped, as the first test
  // shows.
  Step();
  d->SetLoadingProgress(1.0f);
  d->OnLoadComplete();
  Step();
  EXPECT_EQ(d->loadingView()->progressText->text(), "100%");
  EXPECT_EQ(d->state(), MainLoadingDialog::State::Finish);
  // The frame that sets Finish does not call back yet; the next one does.
  EXPECT_EQ(finished, 0);
  Step();
  EXPECT_EQ(finished, 1);
  engine::Resources::UnregisterTemplate("Dialogs/Bare_Loading");
}

}  // namespace
