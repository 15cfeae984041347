/*
 * Exercises file storage on real temporary folders: whole-file reads with a size bound, writes
 * that replace a file in one step, the lock that gives a data folder one holder, and the
 * preferences kept in such a folder. Writes go to a temporary beside the target and are renamed
 * over it, so the tests interrupt that path at its last step and expect the old content. Reads are
 * tried on pipes, devices and system files as well, where the reported size says nothing about
 * what a read would give.
 */
#include "engine/storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/preferences.h"
#include "support/fifo_watch.h"
#include "support/temp_dir.h"

namespace {

using engine::AtomicWriteFile;
using engine::ReadFile;

// The second write goes over an existing file, so both the content and the permissions checked are
// those of the replacement. The mask drops the file type bits that st_mode also carries.
TEST(AtomicWrite, ReplacesContentAndIsOwnerOnly) {
  qmtest::TempDir dir;
  auto path = dir.Path() / "a.dat";
  ASSERT_TRUE(AtomicWriteFile(path, "first"));
  ASSERT_TRUE(AtomicWriteFile(path, "second"));
  EXPECT_EQ(ReadFile(path).value_or(""), "second");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Files of every size read whole, and so do those whose size is not known ahead (a system file).
TEST(ReadFile, ReadsEveryByteWhateverTheSizeSays) {
  qmtest::TempDir dir;
  // The sizes sit on and beside 512 and 4096, where a read loop working in blocks would slip, and
  // include the empty file.
  for (std::size_t size : {0, 1, 511, 512, 4096, 4097, 100000}) {
    std::string bytes(size, '\0');
    // The letters repeat every 26 bytes, which divides neither 512 nor 4096. A block lost or read
    // twice therefore shifts the letters after it and the comparison fails; a constant fill would
    // only show a wrong length.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    const auto path = dir.Path() / ("f" + std::to_string(size));
    ASSERT_TRUE(AtomicWriteFile(path, bytes));
    EXPECT_EQ(ReadFile(path).value_or("missing"), bytes) << size;
    // The bound is inclusive: a file of exactly that many bytes is still read, even 0 bytes under
    // a bound of 0.
    EXPECT_EQ(ReadFile(path, size).value_or("missing"), bytes) << size << " within a bound of its size";
  }
  // Files under /proc report a size of 0 though they have content, so the reader has to go on
  // until the end of the file instead of trusting the size.
  const std::string status = ReadFile("/proc/self/status").value_or("");
  EXPECT_NE(status.find("Name:"), std::string::npos);
  EXPECT_NE(status.find("VmRSS:"), std::string::npos) << "read past its first block";
}

// What is no regular file, or is past the bound, is refused at once and says why; a missing file says
// only that it is missing. A caller that names no bound has the data folder's.
TEST(ReadFile, OnlyARegularFileWithinTheBoundIsRead) {
  qmtest::TempDir dir;
  qmtest::FifoWatch fifos;
  // Opening a pipe for reading normally blocks until a writer appears. The watch lets the test end
  // and report it, through the Freed check at the bottom, if a read got stuck that way.
  ASSERT_TRUE(fifos.Make(dir.Path() / "pipe"));
  // The link shows that the kind of file is judged on what the path leads to, not on the link
  // itself. The device behind it never reaches an end.
  std::filesystem::create_symlink("/dev/zero", dir.Path() / "zero");
  std::filesystem::create_directory(dir.Path() / "folder");
  ASSERT_TRUE(AtomicWriteFile(dir.Path() / "small", std::string(1000, 's')));
  // Sparse: as large as it says without the disk to hold it.
  std::ofstream(dir.Path() / "huge").put('h');
  // One byte over the limit, 8388609 against 8388608, so the case tests the exact edge.
  std::filesystem::resize_file(dir.Path() / "huge", engine::MAX_DATA_FILE_BYTES + 1);
  // The reason is matched as a part of the error text, so the message may say more around it.
  struct Case {
    const char* name;
    std::size_t maxBytes;
    const char* reason;
  };
  // Each under a bound a read would reach: were the device read, it would stop there, not fill the memory.
  const std::vector<Case> cases = {
      {"pipe", engine::MAX_DATA_FILE_BYTES, "not a regular file (a pipe)"},
      {"zero", engine::MAX_DATA_FILE_BYTES, "not a regular file (a device)"},
      {"folder", engine::MAX_DATA_FILE_BYTES, "not a regular file (a folder)"},
      {"small", 999, "larger than the 999 bytes"},
      {"huge", engine::MAX_DATA_FILE_BYTES, "larger than the 8388608 bytes"},
  };
  for (const Case& c : cases) {
    engine::ReadFileError error;
    EXPECT_FALSE(ReadFile(dir.Path() / c.name, c.maxBytes, &error).has_value()) << c.name;
    EXPECT_FALSE(error.missing) << c.name;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.name << ": " << error.reason;
  }
  EXPECT_FALSE(ReadFile(dir.Path() / "huge").has_value()) << "read with no bound named";
  EXPECT_EQ(ReadFile(dir.Path() / "huge", engine::ANY_FILE_SIZE).value_or("").size(), engine::MAX_DATA_FILE_BYTES + 1);
  // A file that grows past the bound as it is read (its size unknown ahead) is refused too.
  engine::ReadFileError error;
  // The reported size here is 0, which passes a check made ahead. Only counting the bytes as they
  // arrive can notice that the bound of 64 is exceeded.
  EXPECT_FALSE(ReadFile("/proc/self/maps", 64, &error).has_value());
  EXPECT_NE(error.reason.find("larger than the 64 bytes"), std::string::npos) << error.reason;
  EXPECT_FALSE(ReadFile(dir.Path() / "none", engine::ANY_FILE_SIZE, &error).has_value());
  EXPECT_TRUE(error.missing) << error.reason;
  EXPECT_FALSE(fifos.Freed()) << "a read waited for a writer of the pipe";
}

TEST(AtomicWrite, CrashBeforeRenameLeavesOldFileIntact) {
  qmtest::TempDir dir;
  auto path = dir.Path() / "save.dat";
  ASSERT_TRUE(AtomicWriteFile(path, "good data"));
  // Returning true from the hook makes the write stop just before the rename, as if the process
  // had died there. The hook is shared by all writes, so the good file is written before it is
  // set, and it is cleared right after the failing call.
  engine::SetAtomicWriteCrashHookForTesting([](const std::filesystem::path&) { return true; });
  std::string error;
  EXPECT_FALSE(AtomicWriteFile(path, "half written", engine::FileAccess::OwnerOnly, &error));
  engine::SetAtomicWriteCrashHookForTesting(nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(path).value_or(""), "good data");
}

TEST(AtomicWrite, OpeningTheDataFolderSweepsTemporariesOfDeadWriters) {
  qmtest::ScopedDataFolder dir;
  // A temporary is named after its target, then ".tmp", the writer's process id, a dot and a
  // number. This one carries the id of the running test, so its writer counts as alive.
  const auto live = "save.dat.tmp" + std::to_string(::getpid()) + ".0";
  // Both ids are above the highest process id Linux hands out, so no running process can own these
  // files.
  const std::vector<std::string> stale = {"userdata.dat.tmp999999999.3", "a.tmp2147483646.0"};
  // Apart from the live one, each name breaks the pattern in one way: no id, no dot after it, no
  // number, an id with a letter in it, or no target name before ".tmp". Such files may belong to
  // the user and must survive.
  const std::vector<std::string> kept = {live, "notes.tmp", "x.tmp12", "x.tmp12.", "x.tmp.3", "y.tmp1a.2", ".tmp5.5"};
  for (const auto& name : stale) ASSERT_TRUE(AtomicWriteFile(dir.Path() / name, "half"));
  for (const auto& name : kept) ASSERT_TRUE(AtomicWriteFile(dir.Path() / name, "mine"));
  engine::Storage::SetPersistentDataPath(dir.Path());  // opened again, as at the next start
  EXPECT_EQ(engine::Storage::PersistentDataPath(), dir.Path());
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.Path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.Path() / name)) << name;
  // The sweep returns how many files it removed; 0 shows that opening the folder had already taken
  // all the stale ones.
  EXPECT_EQ(engine::SweepStaleTemporaries(dir.Path()), 0);
}

TEST(AtomicWrite, BeforeReplaceRunsOnceTheNewBytesAreFlushed) {
  qmtest::TempDir dir;
  auto path = dir.Path() / "save.dat";
  ASSERT_TRUE(AtomicWriteFile(path, "old"));
  std::string seen;
  // The callback reads the target while the write is under way and still finds "old", which places
  // it before the rename. Its result decides the outcome: true lets the replacement go on, false
  // abandons it with an error and leaves the file as it was.
  ASSERT_TRUE(AtomicWriteFile(path, "new", engine::FileAccess::OwnerOnly, nullptr, [&] {
    seen = ReadFile(path).value_or("");
    return true;
  }));
  EXPECT_EQ(seen, "old");
  EXPECT_EQ(ReadFile(path).value_or(""), "new");
  std::string error;
  EXPECT_FALSE(AtomicWriteFile(path, "abandoned", engine::FileAccess::OwnerOnly, &error, [] { return false; }));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(path).value_or(""), "new");
}

TEST(AtomicWrite, MissingFolderFailsWithReason) {
  qmtest::TempDir dir;
  std::string error;
  // Parent folders are not created on the way; the write fails and its error names the step that
  // failed.
  EXPECT_FALSE(AtomicWriteFile(dir.Path() / "no/such/folder/x", "x", engine::FileAccess::OwnerOnly, &error));
  EXPECT_NE(error.find("open"), std::string::npos);
  EXPECT_FALSE(ReadFile(dir.Path() / "no/such/folder/x").has_value());
}

TEST(DataFolderLock, OneHolderAtATime) {
  using Result = engine::DataFolderLock::Result;
  qmtest::TempDir dir;
  std::unique_ptr<engine::DataFolderLock> first, second;
  ASSERT_EQ(engine::DataFolderLock::Acquire(dir.Path(), first), Result::Acquired);
  EXPECT_EQ(engine::DataFolderLock::Acquire(dir.Path(), second), Result::HeldElsewhere);
  EXPECT_FALSE(second);
  // Destroying the holder object releases the lock, so the next Acquire on the same folder
  // succeeds.
  first.reset();
  EXPECT_EQ(engine::DataFolderLock::Acquire(dir.Path(), second), Result::Acquired);
  std::string error;
  EXPECT_EQ(engine::DataFolderLock::Acquire(dir.Path() / "missing", first, &error), Result::Unavailable);
  EXPECT_NE(error.find("missing"), std::string::npos);
}

// Whatever lies in the folder, or is done to it while the first copy runs, a second copy finds
// the folder held.
TEST(DataFolderLock, NothingInTheFolderLetsASecondHolderIn) {
  using Result = engine::DataFolderLock::Result;
  // The first step prepares the folder before anyone holds it; the second runs while the first
  // holder is alive.
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> before, during;
  };
  const auto nothing = [](const std::filesystem::path&) {};
  const std::vector<Case> cases = {
      {"an old lock file made a folder",
       [](const std::filesystem::path& d) { std::filesystem::create_directory(d / "instance.lock"); }, nothing},
      {"an old lock file deleted", [](const std::filesystem::path& d) { std::ofstream(d / "instance.lock") << ""; },
       [](const std::filesystem::path& d) { std::filesystem::remove(d / "instance.lock"); }},
      {"every file deleted", nothing,
       [](const std::filesystem::path& d) {
         for (const auto& entry : std::filesystem::directory_iterator(d)) std::filesystem::remove_all(entry.path());
       }},
  };
  for (const Case& c : cases) {
    qmtest::TempDir dir;
    c.before(dir.Path());
    std::unique_ptr<engine::DataFolderLock> first, second;
    ASSERT_EQ(engine::DataFolderLock::Acquire(dir.Path(), first), Result::Acquired) << c.name;
    // If holding the folder hung on a file inside it, deleting that file would let a second copy
    // create a new one and lock that instead. The lock must outlast the removal of everything in
    // the folder.
    c.during(dir.Path());
    EXPECT_EQ(engine::DataFolderLock::Acquire(dir.Path(), second), Result::HeldElsewhere) << c.name;
    EXPECT_FALSE(second) << c.name;
  }
}

TEST(Preferences, TypedValuesSurviveSaveAndReload) {
  qmtest::ScopedDataFolder folder;
  engine::Preferences::SetInt("isFirstEnterGame", 1);
  engine::Preferences::SetFloat("volume", 0.5f);
  engine::Preferences::SetString("name", "Ann");
  ASSERT_TRUE(engine::Preferences::Save());
  // Reading the file again makes the checks below test what Save wrote, not the values still in
  // memory.
  engine::Preferences::Reload();
  EXPECT_EQ(engine::Preferences::GetInt("isFirstEnterGame"), 1);
  EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("volume"), 0.5f);
  EXPECT_EQ(engine::Preferences::GetString("name"), "Ann");
  // A key read as another type gives the default.
  EXPECT_EQ(engine::Preferences::GetInt("name", 7), 7);
  engine::Preferences::DeleteKey("name");
  EXPECT_FALSE(engine::Preferences::HasKey("name"));
}

TEST(Preferences, DamagedFileStartsEmpty) {
  qmtest::ScopedDataFolder folder;
  // The broken text is put in place behind the back of Preferences, so the Reload that follows is
  // what makes it be read. Reads then fall back to the caller's default.
  ASSERT_TRUE(AtomicWriteFile(folder.Path() / "prefs.json", "{not json"));
  engine::Preferences::Reload();
  EXPECT_FALSE(engine::Preferences::HasKey("anything"));
  EXPECT_EQ(engine::Preferences::GetInt("anything", 3), 3);
}

}  // namespace
