#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/template_kit.h"
#include "data/stack_puzzle_desk_data.h"
#include "engine/engine.h"
#include "engine/render/sdl_window.h"
#include "engine/render/sprite_atlas.h"
#include "engine/storage.h"
#include "screens/stack/board_fixture.h"
#include "screens/stack/booster_view.h"
#include "screens/stack/linked_area_view.h"
#include "screens/stack/stack_answer_view.h"
#include "screens/stack/stack_hint_views.h"
#include "screens/stack/stack_letter_select_view.h"
#include "support/shot_window.h"

namespace {

using S = StackPuzzleDeskData::LetterState;
// Most skins use square colour set 1 (dark blocks, translucent black cells).
constexpr int kSquareColorIndex = 1;

class PuzzleFrameWindowTest : public qmtest::BoardTest {
 protected:
  PuzzleFrameWindowTest() {
    engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
    engine::SpriteAtlas::ClearAll();
    kit::Theme::Reload();
  }
  ~PuzzleFrameWindowTest() override {
    engine::Engine::Get().Reset();
    engine::SpriteAtlas::ClearAll();
  }
};

// A puzzle screen's frame drawn by the real window: answer rows in their three states, the preview
// showing the word being linked, a desk of blocks with a line selected and a hinted block, the three
// hint buttons with price and badge, and a hint flyer on its way.
TEST_F(PuzzleFrameWindowTest, ScreenshotShowsAFrameWithDeskAnswerRowsAndPreview) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("frame"));
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);

  engine::Transform* root = Root();
  kit::Fill(kit::Stretch("Background", root), "skyDark");
  kit::Fill(kit::Band("Land", root, 0.0f, 0.0f, 420), "leafDark", 0.6f);

  // Answers: the rows keep their 44-unit cells; the screen scales the area that holds them.
  engine::GameObject* answers = kit::Rect("Answers", root, {0, 640}, {1000, 440});
  kit::Sprite(answers, "theme2_answer_bg");
  engine::GameObject* rowsRoot = kit::Rect("Rows", answers->transform(), {0, 0}, {460, 200});
  rowsRoot->transform()->SetLocalScale({2, 2, 1});
  std::vector<StackPuzzleDeskData::AnswerData> data;
  data.emplace_back("sun");
  data.emplace_back("moon");
  data.emplace_back("stars");
  data.emplace_back("comet");
  for (int i = 0; i < 3; ++i) data[0].SetLetterState(i, S::Spelled);
  data[1].SetLetterState(0, S::Hinted);
  data[1].SetLetterState(3, S::Hinted);
  std::vector<StackAnswerView*> rows;
  for (std::size_t i = 0; i < data.size(); ++i) {
    StackAnswerView* row = StackAnswerView::Create(rowsRoot->transformAs<engine::RectTransform>(),
                                                   {0, 75.0f - 50.0f * static_cast<float>(i), 0});
    ASSERT_NE(row, nullptr);
    row->Init(&data[i], engine::Color::White(), kSquareColorIndex);
    rows.push_back(row);
  }
  rows[2]->ShowOutline();

  LinkedAreaView* preview = PuzzleFrameTemplates::LinkedAreaWithText(root, {0, 250});
  preview->Init(engine::Color::White());
  preview->SetChars({u's', u't', u'a', u'r'});
  preview->Show();

  const char* desk[4] = {"TSEAR", "OMSTC", "NUORM", "ESTAR"};
  engine::GameObject* deskRoot = kit::Rect("Desk", root, {0, -330}, {760, 680});
  std::vector<StackLetterSelectView*> blocks;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 5; ++col) {
      StackLetterSelectView* block = StackLetterSelectView::Create(0, deskRoot->transformAs<engine::RectTransform>(),
                                                                   {-300.0f + 150.0f * col, -255.0f + 170.0f * row, 0});
      ASSERT_NE(block, nullptr);
      block->SetModel(LetterBlock::CreateFromChar(static_cast<char16_t>(desk[3 - row][col])));
      block->BeReleased();
      blocks.push_back(block);
    }
  }
  // The line S-T-A-R along the bottom row, and a hinted block above it.
  for (int col = 1; col <= 4; ++col) blocks[static_cast<std::size_t>(col)]->BeSelected();
  blocks[5]->BeHinted();

  BoosterView* shuffle = PuzzleFrameTemplates::BoosterButton("ShuffleBtn", root, {-300, -770}, "icon_hint3");
  BoosterView* hint1 = PuzzleFrameTemplates::BoosterButton("Hint1Btn", root, {0, -770}, "icon_hint1");
  BoosterView* hint2 = PuzzleFrameTemplates::BoosterButton("Hint2Btn", root, {300, -770}, "icon_hint2");
  shuffle->RefreshView(100, 0);
  hint1->RefreshView(250, 2);
  hint2->RefreshView(1500, 0);

  engine::GameObject* fly = PuzzleFrameTemplates::FlyRoot(root);
  // World positions, not canvas units: the window scales the canvas.
  const engine::Vector3 from = hint2->transform()->position();
  const engine::Vector3 to = rows[1]->TargetLetterViews()[1]->transform()->position();
  StackHint2View* flyer = StackHint2View::Create(fly->transformAs<engine::RectTransform>(), from);
  ASSERT_NE(flyer, nullptr);
  flyer->Reset();
  flyer->FlyTo(0.6f, 1.0f, from, to, 0.8f, 0.0f, nullptr);

  shots.window().PollEvents();
  StepSeconds(0.45);
  qmtest::WindowCapture shot;
  ASSERT_TRUE(shots.Take("puzzle_frame", shot));

  EXPECT_FLOAT_EQ(preview->Alpha(), 1.0f);
  EXPECT_TRUE(rows[0]->answerGo->activeSelf());
  EXPECT_FALSE(rows[1]->answerGo->activeSelf());
  // The hinted letters of the second row are drawn: white strokes over the translucent cell.
  auto brightest = [&](float cx, float cy) {
    float best = 0;
    for (float dx = -14; dx <= 14; dx += 2)
      for (float dy = -14; dy <= 14; dy += 2) {
        const engine::Color c = shot.At(cx + dx, cy + dy);
        best = std::max(best, c.r + c.g + c.b);
      }
    return best;
  };
  EXPECT_GT(brightest(-138, 690), 2.7f);
  EXPECT_LT(brightest(-46, 690), 2.0f);
}

}  // namespace
