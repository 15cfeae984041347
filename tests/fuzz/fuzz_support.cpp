/*
 * Gives a fuzz process scratch folders named after its pid, and aborts it on a failed check.
 * ScratchFolder first sweeps the folders of dead processes, then creates its own and records it
 * for removal at exit; a mutex guards that list.
 */
#include "fuzz_support.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace qmfuzz {

namespace {

namespace fs = std::filesystem;

std::mutex g_scratchMutex;
std::vector<fs::path>& ScratchFolders() {
  static std::vector<fs::path> folders;
  return folders;
}

void RemoveScratchFolders() {
  std::lock_guard lock(g_scratchMutex);
  std::error_code ec;
  for (const auto& dir : ScratchFolders()) fs::remove_all(dir, ec);
}

void SweepStale(const fs::path& base, const std::string& prefix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    pid_t pid = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    auto [end, err] = std::from_chars(first, last, pid);
    // The prefix for "a" also matches folders made for "a_b"; what follows it is then not purely a
    // number, and the folder is left alone.
    if (err != std::errc() || end != last || pid <= 0) continue;
    // Signal 0 only probes. A process of another user gives EPERM and counts as alive; ESRCH alone
    // allows removal.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    fs::remove_all(entry.path(), ec);
  }
}

}  // namespace

fs::path ScratchFolder(std::string_view name) {
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  const std::string prefix = "qm_fuzz_" + std::string(name) + "_";
  SweepStale(base, prefix);
  const fs::path dir = base / (prefix + std::to_string(::getpid()));
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::lock_guard lock(g_scratchMutex);
  auto& folders = ScratchFolders();
  // The static vector already exists at this point, so it is destroyed only after the exit handler
  // has run.
  if (folders.empty()) std::atexit(RemoveScratchFolders);
  if (std::find(folders.begin(), folders.end(), dir) == folders.end()) folders.push_back(dir);
  return dir;
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace qmfuzz
