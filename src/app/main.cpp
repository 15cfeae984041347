#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "engine/time.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

struct Options {
  bool headless = true;  // the window backend arrives later; headless is the only mode for now
  long frames = 600;
  std::string dataDir;
  std::string assetsDir;
};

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
      o.headless = true;
    } else if (a == "--frames") {
      const char* v = next("--frames");
      if (!v) return false;
      char* end = nullptr;
      o.frames = std::strtol(v, &end, 10);
      if (!end || *end != '\0' || o.frames < 0) {
        std::fprintf(stderr, "quillmoor: --frames takes a whole number\n");
        return false;
      }
    } else if (a == "--data") {
      const char* v = next("--data");
      if (!v) return false;
      o.dataDir = v;
    } else if (a == "--assets") {
      const char* v = next("--assets");
      if (!v) return false;
      o.assetsDir = v;
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: quillmoor [--headless] [--frames N] [--data DIR] [--assets DIR]\n");
      std::exit(0);
    } else {
      std::fprintf(stderr, "quillmoor: unknown option %s\n", a.c_str());
      return false;
    }
  }
  return true;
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

  auto& eng = engine::Engine::Get();
  engine::Log::Info("App", "headless run of " + std::to_string(options.frames) + " frames");
  // Headless frames use a fixed step so that a run is repeatable.
  const double delta = 1.0 / 60.0;
  for (long frame = 0; frame < options.frames && !eng.quitRequested() && !g_stop; ++frame) {
    eng.Step(delta);
  }
  eng.Quit();
  eng.Reset();
  return 0;
}
