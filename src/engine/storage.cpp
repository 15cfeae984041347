#include "engine/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path DefaultDataPath() {
  if (const char* dir = std::getenv("QM_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "quillmoor";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/quillmoor";
  return fs::current_path() / "userdata";
}

fs::path DefaultAssetsPath() {
  if (const char* dir = std::getenv("QM_ASSETS_DIR"); dir && *dir) return dir;
  return fs::current_path() / "assets";
}

struct Paths {
  std::optional<fs::path> data;
  std::optional<fs::path> assets;
  bool dataCreated = false;
};

Paths& State() {
  static Paths paths;
  return paths;
}

AtomicWriteCrashHook g_crashHook = nullptr;

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

const fs::path& Storage::PersistentDataPath() {
  auto& state = State();
  if (!state.data) state.data = DefaultDataPath();
  if (!state.dataCreated) {
    std::error_code ec;
    fs::create_directories(*state.data, ec);
    fs::permissions(*state.data, fs::perms::owner_all, fs::perm_options::replace, ec);
    state.dataCreated = true;
  }
  return *state.data;
}

void Storage::SetPersistentDataPath(fs::path path) {
  State().data = std::move(path);
  State().dataCreated = false;
}

const fs::path& Storage::StreamingAssetsPath() {
  auto& state = State();
  if (!state.assets) state.assets = DefaultAssetsPath();
  return *state.assets;
}

void Storage::SetStreamingAssetsPath(fs::path path) { State().assets = std::move(path); }

bool AtomicWriteFile(const fs::path& path, std::string_view bytes, FileAccess access, std::string* error) {
  static std::atomic<unsigned> counter{0};
  auto fail = [&](std::string reason) {
    if (error) *error = std::move(reason);
    return false;
  };
  fs::path temp = path;
  temp += ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
  mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0644;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return fail(Errno("open"));
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string reason = Errno("write");
      ::close(fd);
      ::unlink(temp.c_str());
      return fail(reason);
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    std::string reason = Errno("fsync");
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(reason);
  }
  ::close(fd);
  if (g_crashHook && g_crashHook(path)) return fail("simulated crash before rename");
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string reason = Errno("rename");
    ::unlink(temp.c_str());
    return fail(reason);
  }
  return true;
}

void SetAtomicWriteCrashHookForTesting(AtomicWriteCrashHook hook) { g_crashHook = hook; }

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

}  // namespace engine
