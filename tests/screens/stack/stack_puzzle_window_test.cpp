/*
 * Plays the main stack puzzle with simulated drags in a real window and takes pictures on the way.
 * One test saves a small hand-made level and pushes the dialog itself; the other loads the built
 * level bundle and lets a scene event open the dialog. Both step time until the dialog reports
 * Play, then turn desk cells into screen points through the block views and drag over those. Each
 * is skipped where no shot window can be had.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "engine/storage.h"
#include "runtime/scene_logic.h"
#include "ui/ui_dialogs.h"
#include "ui/common_top_layer.h"
#include "data/stack_puzzle_fixture.h"
#include "engine/render/sdl_window.h"
#include "screens/screens_fixture.h"
#include "screens/stack/main_stack_puzzle_dialog.h"
#include "screens/stack/stack_letter_select_view.h"
#include "support/shot_window.h"

namespace {

class StackPuzzleWindowTest : public qmtest::ScreensTest {};

// A 5-column level in the window: mid-drag (three blocks selected, the preview showing them) and
// mid-crush (letters flying to their row while the blocks above fall).
TEST_F(StackPuzzleWindowTest, ScreenshotsMidDragAndMidCrush) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("stack"));
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);

  BasePuzzleModel::SetWordLookup([](const std::string&) { return false; });
  const Nivra::Json level =
      qmtest::StackSnapshot({"PEAR", "FIG", "LIME", "PLUM"}, {"PFLP", "EIIL", "AGMU", "R", "EM"}, 5, 7);
  // Saved before the dialog is pushed, because Init below is handed only the level number 7 and no
  // level data.
  ASSERT_TRUE(PuzzleManager::Instance()->SaveSnapshot(PuzzleType::MainStack, *qmtest::StackLevel(level)));
  auto* d = UIManager::Instance()->PushDialog<MainStackPuzzleDialog>(MainStackPuzzleDialog::TEMPLATE_NAME);
  ASSERT_NE(d, nullptr);
  d->Init(7, engine::Color{1, 1, 1, 1}, 1);
  shots.window().PollEvents();
  StepSeconds(3.0);
  ASSERT_EQ(d->GetState(), BaseStackPuzzleDialog::State::Play);

  // Looks the block up afresh at each call, so the same cell names a different block once a word
  // has gone and the column above it has dropped.
  auto at = [&](int x, int y) {
    return qmtest::UIDriver::CenterOf(
        d->GetLetterBlockView(d->PuzzleData()->GetDeskData().PeekLetterBlock(x, y))->gameObject());
  };
  // PEAR along row 0, held.
  driver.Press(at(0, 0));
  // The pointer jumps from column 1 to column 3; the count of 4 below shows that the block passed
  // over in column 2 is selected too.
  driver.MoveTo(at(1, 0));
  driver.MoveTo(at(3, 0));
  Step(15);
  ASSERT_EQ(d->selectedAnswerPosition.count, 4);
  qmtest::WindowCapture drag;
  ASSERT_TRUE(shots.Take("mid_drag", drag));
  driver.Release(at(3, 0));
  StepSeconds(1.5);

  // PEAR has gone and the rest fell: row 0 now reads F I G.
  driver.Drag({at(0, 0), at(1, 0), at(2, 0)});
  // Short enough to land inside the crush animation, which the WaitAnim check confirms before the
  // picture is taken.
  StepSeconds(0.2);
  ASSERT_EQ(d->GetState(), BaseStackPuzzleDialog::State::WaitAnim);
  qmtest::WindowCapture crush;
  ASSERT_TRUE(shots.Take("mid_crush", crush));
  StepSeconds(1.5);
  EXPECT_EQ(d->GetState(), BaseStackPuzzleDialog::State::Play);
}

// Level 1 of the game's bundle, opened by scene routing the way the hall opens it, under the top
// bar, and played to its clear in the window by dragging its answers.
TEST_F(StackPuzzleWindowTest, Level1IsPlayedToItsClearInTheWindow) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("stack"));
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);

  // The built assets are in place only while the bundle loads. The old path is put back before the
  // first assertion, so a failing one cannot leave it changed.
  const std::filesystem::path saved = engine::Storage::StreamingAssetsPath();
  engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  PuzzleManager::Instance()->Init(0, nullptr, nullptr);
  // Loading needs frames to advance; the limit of 50 keeps a load that never finishes from hanging
  // the test.
  for (int i = 0; i < 50 && PuzzleManager::Instance()->IsLoading(); ++i) Step();
  engine::Storage::SetStreamingAssetsPath(saved);
  UIDialogs::Register();
  CommonTopLayer::Load();
  runtime->AddLogic<SceneLogic>();
  int settlements = 0;
  listeners.push_back(EventManager::Instance()->Listen<SceneEvents::SwitchToSettlementDialog>(
      [&](const SceneEvents::SwitchToSettlementDialog&) { ++settlements; }));

  EventManager::Instance()->Send(
      SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainStack, 1, engine::Color{1, 1, 1, 1}, 0));
  shots.window().PollEvents();
  StepSeconds(3.0);
  auto* d = Top<MainStackPuzzleDialog>();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetState(), BaseStackPuzzleDialog::State::Play);
  qmtest::WindowCapture start;
  ASSERT_TRUE(shots.Take("level1", start));

  // Clearing the level may destroy the dialog, so the loop tests this reference on each turn
  // instead of trusting the raw pointer.
  engine::Ref<MainStackPuzzleDialog> screen(d);
  const std::size_t answers = d->PuzzleData()->GetDeskData().GetAnswersData().size();
  for (std::size_t played = 0; played < answers && screen && screen->GetState() == BaseStackPuzzleDialog::State::Play;
       ++played) {
    StackPuzzleDeskData& desk = screen->PuzzleData()->GetDeskData();
    // Asked anew each turn, since the blocks left have moved after the last answer.
    auto line = desk.FindOneLeftAnswer();
    ASSERT_TRUE(line);
    std::vector<engine::Vector2> points;
    for (int i = 0; i < line->count; ++i) {
      auto p = StackPuzzleDeskData::LinePos(*line, i);
      points.push_back(
          qmtest::UIDriver::CenterOf(screen->GetLetterBlockView(desk.PeekLetterBlock(p.x, p.y))->gameObject()));
    }
    driver.Drag(points);
    shots.window().PollEvents();
    StepSeconds(2.0);
  }
  EXPECT_EQ(data->GetPuzzleRecord(PuzzleType::MainStack)->MaxClearLevel(), 1);
  StepSeconds(3.0);
  // Exactly one event is wanted: a clear that is announced twice fails as well.
  EXPECT_EQ(settlements, 1);
}

}  // namespace
