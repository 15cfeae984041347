#include "engine/storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <thread>

#include "engine/preferences.h"
#include "support/temp_dir.h"

namespace {

using engine::AtomicWriteFile;
using engine::ReadFile;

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

// Files of every size read whole, and so do those whose size is not known ahead (a pipe).
TEST(ReadFile, ReadsEveryByteWhateverTheSizeSays) {
  qmtest::TempDir dir;
  for (std::size_t size : {0, 1, 511, 512, 4096, 4097, 100000}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    const auto path = dir.Path() / ("f" + std::to_string(size));
    ASSERT_TRUE(AtomicWriteFile(path, bytes));
    EXPECT_EQ(ReadFile(path).value_or("missing"), bytes) << size;
  }
  const auto fifo = dir.Path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string piped(9000, 'p');
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "w");
    if (!out) return;
    std::fwrite(piped.data(), 1, piped.size(), out);
    std::fclose(out);
  });
  EXPECT_EQ(ReadFile(fifo).value_or("missing"), piped);
  writer.join();
  EXPECT_FALSE(ReadFile(dir.Path() / "none").has_value());
}

TEST(AtomicWrite, CrashBeforeRenameLeavesOldFileIntact) {
  qmtest::TempDir dir;
  auto path = dir.Path() / "save.dat";
  ASSERT_TRUE(AtomicWriteFile(path, "good data"));
  engine::SetAtomicWriteCrashHookForTesting([](const std::filesystem::path&) { return true; });
  std::string error;
  EXPECT_FALSE(AtomicWriteFile(path, "half written", engine::FileAccess::OwnerOnly, &error));
  engine::SetAtomicWriteCrashHookForTesting(nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(path).value_or(""), "good data");
}

TEST(AtomicWrite, OpeningTheDataFolderSweepsTemporariesOfDeadWriters) {
  qmtest::ScopedDataFolder dir;
  const auto live = "save.dat.tmp" + std::to_string(::getpid()) + ".0";
  const std::vector<std::string> stale = {"userdata.dat.tmp999999999.3", "a.tmp2147483646.0"};
  const std::vector<std::string> kept = {live, "notes.tmp", "x.tmp12", "x.tmp12.", "x.tmp.3", "y.tmp1a.2", ".tmp5.5"};
  for (const auto& name : stale) ASSERT_TRUE(AtomicWriteFile(dir.Path() / name, "half"));
  for (const auto& name : kept) ASSERT_TRUE(AtomicWriteFile(dir.Path() / name, "mine"));
  engine::Storage::SetPersistentDataPath(dir.Path());  // opened again, as at the next start
  EXPECT_EQ(engine::Storage::PersistentDataPath(), dir.Path());
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.Path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.Path() / name)) << name;
  EXPECT_EQ(engine::SweepStaleTemporaries(dir.Path()), 0);
}

TEST(AtomicWrite, BeforeReplaceRunsOnceTheNewBytesAreFlushed) {
  qmtest::TempDir dir;
  auto path = dir.Path() / "save.dat";
  ASSERT_TRUE(AtomicWriteFile(path, "old"));
  std::string seen;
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
  ASSERT_TRUE(AtomicWriteFile(folder.Path() / "prefs.json", "{not json"));
  engine::Preferences::Reload();
  EXPECT_FALSE(engine::Preferences::HasKey("anything"));
  EXPECT_EQ(engine::Preferences::GetInt("anything", 3), 3);
}

}  // namespace
