#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "data/letter_block.h"
#include "e2e/journey_fixture.h"
#include "engine/random.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/screen.h"
#include "screens/stack/stack_puzzle_layout.h"
#include "support/screen_checks.h"
#include "support/shot_window.h"

namespace {

// A level of the bundle, what its answers take on the puzzle screen at their fitted scale, and how
// full its desk is: its letters and its places (maxCols columns of LimitRow rows).
struct Fill {
  int level = 0;
  float width = 0;
  float height = 0;
  int rows = 0;
  std::size_t title = 0;
  int letters = 0;
  int places = 1;
  int cols = 0;
};

Fill FillOf(int level, const StackBinaryLevelData& data) {
  std::vector<engine::Vector2> sizes;
  int letters = 0;
  for (const std::string& a : data.answers) {
    const int n = static_cast<int>(ToLetterUnits(a).size());
    letters += n;
    sizes.push_back(StackPuzzleLayout::AnswerSize(n));
  }
  const StackPuzzleLayout::AnswerLayout layout = StackPuzzleLayout::LayOutAnswers(sizes);
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const engine::Vector2 c = layout.centres[i], half = sizes[i] * 0.5f;
    x0 = std::min(x0, c.x - half.x), x1 = std::max(x1, c.x + half.x);
    y0 = std::min(y0, c.y - half.y), y1 = std::max(y1, c.y + half.y);
  }
  return {.level = level,
          .width = (x1 - x0) * layout.scale,
          .height = (y1 - y0) * layout.scale,
          .rows = layout.rows,
          .title = data.sentence.size(),
          .letters = letters,
          .places = std::max(1, data.maxCols * StackPuzzleDeskData::LimitRow(data.maxCols)),
          .cols = data.maxCols};
}

// The levels that fill the puzzle screen the most, one for each way it fills: the answers standing
// tallest, widest and in the most rows (a tie going to the larger of the other two), the longest
// titles over the tallest answers, the desk with the most letters for its places and the widest desk
// (each tie going to more letters), and the last level.
std::vector<int> FullestLevels() {
  PuzzleManager* puzzles = PuzzleManager::Instance();
  const int last = puzzles->GetMaxLevel(PuzzleType::MainStack);
  std::vector<Fill> fills;
  for (int level = 1; level <= last; ++level) {
    if (const auto* data = puzzles->GetBinaryLevelData(PuzzleType::MainStack, level))
      fills.push_back(FillOf(level, *data));
  }
  if (fills.empty()) return {};
  auto most = [&](auto key) {
    return std::max_element(fills.begin(), fills.end(), [&](const Fill& a, const Fill& b) { return key(a) < key(b); })
        ->level;
  };
  std::vector<int> levels = {
      most([](const Fill& f) { return std::tuple(f.height, f.width); }),
      most([](const Fill& f) { return std::tuple(f.width, f.height); }),
      most([](const Fill& f) { return std::tuple(f.rows, f.height); }),
      most([](const Fill& f) { return std::tuple(f.title, f.height, f.width); }),
      most([](const Fill& f) { return std::tuple(static_cast<double>(f.letters) / f.places, f.letters); }),
      most([](const Fill& f) { return std::tuple(f.cols, f.letters); }),
      last,
  };
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

// The puzzle screens of the fullest levels, at rest and mid-drag, in a window of the canvas's shape, a
// wide one and a tall one, held to the label check: the answer frame and its rows, the title line, the
// word preview and the desk's blocks clear of each other, of the side buttons and of the top bar, and
// on the canvas. The frames go to shots/fullest_levels/ in the build folder to be looked at.
class FullestLevelsTest : public qmtest::JourneyFixture {
 protected:
  ~FullestLevelsTest() override {
    Close();
    engine::Screen::SetSize(1080, 1920);
  }

  // Opens `level` as a level clear's next button does and waits for its blocks to land.
  void Play(int level) {
    Begin("level " + std::to_string(level));
    EventManager::GlobalSend(SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainStack, level, {}, 0));
    ASSERT_TRUE(StepUntil([&] {
      auto* puzzle = dynamic_cast<BaseStackPuzzleDialog*>(Top());
      return puzzle && puzzle->level == level && puzzle->GetState() == BaseStackPuzzleDialog::State::Play;
    })) << Where();
  }

  // What the label check names of the answer frame, its rows, the title, the word preview and the
  // desk's blocks: each in another's way, or another in theirs, or off the canvas (a column stacked
  // past the rows climbs into the frame, under the top bar and out of the canvas).
  void ExpectAnswersAndDeskClear(const std::string& when) {
    std::vector<qmtest::Overlap> overlaps = qmtest::Overlaps(Top()->gameObject());
    auto ours = [](const std::string& name) {
      for (const char* part : {"/AnswerBg", "/TargetArea/", "/Sentence", "/ReadySentence", "/LinkedArea/", "/Desk/"}) {
        if (name.find(part) != std::string::npos) return true;
      }
      return false;
    };
    std::erase_if(overlaps, [&](const qmtest::Overlap& o) { return !ours(o.first) && !ours(o.second); });
    EXPECT_TRUE(overlaps.empty()) << when << ":" << qmtest::Describe(overlaps);
  }
};

TEST_F(FullestLevelsTest, TheFullestLevelsKeepTheirAnswersTitleAndDeskClearOfEachOther) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("fullest_levels"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  UseOrigin("http://127.0.0.1:9");
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  const std::vector<int> levels = FullestLevels();
  // The desks are laid out at random: a fixed draw shows the same ones whenever the walk runs.
  engine::Random::InitState(1);
  ASSERT_GE(levels.size(), 3u) << "the bundle's levels";
  const struct { int width, height; } sizes[] = {{540, 960}, {1000, 600}, {400, 960}};
  for (const auto& size : sizes) {
    const std::string shape = std::to_string(size.width) + "x" + std::to_string(size.height);
    shots.window().Resize(size.width, size.height);
    qmtest::WindowCapture first;
    ASSERT_TRUE(first.Take(shots.window()));
    for (int level : levels) {
      SCOPED_TRACE(shape + " level " + std::to_string(level));
      ASSERT_NO_FATAL_FAILURE(Play(level));
      StepSeconds(0.5);
      ASSERT_TRUE(shots.Take(shape + "-level-" + std::to_string(level)));
      ExpectAnswersAndDeskClear("at rest");
      // Mid-drag, the word preview comes between the answers and the desk.
      const auto* data = PuzzleManager::Instance()->GetBinaryLevelData(PuzzleType::MainStack, level);
      ASSERT_NE(data, nullptr);
      qmtest::ShownDesk desk = ReadDesk();
      std::optional<std::vector<engine::Vector2>> line;
      for (const std::string& a : data->answers) {
        if ((line = desk.Find(qmtest::Upper(a)))) break;
      }
      ASSERT_TRUE(line) << desk.Dump();
      driver.Press(line->front());
      for (std::size_t i = 1; i + 1 < line->size(); ++i) driver.MoveTo((*line)[i]);
      StepSeconds(0.3);
      ASSERT_TRUE(shots.Take(shape + "-level-" + std::to_string(level) + "-mid-drag"));
      ExpectAnswersAndDeskClear("mid-drag");
      driver.Release(line->front());
      StepSeconds(0.5);
    }
  }
}

}  // namespace
