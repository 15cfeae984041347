#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/key_screens_walk.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/screen.h"
#include "support/log_recorder.h"
#include "support/screen_checks.h"
#include "support/shot_window.h"

namespace {

// The journey's key screens from the real window under Xvfb, written as PNGs to the folder in
// QM_SCREENS_DIR (scripts/screens sets it), else to the build's shot folder. Every screen is held to
// what a player must be able to read: each label against the surface beneath it, no label, button
// or small picture in another's way or off the canvas, and no error line in the whole run. A screen
// whose dialog is not built is listed as missing and the rest are still written.
class JourneyScreensTest : public qmtest::KeyScreensWalk {
 protected:
  ~JourneyScreensTest() override {
    Close();
    engine::Screen::SetSize(1080, 1920);
  }

  // Writes the window's frame as NAME.png and checks it is a picture: many colours, none of them
  // covering nearly all of it.
  void Shot(const std::string& name) {
    qmtest::WindowCapture shot;
    ASSERT_TRUE(shots_->Take(name, shot)) << name;
    EXPECT_TRUE(qmtest::LooksDrawn(shot, 64)) << name;
    const auto low = qmtest::LowContrastLabels(shots_->window());
    EXPECT_TRUE(low.empty()) << name << ": labels a player cannot read:" << qmtest::Describe(low);
    const auto overlaps = qmtest::Overlaps(Top() ? Top()->gameObject() : nullptr);
    EXPECT_TRUE(overlaps.empty()) << name << ": labels and buttons over each other:" << qmtest::Describe(overlaps);
    written_.push_back(name);
  }

  std::filesystem::path dir_;
  std::unique_ptr<qmtest::ShotWindow> shots_;
  std::vector<std::string> written_;
};

TEST_F(JourneyScreensTest, WritesTheKeyScreensOfTheJourney) {
  const char* out = std::getenv("QM_SCREENS_DIR");
  dir_ = out && *out ? std::filesystem::path(out) : std::filesystem::path(qmtest::ShotWindow::ShotsFolder("journey"));
  qmtest::LogRecorder log;
  shots_ = std::make_unique<qmtest::ShotWindow>(dir_.string(), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(*shots_);
  ASSERT_NO_FATAL_FAILURE(WalkKeyScreens([this](const std::string& name) { Shot(name); }));

  std::string errors;
  for (const auto& [level, line] : log.Lines()) {
    if (level == engine::LogLevel::Error) errors += "\n  " + line;
  }
  EXPECT_TRUE(errors.empty()) << "error lines in the run:" << errors;

  std::printf("screens written to %s:", dir_.c_str());
  for (const auto& n : written_) std::printf(" %s", n.c_str());
  std::printf("\n");
  if (!missing_.empty()) GTEST_SKIP() << "not built, so not written:" << MissingList();
}

// In the window of each shape a player may give it, the screens that pop-ups and toasts lie over, held
// to the same checks: the hall and the puzzle with a pop-up over each, a pop-up over a pop-up, the
// tab pages, and toasts over a pop-up, over the hall once it has gone, over the shop tab and over the
// info page, and the puzzle of a level of three digits; the wide and tall shapes show the world
// beside the canvas, dimmed under the pop-ups. Written to QM_SCREENS_DIR/<width>x<height>/ or the
// build's shot folder.
class PopUpScreensTest : public JourneyScreensTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PopUpScreensTest, PopUpsAndToastsCoverNothingInAWindowOfThisShape) {
  const auto [width, height] = GetParam();
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const char* out = std::getenv("QM_SCREENS_DIR");
  dir_ =
      (out && *out ? std::filesystem::path(out) : std::filesystem::path(qmtest::ShotWindow::ShotsFolder("journey"))) /
      size;
  qmtest::LogRecorder log;
  shots_ = std::make_unique<qmtest::ShotWindow>(dir_.string(), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(*shots_);
  shots_->window().Resize(width, height);
  qmtest::ServerFixture server(qmtest::ServerFixture::kKey,
                               [](qmserver::ServerOptions& o) { o.otaPath = QM_BINARY_DIR "/ota"; });
  ASSERT_TRUE(server.ok);
  UseOrigin("http://127.0.0.1:" + std::to_string(server.server->port()));
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  // The first frame drawn at a new window size may come out blank under Xvfb; it is not looked at.
  qmtest::WindowCapture first;
  ASSERT_TRUE(first.Take(shots_->window()));
  ASSERT_NO_FATAL_FAILURE(WalkPopUps([this](const std::string& name) { Shot(name); }, size));
  for (const auto& [level, line] : log.Lines()) EXPECT_NE(level, engine::LogLevel::Error) << line;
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, PopUpScreensTest,
                         ::testing::Values(std::pair{540, 960}, std::pair{432, 768}, std::pair{1000, 600},
                                           std::pair{1920, 1080}, std::pair{400, 960}, std::pair{338, 600}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
