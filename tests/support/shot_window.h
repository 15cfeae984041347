#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/math.h"
#include "support/virtual_display.h"
#include "support/window_capture.h"

namespace engine {
class Image;
class SdlWindow;
}  // namespace engine

namespace qmtest {

// The stage of a window screenshot test: the game window on a virtual display, drawing as the game
// does (the window's drawing backend is installed, so cameras that render into textures, such as
// background snapshots and the skin preview, get pixels), and frames taken from it and written as
// PNGs to look at. Everything goes back when it goes: the backend, the screen's size, DISPLAY.
//
// The display is started once per process and kept: the video library stays connected to the
// first display it opened, so every later window in the process has to use that one.
//
//   qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("hall"), [this] { Step(); });
//   QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
//   ASSERT_TRUE(shots.Take("hall"));
class ShotWindow {
 public:
  // Frames go to `folder`/<name>.png (none when the folder is empty). `settle` runs before every
  // frame is drawn, after the window's events were polled (a fixture's Step, say).
  explicit ShotWindow(std::string folder = {}, std::function<void()> settle = {});
  ~ShotWindow();
  ShotWindow(const ShotWindow&) = delete;
  ShotWindow& operator=(const ShotWindow&) = delete;

  // Whether a virtual display could be had; whether the window is open on it; what went wrong.
  bool hasDisplay() const;
  bool ok() const { return window_ != nullptr; }
  const std::string& why() const { return why_; }
  engine::SdlWindow& window() { return *window_; }
  const std::string& folder() const { return folder_; }

  // Polls the window, settles, draws and reads the frame, and writes it when there is a folder.
  // False when the frame could not be read or written.
  bool Take(const std::string& name, WindowCapture& shot);
  bool Take(const std::string& name);

  // The value of an environment variable naming a shot folder; empty when it is unset.
  static std::string FolderFromEnv(const char* variable);
  // The one folder window tests write their pictures to: `name` under $QM_SHOTS_DIR when it is
  // set, else under "shots" in the build folder (never a fixed place outside it).
  static std::string ShotsFolder(const std::string& name);

 private:
  std::string folder_;
  std::function<void()> settle_;
  std::unique_ptr<ScopedDisplayEnv> env_;
  std::unique_ptr<engine::SdlWindow> window_;
  std::string why_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

// Whether two colours agree within `tolerance` on red, green and blue.
bool ColorsNear(engine::Color a, engine::Color b, float tolerance = 0.08f);

// Whether a frame is a picture at all: at least `minColours` colours, and no colour covering
// nine tenths of it.
::testing::AssertionResult LooksDrawn(const WindowCapture& shot, std::size_t minColours);

// A full-screen picture behind every dialog (a canvas at sorting order -100): the built background
// `resource`, or a plain `fallback` colour when it cannot be read.
engine::Image* BackdropPicture(const std::string& resource,
                               engine::Color fallback = engine::Color(0.4f, 0.7f, 0.9f, 1));

}  // namespace qmtest

// Skips the test without a virtual display and fails it when the window does not open there.
#define QM_SKIP_WITHOUT_SHOT_WINDOW(stage)                                            \
  if (!(stage).hasDisplay()) GTEST_SKIP() << "no virtual display: " << (stage).why(); \
  ASSERT_TRUE((stage).ok()) << (stage).why()
