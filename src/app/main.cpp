#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/game_app.h"
#include "core/template_kit.h"
#include "engine/audio/audio.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/graphics.h"
#include "engine/render/sdl_graphics_backend.h"
#include "engine/render/sdl_window.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "data/project_config.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

enum class Mode { Auto, Headless, Window };

struct Options {
  Mode mode = Mode::Auto;
  long frames = -1;  // -1: not given
  std::string screenshot;
  std::string dataDir;
  std::string assetsDir;
  bool autoplay = false;
};

constexpr long kHeadlessDefaultFrames = 600;

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "quillmoor: %s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--headless") {
      o.mode = Mode::Headless;
    } else if (a == "--window") {
      o.mode = Mode::Window;
    } else if (a == "--frames") {
      const char* v = next("--frames");
      if (!v) return false;
      char* end = nullptr;
      o.frames = std::strtol(v, &end, 10);
      if (!end || *end != '\0' || o.frames < 0) {
        std::fprintf(stderr, "quillmoor: --frames takes a whole number\n");
        return false;
      }
    } else if (a == "--screenshot") {
      const char* v = next("--screenshot");
      if (!v) return false;
      o.screenshot = v;
    } else if (a == "--data") {
      const char* v = next("--data");
      if (!v) return false;
      o.dataDir = v;
    } else if (a == "--assets") {
      const char* v = next("--assets");
      if (!v) return false;
      o.assetsDir = v;
    } else if (a == "--autoplay") {
      if constexpr (ProjectConfig::BUILD_MODE != BuildMode::Debug) {
        std::fprintf(stderr, "quillmoor: --autoplay needs a Debug build\n");
        return false;
      }
      o.autoplay = true;
    } else if (a == "--help" || a == "-h") {
      std::printf(
          "usage: quillmoor [--headless | --window] [--frames N] [--screenshot FILE] [--data DIR] [--assets DIR] "
          "[--autoplay]\n"
          "  without --headless the game opens a window when a display is present\n"
          "  --screenshot FILE writes a PNG of frame N (--frames, default 1) and exits\n"
          "  --autoplay (Debug build) plays by itself once loading has finished\n");
      std::exit(0);
    } else {
      std::fprintf(stderr, "quillmoor: unknown option %s\n", a.c_str());
      return false;
    }
  }
  if (!o.screenshot.empty()) {
    if (o.mode == Mode::Headless) {
      std::fprintf(stderr, "quillmoor: --screenshot needs the window, not --headless\n");
      return false;
    }
    if (o.frames == 0) {
      std::fprintf(stderr, "quillmoor: --screenshot needs --frames of at least 1\n");
      return false;
    }
  }
  return true;
}

bool DisplayPresent() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

int RunHeadless(long frames) {
  auto& eng = engine::Engine::Get();
  engine::Log::Info("App", "headless run of " + std::to_string(frames) + " frames");
  // Headless frames use a fixed step so that a run is repeatable.
  const double delta = 1.0 / 60.0;
  long frame = 0;
  for (; frame < frames && !eng.quitRequested() && !g_stop; ++frame) {
    eng.Step(delta);
  }
  engine::Log::Info("App", "headless run ended after " + std::to_string(frame) + " frames");
  return 0;
}

// Frames until the window closes (or `frames` of them when given); with a screenshot file, frame N
// is written and the run ends. Screenshot runs step a fixed 1/60 s so the picture is repeatable.
int RunWindow(engine::SdlWindow& window, const Options& o) {
  using Clock = std::chrono::steady_clock;
  auto& eng = engine::Engine::Get();
  const bool screenshot = !o.screenshot.empty();
  const long frames = screenshot ? std::max(1L, o.frames) : o.frames;
  auto last = Clock::now();
  for (long frame = 0; (frames < 0 || frame < frames) && !eng.quitRequested() && !g_stop; ++frame) {
    auto frameStart = Clock::now();
    if (eng.paused() && !eng.runInBackground() && !screenshot) {
      // In the background the game does not run; wait for the window to come back.
      window.WaitEvents(100);
      last = Clock::now();
      --frame;
      continue;
    }
    window.PollEvents();
    double delta = screenshot ? 1.0 / 60.0 : std::chrono::duration<double>(frameStart - last).count();
    last = frameStart;
    eng.Step(std::clamp(delta, 0.0, 0.1));
    // An unchanged screen is neither drawn nor presented; the frame still keeps its pace.
    const bool draw = screenshot || window.NeedsDraw();
    if (draw) window.Draw();
    if (screenshot && frame + 1 == frames) {
      bool ok = window.SaveScreenshot(o.screenshot);
      engine::Log::Info("App", (ok ? "screenshot of frame " : "screenshot failed at frame ") + std::to_string(frames) +
                                   ": " + o.screenshot);
      return ok ? 0 : 1;
    }
    if (draw) window.Present();
    if (!draw || !window.vsync()) {
      int fps = eng.targetFrameRate() > 0 ? eng.targetFrameRate() : 60;
      std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(1.0 / fps));
    }
  }
  return 0;
}

// False when the data folder is not ours alone: another copy holds it, or it cannot be locked (a
// game that runs unlocked may save over another's progress). Said on stderr, in the log and, with a
// display, in a message box.
bool TakeDataFolder(const Options& o, std::unique_ptr<engine::DataFolderLock>& lock) {
  const std::filesystem::path& folder = engine::Storage::PersistentDataPath();
  std::string error;
  std::string message;
  switch (engine::DataFolderLock::Acquire(folder, lock, &error)) {
    case engine::DataFolderLock::Result::Acquired: return true;
    case engine::DataFolderLock::Result::Unavailable:
      message = "Quillmoor cannot lock the data folder " + folder.string() + " (" + error +
                "), so it cannot make sure no other copy uses it. Check the folder and start again.";
      break;
    case engine::DataFolderLock::Result::HeldElsewhere:
      message = "Quillmoor is already running with the data folder " + folder.string() +
                ". Close it before starting another.";
      break;
  }
  std::fprintf(stderr, "quillmoor: %s\n", message.c_str());
  engine::Log::Error("App", message);
  if (o.mode != Mode::Headless && DisplayPresent()) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Quillmoor", message.c_str(), nullptr);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) return 2;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  if (!options.dataDir.empty()) engine::Storage::SetPersistentDataPath(options.dataDir);
  if (!options.assetsDir.empty()) {
    engine::Storage::SetStreamingAssetsPath(options.assetsDir);
  } else if (!std::getenv("QM_ASSETS_DIR")) {
    engine::Storage::SetStreamingAssetsPath(QM_DEFAULT_ASSETS_DIR);
  }

  // Two copies on one folder would each save over the other's progress: the second one stops here.
  std::unique_ptr<engine::DataFolderLock> folderLock;
  if (!TakeDataFolder(options, folderLock)) return 4;
  // And it writes only into the folder it locked, should that be moved away while it runs.
  engine::Storage::HoldDataFolder(folderLock.get());

  // The runtime object runs the start-up sequence from its first frame: loading screen, then the hall.
  GameApp::Boot();
  // Waits for the runtime's end of loading, then switches auto-play on.
  if (options.autoplay) GameApp::StartAutoPlay();

  std::unique_ptr<engine::SdlWindow> window;
  if (options.mode != Mode::Headless) {
    std::string error;
    if (options.mode == Mode::Window || DisplayPresent() || !options.screenshot.empty()) {
      window = engine::SdlWindow::Open(engine::SdlWindow::Options{}, &error);
    } else {
      error = "no display";
    }
    if (!window) {
      if (options.mode == Mode::Window || !options.screenshot.empty()) {
        std::fprintf(stderr, "quillmoor: the window could not open (%s)\n", error.c_str());
        return 3;
      }
      engine::Log::Info("App", "running headless: " + error);
    }
  }

  int rc = 0;
  if (window) {
    // The bars beside or above the fitted canvas in a window of another shape.
    window->SetClearColor(kit::Theme::Get().color("night"));
    engine::Graphics::SetBackend(std::make_unique<engine::SdlGraphicsBackend>());
    if (auto audio = engine::CreateSdlAudioBackend()) engine::Audio::SetBackend(std::move(audio));
    rc = RunWindow(*window, options);
  } else {
    rc = RunHeadless(options.frames < 0 ? kHeadlessDefaultFrames : options.frames);
  }
  auto& eng = engine::Engine::Get();
  // A closed window or a SIGTERM ends the run as a phone ends an app: it goes to the background
  // first (the last pause is the save that counts), then quits, which writes any change still pending.
  engine::Log::Info("App", g_stop ? "stopped by a signal" : "quit");
  if (!eng.paused()) eng.SetPaused(true);
  eng.Quit();
  eng.Reset();
  // The window's textures and the audio device go before SDL shuts down.
  engine::Graphics::SetBackend(nullptr);
  engine::Audio::SetBackend(nullptr);
  if (window) {
    window.reset();
    engine::SdlWindow::ShutDown();
  }
  return rc;
}
