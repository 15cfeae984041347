/*
 * Stands between SQLite and its default file system to make writes run out of room at a chosen
 * size. Once the object is registered, SQLite opens files through Open, which puts a small wrapper
 * in front of each real file, and later calls on that file go through the kMethods table to the
 * real one. Write adds the limit: it measures the files on disk and refuses growth past room_. The
 * callbacks are static, so they reach the object through self_.
 */
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace qmtest {

// A small disk under one SQLite database: the database and its log together may hold `bytes`, and
// a write that would grow them past it fails for lack of room (SQLITE_FULL), as on a full disk;
// shrinking a file gives its room back. While it lives it is SQLite's default file system, so a
// store opened meanwhile writes through it. One at a time.
class SmallDisk {
 public:
  SmallDisk(std::filesystem::path database, std::int64_t bytes) : database_(std::move(database)), room_(bytes) {
    self_ = this;
    sqlite3_initialize();
    // The default is looked up before this one is registered, so root_ is the real file system and
    // not this object. The copy keeps its other entry points in use.
    root_ = sqlite3_vfs_find(nullptr);
    vfs_ = *root_;
    vfs_.zName = "qm-small-disk";
    // SQLite allocates szOsFile bytes per open file, so this asks for the wrapper and the real
    // file's own state in one block.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + root_->szOsFile;
    vfs_.xOpen = Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SmallDisk() {
    // Files opened through this object must be closed by now, since Write and Truncate go through
    // self_.
    sqlite3_vfs_unregister(&vfs_);
    self_ = nullptr;
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Room made elsewhere on the disk (another file deleted).
  void Free(std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    // room_ is the whole capacity, not what remains: with a capacity of 100 and 90 used, freeing
    // 50 makes it 150 and Room() 60.
    room_ += bytes;
  }
  // What is left, as the store asks a disk (ServerStore::SetRoomProbe).
  std::int64_t Room() {
    std::lock_guard lock(mutex_);
    return room_ - Used();
  }
  // Takes no lock, because Write calls it with mutex_ already held and one thread cannot lock a
  // std::mutex twice. A file that does not exist yet counts as zero.
  std::int64_t Used() const {
    std::error_code ec;
    std::int64_t used = 0;
    for (const auto& file : {database_, std::filesystem::path(database_.string() + "-wal")}) {
      const auto size = std::filesystem::file_size(file, ec);
      if (!ec) used += static_cast<std::int64_t>(size);
    }
    return used;
  }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real(); }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* wrapper = reinterpret_cast<File*>(file);
    std::memset(wrapper, 0, sizeof(File));
    const int rc = self_->root_->xOpen(self_->root_, name, wrapper->real(), flags, outFlags);
    // SQLite calls xClose even after a failed open if pMethods is set, so the wrapper gets its
    // table just when the real file got one.
    wrapper->base.pMethods = wrapper->real()->pMethods ? &kMethods : nullptr;
    return rc;
  }
  static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    std::lock_guard lock(self_->mutex_);
    sqlite3_int64 size = 0;
    Real(f)->pMethods->xFileSize(Real(f), &size);
    // Only bytes past the current end count, so overwriting passes even on a full disk. With room_
    // at 100000, 96000 used and 4096 appended, the total of 100096 is refused.
    const sqlite3_int64 growth = offset + amount - size;
    if (growth > 0 && self_->Used() + growth > self_->room_) return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    std::lock_guard lock(self_->mutex_);
    return Real(f)->pMethods->xTruncate(Real(f), size);
  }
  static int Close(sqlite3_file* f) {
    const int rc = Real(f)->pMethods->xClose(Real(f));
    f->pMethods = nullptr;
    return rc;
  }

  static inline const sqlite3_io_methods kMethods = {
      3,
      Close,
      [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
      },
      Write,
      Truncate,
      [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); },
      [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
      [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
      [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
      [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
      [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
      [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
      [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
      [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
      },
      [](sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
      },
      [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
      [](sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); },
      [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
      },
      [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
        return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
      },
  };

  static inline SmallDisk* self_ = nullptr;
  std::filesystem::path database_;
  std::mutex mutex_;
  std::int64_t room_;
  sqlite3_vfs* root_ = nullptr;
  sqlite3_vfs vfs_{};
};

}  // namespace qmtest
