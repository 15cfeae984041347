// Resident memory of the game's window under a virtual display, with the shipped content loaded,
// beside a bare SDL window on the same display.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/virtual_display.h"

extern char** environ;

namespace {

// A field of /proc/PID/status in MiB; 0 once the process is gone.
double StatusMib(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string key = std::string(field) + ":";
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  }
  return 0;
}

struct Resident {
  double rss = 0;   // VmRSS once settled at the hall
  double peak = 0;  // VmHWM then
  bool ran = false;
};

// Starts `args` with its output thrown away, reads its memory `settle` later while it runs, then
// asks it to stop (SIGTERM, as a desktop closing it would) and waits at most ten seconds more.
Resident Watch(std::vector<std::string> args, std::chrono::seconds settle) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Resident r;
  if (spawned != 0) return r;
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  bool ended = false;
  while (std::chrono::steady_clock::now() - start < settle) {
    if (waitpid(pid, &status, WNOHANG) != 0) {
      ended = true;  // gone before it settled: no figure
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    r.rss = StatusMib(pid, "VmRSS");
    r.peak = StatusMib(pid, "VmHWM");
    r.ran = r.rss > 0;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return r;
}

// Arg 0: the game, read 10 s after it started (start-up and loading are over and it rests at the
// hall); arg 1: the bare SDL window, read as long after. rss_mib is the resident size then, peak_mib
// the high-water mark. Goal: the game at most 40 MiB over the bare window.
void BM_WindowResidentMemory(benchmark::State& state) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) {
    state.SkipWithError(("no virtual display: " + display.why()).c_str());
    return;
  }
  qmtest::ScopedDisplayEnv env(display.name());
  qmtest::TempDir data;
  const bool game = state.range(0) == 0;
  const std::chrono::seconds settle(10);
  Resident r;
  for (auto _ : state) {
    r = game ? Watch({QM_GAME_PROGRAM, "--window", "--data", data.Path().string(), "--assets", QM_ASSETS_DIR}, settle)
             : Watch({QM_BARE_WINDOW_PROGRAM, "100000"}, settle);
  }
  if (!r.ran) state.SkipWithError("the program ended before it settled");
  state.SetLabel(game ? "game at the hall" : "bare SDL window");
  state.counters["rss_mib"] = r.rss;
  state.counters["peak_mib"] = r.peak;
}
BENCHMARK(BM_WindowResidentMemory)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
