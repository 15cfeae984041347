// Start-up to the hall, headless, as the executable starts it: the config tables, the 3,000-level
// bundle and the word list loaded, the loading screen's closing clip played, the hall request sent.
// Frames are steps of 1/60 s; CPU is the process's CPU time over the whole start-up. The counters
// per step ("ms_<tag>") say where the time goes (the queue's own time of each step).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "core/deploy_settings.h"
#include "core/event_manager.h"
#include "core/init_task.h"
#include "core/scene_events.h"
#include "core/singleton.h"
#include "data/project_config.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "engine/web/web_client.h"
#include "runtime/game_runtime.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

double CpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Run {
  int frames = -1;
  int stepFrames = -1;  // the frame in which the last step finished
  double cpuMs = 0;
  std::map<std::string, double> stepMs;
};

// One start in the current data folder, up to the hall request.
Run StartToHall() {
  engine::Engine::Get().Reset();
  SingletonRegistry::ResetAllForTesting();
  InitTask::Clear();
  Run run;
  const int sink = engine::Log::AddSink([&run](engine::LogLevel, std::string_view line) {
    // "task <tag> cost time: <s>s"
    constexpr std::string_view head = "task ";
    constexpr std::string_view mid = " cost time: ";
    const auto at = line.find(head);
    const auto m = line.find(mid);
    if (at == std::string_view::npos || m == std::string_view::npos || m < at) return;
    const std::string tag(line.substr(at + head.size(), m - at - head.size()));
    run.stepMs[tag] += 1000.0 * std::stod(std::string(line.substr(m + mid.size())));
  });
  bool hall = false;
  const double cpu0 = CpuMs();
  GameApp::Boot();
  auto listener = EventManager::Instance()->Listen<SceneEvents::SwitchToGameHallDialog>(
      [&hall](const SceneEvents::SwitchToGameHallDialog&) { hall = true; });
  for (int frame = 1; frame <= 600; ++frame) {
    engine::Engine::Get().Step(1.0 / 60.0);
    // The runtime subscribes its own listeners in the first frame, which empties the list before.
    if (frame == 1) InitTask::AddFinishListener([&run, &frame] { run.stepFrames = frame; });
    if (hall) {
      run.frames = frame;
      break;
    }
  }
  run.cpuMs = CpuMs() - cpu0;
  listener.reset();
  engine::Log::RemoveSink(sink);
  engine::WebClient::Get().AbortAll();
  // Quitting writes what is pending, so the next start finds a saved folder.
  engine::Engine::Get().Quit();
  GameApp::Uninstall();
  engine::Engine::Get().Reset();
  InitTask::Clear();
  return run;
}

// Every counter is the mean over the iterations.
void Add(benchmark::State& state, const Run& run) {
  if (run.frames < 0) state.SkipWithError("the hall was not reached in 600 frames");
  auto add = [&state](const std::string& name, double value) {
    auto& counter = state.counters[name];
    counter = benchmark::Counter(counter.value + value, benchmark::Counter::kAvgIterations);
  };
  add("frames", run.frames);
  add("frames_steps", run.stepFrames);
  add("cpu_ms", run.cpuMs);
  for (const auto& [tag, ms] : run.stepMs) {
    std::string name = "ms_" + tag;
    for (char& c : name) c = c == ' ' ? '_' : c;
    add(name, ms);
  }
}

void Setup() {
  engine::Log::SetConsoleEnabled(false);
  engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  // No server: the start-up never waits for one, and the figure does not depend on a network.
  for (const char* key : {"gameServerOrigin", "loginServerOrigin", "adboxServerOrigin"}) {
    DeploySettings::SetOverrideForTesting(key, "\"http://127.0.0.1:9\"");
  }
  ProjectConfig::ReloadForTesting();
}

void BM_StartToHallFromAnEmptyDataFolder(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    state.PauseTiming();
    qmtest::ScopedDataFolder folder;
    state.ResumeTiming();
    Add(state, StartToHall());
  }
}
BENCHMARK(BM_StartToHallFromAnEmptyDataFolder)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartToHallFromASavedDataFolder(benchmark::State& state) {
  Setup();
  qmtest::ScopedDataFolder folder;
  StartToHall();  // leaves the account, the player data and the preferences behind
  for (auto _ : state) Add(state, StartToHall());
}
BENCHMARK(BM_StartToHallFromASavedDataFolder)->Unit(benchmark::kMillisecond)->Iterations(10);

// CPU time (user + system) of one run of the game program with these arguments, in its own
// process; -1 when it does not start or fails.
double ChildCpuMs(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A cold first start, as a player's: the game program started headless in a process of its own on
// an empty data folder, run for as many frames as a start takes to reach the hall (counted by one
// start in this process first), its whole CPU time measured. Arg 1 is the baseline, the same
// program answering --help. Goal: 50 ms of CPU.
void BM_ColdStartToHallInItsOwnProcess(benchmark::State& state) {
  const bool baseline = state.range(0) == 1;
  int frames = 0;
  if (!baseline) {
    Setup();
    qmtest::ScopedDataFolder folder;
    frames = StartToHall().frames;
    if (frames < 0) {
      state.SkipWithError("the hall was not reached in 600 frames");
      return;
    }
  }
  double cpu = 0;
  for (auto _ : state) {
    qmtest::TempDir data;
    std::vector<std::string> args = {QM_GAME_PROGRAM, "--help"};
    if (!baseline) {
      args = {QM_GAME_PROGRAM, "--headless",         "--frames", std::to_string(frames),
              "--data",        data.Path().string(), "--assets", QM_ASSETS_DIR};
    }
    const double ms = ChildCpuMs(args);
    if (ms < 0) {
      state.SkipWithError("the game program did not run");
      return;
    }
    cpu += ms;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["frames"] = frames;
}
BENCHMARK(BM_ColdStartToHallInItsOwnProcess)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
