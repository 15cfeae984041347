#pragma once

#include <sys/types.h>

#include <filesystem>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DataFolderLock;

// The folders the game reads and writes. Both are settings: the app sets them from its command
// line or environment, tests point them at temporary folders.
class Storage {
 public:
  // Where saved files live. Default: $QM_DATA_DIR, else $XDG_DATA_HOME/quillmoor, else
  // ~/.local/share/quillmoor. Created (owner-only) on first use.
  static const std::filesystem::path& PersistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path path);

  // The game writes only into the folder it holds the lock on. Given the data folder's lock, the
  // data path follows that folder: when the path no longer names it (the folder was moved away under
  // the running game), the path becomes the folder's present one, said in the log, so nothing is
  // written into a folder that a second copy may now hold at the old path. A held folder that cannot
  // be found any more (deleted) takes no more writes. Null lets go; so does the lock's end.
  static void HoldDataFolder(const DataFolderLock* lock);
  // Where a file of the data folder is to be written or read: one named under an earlier name of the
  // held folder, at that folder's present name; any other path as given. Nullopt for a file of a
  // held folder that is gone.
  static std::optional<std::filesystem::path> Follow(const std::filesystem::path& path);

  // The read-only assets the build produced. Default: $QM_ASSETS_DIR, else "assets" next to the
  // working folder.
  static const std::filesystem::path& StreamingAssetsPath();
  static void SetStreamingAssetsPath(std::filesystem::path path);
};

enum class FileAccess { OwnerOnly, Shared };

// Called once the new bytes are flushed to the temporary and before it replaces the target, so a
// caller can set the old file aside with nothing of the new one at risk. Returning false abandons
// the write there, as a crash would (the temporary is left behind).
using BeforeReplace = std::function<bool()>;

// The one way any file is written: the bytes go to a temporary file in the same folder
// (<name>.tmp<pid>.<n>), are flushed to disk, and the temporary replaces the target by rename. A
// failed write leaves the old file as it was. Returns false (and the reason in *error) on failure.
// A file of the data folder goes where Storage::Follow puts it.
bool AtomicWriteFile(const std::filesystem::path& path, std::string_view bytes,
                     FileAccess access = FileAccess::OwnerOnly, std::string* error = nullptr,
                     const BeforeReplace& beforeReplace = {});

// Appends bytes to a log file of the data folder, made (with the given access) when missing; the file
// goes where Storage::Follow puts it. Only a regular file is appended to: the open never waits (a FIFO
// in the log's place would wait for a reader), and a pipe, a device or a folder there answers
// NotAFile, so the caller can set it aside. Failed (the reason in *error) when the bytes do not go.
enum class AppendResult { Appended, NotAFile, Failed };
[[nodiscard]] AppendResult AppendFile(const std::filesystem::path& path, std::string_view bytes,
                                      FileAccess access = FileAccess::OwnerOnly, std::string* error = nullptr);

// Deletes the temporaries a killed writer left in folder (those of AtomicWriteFile's naming whose
// process is gone); returns how many went. Runs when the persistent data folder is first opened.
int SweepStaleTemporaries(const std::filesystem::path& folder);

// Test hook: called after the temporary file is written and before the rename; returning true
// abandons the write there, as a crash at that moment would (the temporary is left behind).
using AtomicWriteCrashHook = bool (*)(const std::filesystem::path& target);
void SetAtomicWriteCrashHookForTesting(AtomicWriteCrashHook hook);

// Test hook: called before anything is written; returning true refuses the write as a full disk
// would (no temporary is left, the old file stays, the reason reads "No space left on device").
using WriteRefusalHook = std::function<bool(const std::filesystem::path& target)>;
void SetWriteRefusalHookForTesting(WriteRefusalHook hook);

// One copy of the game per data folder: an advisory lock (flock) on the folder itself, held while
// the object lives and released by the system however the process ends.
class DataFolderLock {
 public:
  enum class Result { Acquired, HeldElsewhere, Unavailable };

  // Takes the folder's lock. HeldElsewhere: another process (or another lock object) holds it.
  // Unavailable: the folder cannot be opened or locked (the reason in *error); nothing is held then.
  static Result Acquire(const std::filesystem::path& folder, std::unique_ptr<DataFolderLock>& lock,
                        std::string* error = nullptr);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Whether path names the held folder now (the same device and inode).
  bool Names(const std::filesystem::path& path) const;
  // The held folder's present path, found through the open folder itself; nullopt once it is deleted.
  std::optional<std::filesystem::path> WhereNow() const;

 private:
  DataFolderLock(int fd, dev_t device, ino_t inode) : fd_(fd), device_(device), inode_(inode) {}
  int fd_;
  dev_t device_;
  ino_t inode_;
};

// ---- reading -------------------------------------------------------------------------------------

// The largest file of the data folder the game reads. A long-played player's data is some ten
// kilobytes, the game server keeps no document past 256 KB, and the preferences with a first-time
// mark for every level stay under a megabyte: a file past this bound is no save of ours (junk, an
// image copied over it) and is refused by its size alone rather than read whole. It is ReadFile's
// bound unless the caller names another, so a reader of the data folder cannot leave it off.
inline constexpr std::size_t MAX_DATA_FILE_BYTES = std::size_t{8} << 20;
// The bound of a file the build ships or a tool is handed (a word list, WordNet's 15 MB of nouns):
// none, it is read whole.
inline constexpr std::size_t ANY_FILE_SIZE = std::numeric_limits<std::size_t>::max();

// Why ReadFile gave nothing: no file at all (nothing to report), or the reason the file there does
// not read.
struct ReadFileError {
  bool missing = false;
  std::string reason;
};

// The whole file, or nullopt when it cannot be read (why in *error). Only a regular file is read:
// the open never waits (a FIFO in the file's place would wait for a writer) and what is judged is
// the file opened, so a device, a folder or a socket there is refused with nothing read, and so is a
// file of more than maxBytes (one that grows past it while read, too).
std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                    std::size_t maxBytes = MAX_DATA_FILE_BYTES,
                                    ReadFileError* error = nullptr);

}  // namespace engine
