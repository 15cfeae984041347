#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "e2e/journey_fixture.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/screen.h"
#include "server/server_fixture.h"
#include "support/log_recorder.h"
#include "support/screen_checks.h"
#include "support/shot_window.h"

namespace {

constexpr const char* kHowToPlay = "Main_Stack_How_To_Play_Dialog";

// The journey's key screens from the real window under Xvfb, written as PNGs to the folder in
// QM_SCREENS_DIR (scripts/screens sets it), else to the build's shot folder. Every screen is held to
// what a player must be able to read: each label against the surface beneath it, no label or
// button over another or off the canvas, and no error line in the whole run. A screen whose dialog
// is not built is listed as missing and the rest are still written.
class JourneyScreensTest : public qmtest::JourneyFixture {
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
  void Missing(const std::string& name, const char* dialog) {
    missing_.push_back(name + " (" + dialog + ")");
  }
  // Waits for the dialog and settles its opening clips; false when it does not come.
  bool Show(const char* dialog, double seconds = 10.0) {
    if (!WaitFor(dialog, seconds)) return false;
    StepSeconds(1.0);
    return true;
  }
  bool TapTab(const char* tab) {
    for (const auto& root : engine::Engine::Get().roots()) {
      for (engine::Button* b : root->GetComponentsInChildren<engine::Button>()) {
        if (b->gameObject()->name() == tab) {
          driver.Tap(qmtest::UIDriver::CenterOf(b->gameObject()));
          return true;
        }
      }
    }
    return false;
  }

  std::filesystem::path dir_;
  std::unique_ptr<qmtest::ShotWindow> shots_;
  std::vector<std::string> written_, missing_;
};

TEST_F(JourneyScreensTest, WritesTheKeyScreensOfTheJourney) {
  const char* out = std::getenv("QM_SCREENS_DIR");
  dir_ = out && *out ? std::filesystem::path(out) : std::filesystem::path(qmtest::ShotWindow::ShotsFolder("journey"));
  qmtest::LogRecorder log;
  shots_ = std::make_unique<qmtest::ShotWindow>(dir_.string(), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(*shots_);
  // The server serves the built skin bundles too, as scripts/play's does.
  qmtest::ServerFixture server(qmtest::ServerFixture::kKey,
                               [](qmserver::ServerOptions& o) { o.otaPath = QM_BINARY_DIR "/ota"; });
  ASSERT_TRUE(server.ok);
  UseOrigin("http://127.0.0.1:" + std::to_string(server.server->port()));

  Begin("loading screen");
  Boot();
  Step(20);
  ASSERT_NO_FATAL_FAILURE(Shot("01-loading"));

  Begin("hall");
  ASSERT_GT(StepToHall(), 0) << Where();
  StepSeconds(1.5);
  ASSERT_NO_FATAL_FAILURE(Shot("02-hall"));

  const struct {
    const char* name;
    const char* tab;
    const char* dialog;
  } tabs[] = {{"03-shop", "ShopTab", qmtest::kShop},
              {"04-skins", "SkinTab", "Main_Skin_Dialog"},
              {"05-info", "InfoTab", "Main_Info_Dialog"}};
  for (const auto& t : tabs) {
    Begin(std::string("tab ") + t.tab);
    if (!Built(t.dialog)) {
      Missing(t.name, t.dialog);
      continue;
    }
    ASSERT_TRUE(TapTab(t.tab)) << Where();
    ASSERT_TRUE(Show(t.dialog)) << Where();
    ASSERT_NO_FATAL_FAILURE(Shot(t.name));
  }
  if (TopName() != qmtest::kHall) {
    ASSERT_TRUE(TapTab("HallTab")) << Where();
    ASSERT_TRUE(Show(qmtest::kHall)) << Where();
  }

  Begin("settings");
  if (Built("Main_Setting_Dialog")) {
    ASSERT_TRUE(StepUntil([&] { return TopBarButton("SettingSlot") != nullptr; })) << Where();
    driver.Tap(qmtest::UIDriver::CenterOf(TopBarButton("SettingSlot")));
    ASSERT_TRUE(Show("Main_Setting_Dialog")) << Where();
    ASSERT_NO_FATAL_FAILURE(Shot("06-settings"));
    driver.PressBack();
    ASSERT_TRUE(Show(qmtest::kHall)) << Where();
  } else {
    Missing("06-settings", "Main_Setting_Dialog");
  }

  if (!Built(qmtest::kPuzzle)) {
    for (const char* name : {"07-puzzle-mid-drag", "08-level-clear", "09-map", "10-dialog"}) Missing(name, qmtest::kPuzzle);
  } else {
    EnterFromHall();
    Begin("puzzle mid-drag");
    ASSERT_TRUE(Show(qmtest::kPuzzle)) << Where();
    StepSeconds(2.0);
    {
      const auto* data = PuzzleManager::Instance()->GetBinaryLevelData(PuzzleType::MainStack, 1);
      ASSERT_NE(data, nullptr);
      qmtest::ShownDesk desk = ReadDesk();
      std::optional<std::vector<engine::Vector2>> line;
      for (const std::string& a : data->answers) {
        if ((line = desk.Find(qmtest::Upper(a)))) break;
      }
      ASSERT_TRUE(line) << Where() << "\n" << desk.Dump();
      driver.Press(line->front());
      for (std::size_t i = 1; i + 1 < line->size(); ++i) driver.MoveTo((*line)[i]);
      ASSERT_NO_FATAL_FAILURE(Shot("07-puzzle-mid-drag"));
      driver.Release(line->front());
      StepSeconds(1.0);
    }
    Begin("how-to-play page");
    if (Built(kHowToPlay)) {
      ASSERT_TRUE(StepUntil([&] { return TopBarButton("HelpSlot") != nullptr; })) << Where();
      driver.Tap(qmtest::UIDriver::CenterOf(TopBarButton("HelpSlot")));
      ASSERT_TRUE(Show(kHowToPlay)) << Where();
      ASSERT_NO_FATAL_FAILURE(Shot("10-dialog"));
      // The back key does nothing on this page: its close button leads back.
      ASSERT_TRUE(TapButton("CloseButton")) << Where();
      ASSERT_TRUE(Show(qmtest::kPuzzle)) << Where();
    } else {
      Missing("10-dialog", kHowToPlay);
    }

    ASSERT_NO_FATAL_FAILURE(OpenMap());
    StepSeconds(1.0);
    ASSERT_NO_FATAL_FAILURE(Shot("09-map"));
    ASSERT_NO_FATAL_FAILURE(EnterFromMap(1));
    ASSERT_NO_FATAL_FAILURE(PlayLevel(1));
    if (Built(qmtest::kLevelClear)) {
      Begin("level clear");
      ASSERT_TRUE(Show(qmtest::kLevelClear, 15.0)) << Where();
      StepSeconds(2.0);
      ASSERT_NO_FATAL_FAILURE(Shot("08-level-clear"));
    } else {
      Missing("08-level-clear", qmtest::kLevelClear);
    }
  }

  std::string errors;
  for (const auto& [level, line] : log.Lines()) {
    if (level == engine::LogLevel::Error) errors += "\n  " + line;
  }
  EXPECT_TRUE(errors.empty()) << "error lines in the run:" << errors;

  std::printf("screens written to %s:", dir_.c_str());
  for (const auto& n : written_) std::printf(" %s", n.c_str());
  std::printf("\n");
  if (!missing_.empty()) {
    std::string list;
    for (const auto& m : missing_) list += " " + m;
    GTEST_SKIP() << "not built, so not written:" << list;
  }
}

}  // namespace
