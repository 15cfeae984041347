#include "engine/storage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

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

struct Paths final : EngineService {
  std::optional<fs::path> data;
  std::optional<fs::path> assets;
  bool dataCreated = false;
  // The names the held data folder had earlier in this run (it was moved under the game), and
  // whether it is gone for good (deleted): then nothing more is written.
  std::vector<fs::path> formerNames;
  bool dataLost = false;
};

// The lock on the data folder the game writes into; process-wide, as the lock itself is.
const DataFolderLock* g_dataLock = nullptr;

Paths& State() { return Engine::Get().service<Paths>(ServiceId::Storage); }

AtomicWriteCrashHook g_crashHook = nullptr;
WriteRefusalHook& RefusalHook() {
  static WriteRefusalHook hook;
  return hook;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

constexpr std::string_view kTempMark = ".tmp";

// Every byte to fd; the reason when a write fails.
std::optional<std::string> WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno("write");
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return std::nullopt;
}

// The writer's process id when name is "<target>.tmp<pid>.<n>", AtomicWriteFile's naming.
std::optional<pid_t> TempWriterPid(std::string_view name) {
  const size_t mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  std::string_view rest = name.substr(mark + kTempMark.size());
  const size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view pid = rest.substr(0, dot);
  const std::string_view count = rest.substr(dot + 1);
  auto digits = [](std::string_view t) {
    return !t.empty() && t.size() <= 10 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(pid) || !digits(count)) return std::nullopt;
  const long value = std::stol(std::string(pid));
  if (value <= 0 || value > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(value);
}

}  // namespace

std::unique_ptr<EngineService> MakeStorageService() { return std::make_unique<Paths>(); }

namespace {

// The data path made to name the held folder again, before anything is built on it: a folder moved
// away under the game is followed to its new name (a second copy may lock a new folder at the old
// one and must never be written over), a deleted one takes no more writes.
void FollowHeldFolder(Paths& state) {
  if (!g_dataLock || !state.data || state.dataLost || g_dataLock->Names(*state.data)) return;
  const fs::path was = *state.data;
  if (std::optional<fs::path> now = g_dataLock->WhereNow()) {
    state.formerNames.push_back(was);
    state.data = *now;
    Log::Error("Storage", "The data folder " + was.string() + " was moved to " + now->string() +
                              " while the game ran: the game saves into " + now->string() +
                              ", the folder it holds, and writes nothing more at " + was.string());
    return;
  }
  state.dataLost = true;
  Log::Error("Storage", "The data folder " + was.string() +
                            " was deleted while the game ran: the game saves nothing more. Quit it and start again.");
}

// path relative to folder when it lies inside it.
std::optional<fs::path> Inside(const fs::path& path, const fs::path& folder) {
  const fs::path p = path.lexically_normal();
  fs::path f = folder.lexically_normal();
  if (!f.has_filename()) f = f.parent_path();
  auto [fi, pi] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  if (fi != f.end()) return std::nullopt;
  fs::path rest;
  for (; pi != p.end(); ++pi) rest /= *pi;
  return rest;
}

}  // namespace

const fs::path& Storage::PersistentDataPath() {
  auto& state = State();
  if (!state.data) state.data = DefaultDataPath();
  FollowHeldFolder(state);
  if (!state.dataCreated && !state.dataLost) {
    std::error_code ec;
    fs::create_directories(*state.data, ec);
    fs::permissions(*state.data, fs::perms::owner_all, fs::perm_options::replace, ec);
    state.dataCreated = true;
    SweepStaleTemporaries(*state.data);
  }
  return *state.data;
}

void Storage::SetPersistentDataPath(fs::path path) {
  State().data = std::move(path);
  State().dataCreated = false;
  State().formerNames.clear();
  State().dataLost = false;
}

void Storage::HoldDataFolder(const DataFolderLock* lock) { g_dataLock = lock; }

std::optional<fs::path> Storage::Follow(const fs::path& path) {
  if (!g_dataLock) return path;
  const fs::path& data = PersistentDataPath();
  const Paths& state = State();
  for (const fs::path& former : state.formerNames) {
    if (std::optional<fs::path> rest = Inside(path, former)) {
      if (state.dataLost) return std::nullopt;
      return rest->empty() ? data : data / *rest;
    }
  }
  if (state.dataLost && Inside(path, data)) return std::nullopt;
  return path;
}

const fs::path& Storage::StreamingAssetsPath() {
  auto& state = State();
  if (!state.assets) state.assets = DefaultAssetsPath();
  return *state.assets;
}

void Storage::SetStreamingAssetsPath(fs::path path) { State().assets = std::move(path); }

namespace {

// The rename lives in the folder's own entries: without syncing them a power cut can bring back the
// old file, or none, on some file systems. A folder that cannot be synced (a file system without
// it) leaves the rename as durable as that file system makes it.
void SyncFolderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  if (::fsync(dir) != 0 && errno != EINVAL && errno != EROFS) {
    Log::Warning("Storage", "could not sync the folder of " + path.filename().string() + ": " + Errno("fsync"));
  }
  ::close(dir);
}

}  // namespace

bool AtomicWriteFile(const fs::path& target, std::string_view bytes, FileAccess access, std::string* error,
                     const BeforeReplace& beforeReplace) {
  static std::atomic<unsigned> counter{0};
  auto fail = [&](std::string reason) {
    if (error) *error = std::move(reason);
    return false;
  };
  // Only into the folder the game holds, wherever it is now.
  const std::optional<fs::path> followed = Storage::Follow(target);
  if (!followed) return fail("the data folder was deleted while the game ran");
  const fs::path& path = *followed;
  if (RefusalHook() && RefusalHook()(path)) return fail(std::string("write: ") + std::strerror(ENOSPC));
  fs::path temp = path;
  temp += std::string(kTempMark) + std::to_string(::getpid()) + "." + std::to_string(counter++);
  mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0644;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return fail(Errno("open"));
  if (std::optional<std::string> reason = WriteAll(fd, bytes)) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(*reason);
  }
  if (::fsync(fd) != 0) {
    std::string reason = Errno("fsync");
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(reason);
  }
  ::close(fd);
  if (g_crashHook && g_crashHook(path)) return fail("simulated crash before rename");
  if (beforeReplace && !beforeReplace()) return fail("abandoned before rename");
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string reason = Errno("rename");
    ::unlink(temp.c_str());
    return fail(reason);
  }
  SyncFolderOf(path);
  return true;
}

AppendResult AppendFile(const fs::path& target, std::string_view bytes, FileAccess access, std::string* error) {
  auto fail = [error](AppendResult result, std::string reason) {
    if (error) *error = std::move(reason);
    return result;
  };
  const std::optional<fs::path> path = Storage::Follow(target);
  if (!path) return fail(AppendResult::Failed, "the data folder was deleted while the game ran");
  const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0644;
  const int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) {
    // ENXIO: a FIFO that no one reads; EISDIR: a folder.
    const bool notAFile = errno == ENXIO || errno == EISDIR;
    return fail(notAFile ? AppendResult::NotAFile : AppendResult::Failed, Errno("open"));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    std::string reason = Errno("stat");
    ::close(fd);
    return fail(AppendResult::Failed, std::move(reason));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(AppendResult::NotAFile, "not a regular file");
  }
  std::optional<std::string> reason = WriteAll(fd, bytes);
  ::close(fd);
  return reason ? fail(AppendResult::Failed, *reason) : AppendResult::Appended;
}

int SweepStaleTemporaries(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    const auto pid = TempWriterPid(entry.path().filename().string());
    // A live writer (another instance of the game) may still rename its temporary into place.
    if (!pid || *pid == ::getpid() || ::kill(*pid, 0) == 0 || errno == EPERM) continue;
    if (fs::remove(entry.path(), ec)) ++removed;
  }
  if (removed > 0)
    Log::Info("Removed " + std::to_string(removed) + " unfinished temporary files from " + folder.string());
  return removed;
}

void SetAtomicWriteCrashHookForTesting(AtomicWriteCrashHook hook) { g_crashHook = hook; }

void SetWriteRefusalHookForTesting(WriteRefusalHook hook) { RefusalHook() = std::move(hook); }

std::optional<std::string> ReadFile(const fs::path& path, std::size_t maxBytes, ReadFileError* error) {
  auto fail = [error](std::string reason, bool missing = false) -> std::optional<std::string> {
    if (error) *error = {missing, std::move(reason)};
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    return fail(Errno("open"), missing);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    std::string reason = Errno("stat");
    ::close(fd);
    return fail(std::move(reason));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISFIFO(st.st_mode)                         ? "not a regular file (a pipe)"
                : S_ISDIR(st.st_mode)                        ? "not a regular file (a folder)"
                : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "not a regular file (a device)"
                                                             : "not a regular file");
  }
  const auto tooLarge = [&] {
    return fail("larger than the " + std::to_string(maxBytes) + " bytes a file may have here");
  };
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return tooLarge();
  }
  // One read into a buffer of the file's size; a file that does not know its size (a system file)
  // or grows meanwhile is read on, up to the bound.
  std::string out(static_cast<std::size_t>(st.st_size), '\0');
  size_t used = 0;
  for (;;) {
    // A full buffer asks for one more small read before it grows: a file of the size it said ends
    // there, and doubling a large file's buffer only to find its end copied and cleared it all.
    char probe[512];
    const bool full = used == out.size();
    const ssize_t n = full ? ::read(fd, probe, sizeof probe) : ::read(fd, out.data() + used, out.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string reason = Errno("read");
      ::close(fd);
      return fail(std::move(reason));
    }
    if (n == 0) break;
    if (full) {
      if (static_cast<size_t>(n) > maxBytes - used) {
        ::close(fd);
        return tooLarge();
      }
      out.resize(std::min(std::max<size_t>(out.size() * 2, 4096), maxBytes));
      std::memcpy(out.data() + used, probe, static_cast<size_t>(n));
    }
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(used);
  return out;
}

DataFolderLock::Result DataFolderLock::Acquire(const fs::path& folder, std::unique_ptr<DataFolderLock>& lock,
                                               std::string* error) {
  lock.reset();
  // The folder itself, not a file in it: a file can be deleted or made a folder under its holder,
  // and the next copy would then lock a new one and run beside it.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = Errno(("open " + folder.string()).c_str());
    return Result::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) return Result::HeldElsewhere;
    errno = why;
    if (error) *error = Errno(("lock " + folder.string()).c_str());
    return Result::Unavailable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    if (error) *error = Errno(("stat " + folder.string()).c_str());
    ::close(fd);
    return Result::Unavailable;
  }
  lock.reset(new DataFolderLock(fd, st.st_dev, st.st_ino));
  return Result::Acquired;
}

DataFolderLock::~DataFolderLock() {
  if (g_dataLock == this) g_dataLock = nullptr;
  ::close(fd_);
}

bool DataFolderLock::Names(const fs::path& path) const {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

std::optional<fs::path> DataFolderLock::WhereNow() const {
  std::error_code ec;
  const fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(fd_), ec);
  // The system names a deleted folder by its last path and " (deleted)"; the stat tells.
  if (ec || !Names(now)) return std::nullopt;
  return now;
}

}  // namespace engine
