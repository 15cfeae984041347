// Killing the game while it saves: a child process writes the player data over and over, telling the
// parent after each completed write; the parent kills it at a random moment and then reads the file
// back. A kill loses nothing when the file (or its backup) reads and holds at least the last copy the
// child finished writing. The counters report the kills, the losses and the kills that left only
// the backup to read.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "core/file_util_ex.h"
#include "data/user_data.h"
#include "support/temp_dir.h"

namespace {

[[noreturn]] void SaveForever(const std::string& path, int ackFd) {
  UserData data;
  data.GenNew();
  for (;;) {
    data.AddCoin(1, "bench");
    if (!data.SaveToFile(path)) ::_exit(1);
    const std::int64_t version = data.Version();
    if (::write(ackFd, &version, sizeof version) != sizeof version) ::_exit(1);
  }
}

void BM_KillMidSave(benchmark::State& state) {
  qmtest::TempDir dir;
  const std::string path = (dir.Path() / "userdata.dat").string();
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayMicros(200, 4000);
  std::int64_t kills = 0, losses = 0, unreadable = 0, mainMissing = 0;
  for (auto _ : state) {
    FileUtilEx::DelFile(path);
    int fds[2];
    if (::pipe(fds) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      SaveForever(path, fds[1]);
    }
    ::close(fds[1]);
    // One whole write first, so there is something to lose.
    std::int64_t acked = 0;
    if (::read(fds[0], &acked, sizeof acked) != sizeof acked) {
      state.SkipWithError("child died");
      return;
    }
    ::usleep(static_cast<useconds_t>(delayMicros(random)));
    ::kill(child, SIGKILL);
    std::int64_t v = 0;
    while (::read(fds[0], &v, sizeof v) == sizeof v) acked = v;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    ++kills;

    if (!std::filesystem::exists(path)) ++mainMissing;
    const auto tree = FileUtilEx::ReadJSON(path, true);
    if (!tree || !tree->is_object()) {
      ++unreadable;
      ++losses;
      continue;
    }
    UserData loaded;
    loaded.FromJSON(&*tree);
    if (loaded.Version() < acked) ++losses;
  }
  state.counters["kills"] = static_cast<double>(kills);
  state.counters["losses"] = static_cast<double>(losses);
  state.counters["unreadable"] = static_cast<double>(unreadable);
  // Kills that came after the last file moved to the backup and before the new one arrived.
  state.counters["main_missing"] = static_cast<double>(mainMissing);
}

}  // namespace

BENCHMARK(BM_KillMidSave)->Iterations(1000)->Unit(benchmark::kMillisecond);
