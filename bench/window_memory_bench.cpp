// Resident memory of the game's window under a virtual display, with the shipped content loaded.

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

// VmRSS of the process in MB; 0 once it is gone.
double ResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// The game runs 300 frames (start-up, loading, the first screens); the highest resident size seen
// is the figure, against a goal of 100 MB.
void BM_WindowResidentMemory(benchmark::State& state) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) {
    state.SkipWithError(("no virtual display: " + display.why()).c_str());
    return;
  }
  qmtest::ScopedDisplayEnv env(display.name());
  qmtest::TempDir data;
  const std::string game = std::string(QM_BINARY_DIR) + "/src/app/quillmoor";
  double peak = 0;
  int exitCode = -1;
  for (auto _ : state) {
    std::vector<std::string> args = {game, "--window", "--frames", "300", "--data", data.Path().string(),
                                     "--assets", QM_ASSETS_DIR};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError(("cannot start " + game).c_str());
      return;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      peak = std::max(peak, ResidentMb(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  if (exitCode != 0) state.SkipWithError("the game did not end its 300 frames cleanly");
  state.counters["rss_mb"] = peak;
  state.counters["goal_mb"] = 100.0;
}
BENCHMARK(BM_WindowResidentMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
