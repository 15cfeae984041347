#include "core/file_util_ex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <random>

#include "core/encryptor_decryptor.h"
#include "core/json_text.h"
#include "engine/storage.h"
#include "framework/content_hash.h"
#include "support/full_disk.h"
#include "support/log_recorder.h"
#include "support/temp_dir.h"

namespace {

using Nivra::Json;
using XOREncryption::EncryptorDecryptor;

std::string DataFile(const char* name) { return engine::Storage::PersistentDataPath().string() + name; }

std::string Flip(std::string bytes, std::size_t at, int bit) {
  bytes.at(at) = static_cast<char>(bytes.at(at) ^ bit);
  return bytes;
}

// A saved file's plain text, and back.
std::string Unscrambled(const std::string& bytes) {
  return *EncryptorDecryptor::EncryptDecryptUtf8(std::string_view(bytes).substr(3), EncryptorDecryptor::SaveMask());
}
std::string Scrambled(const std::string& plain) {
  return "\xEF\xBB\xBF" + *EncryptorDecryptor::EncryptDecryptUtf8(plain, EncryptorDecryptor::SaveMask());
}
// The saved file with its plain text's first `from` replaced by `to`.
std::string Replaced(const std::string& bytes, const std::string& from, const std::string& to) {
  std::string plain = Unscrambled(bytes);
  const std::size_t at = plain.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) plain.replace(at, from.size(), to);
  return Scrambled(plain);
}

// The saved {"coins":2} with its coins changed and its checksum left as it was.
std::string Coins99999(const std::string& bytes) { return Replaced(bytes, "\"coins\":2", "\"coins\":99999"); }

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

TEST(FileUtilEx, ScramblesUtf16UnitsBehindAByteOrderMark) {
  qmtest::ScopedDataFolder folder;
  ASSERT_EQ(EncryptorDecryptor::SaveMask(), 0x37) << "the expected bytes below are for the shipped mask";
  const auto path = DataFile("/userdata.dat");
  const Json text = "\u6674\U0001F600";  // a CJK character and an emoji (a surrogate pair)
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, text, true));
  // '"' ^ 37 = 15; U+6674 ^ 37 = U+6643; D83D DE00 ^ 37 = D80A DE37 = U+12A37.
  EXPECT_EQ(engine::ReadFile(path).value_or(""),
            Bytes({0xEF, 0xBB, 0xBF, 0x15, 0xE6, 0x99, 0x83, 0xF0, 0x92, 0xA8, 0xB7, 0x15}));
  EXPECT_EQ(FileUtilEx::ReadJSON(path, true), text);

  const Json tree = Json::parse(R"({"name":"Zoë 晴","coins":120,"list":[1,2],"nested":{"a":true}})");
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, tree, true));
  EXPECT_EQ(FileUtilEx::ReadJSON(path, true), tree);
  // An object closes with the checksum of its plain text: the SHA-256 prefix the bundles use too.
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, tree, false));
  const std::string plain = JsonText::Dump(tree);
  EXPECT_EQ(engine::ReadFile(path).value_or(""), "\xEF\xBB\xBF" + plain.substr(0, plain.size() - 1) +
                                                     ",\"__checksum\":\"" + Nivra::ContentHash(plain).ToString() +
                                                     "\"}");
  EXPECT_EQ(FileUtilEx::ReadJSON(path, false), tree);
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json::object(), false));
  EXPECT_EQ(engine::ReadFile(path).value_or(""),
            "\xEF\xBB\xBF{\"__checksum\":\"" + Nivra::ContentHash(std::string_view("{}")).ToString() + "\"}");
  EXPECT_EQ(FileUtilEx::ReadJSON(path, false), Json::object());

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileUtilEx, MissingFilesAndNullTreesAreQuiet) {
  qmtest::ScopedDataFolder folder;
  qmtest::LogRecorder log;
  const auto path = DataFile("/main_stack12.snapshot");
  EXPECT_FALSE(FileUtilEx::ReadJSON(path, true).has_value());
  FileUtilEx::DelFile(path);
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"id", 3}}, true));
  EXPECT_FALSE(FileUtilEx::WriteJSON(path, nullptr, true));
  EXPECT_EQ(FileUtilEx::ReadJSON(path, true), (Json{{"id", 3}}));
  EXPECT_TRUE(log.Lines().empty());
  // Deleting takes the backup too, so a cleared snapshot cannot come back from it.
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"id", 4}}, true));
  FileUtilEx::DelFile(path);
  EXPECT_FALSE(FileUtilEx::ReadJSON(path, true).has_value());
  EXPECT_FALSE(std::filesystem::exists(FileUtilEx::BackupPath(path)));
}

// A full disk: the write says it failed and the old file stays; retried every tick, the failure is
// logged once, and the refused tree itself is written once space returns, unless a newer write of
// the same file or its deletion came first.
TEST(FileUtilEx, ARefusedSaveIsHeardLoggedOnceAndStaysDueUntilWrittenOrDeleted) {
  qmtest::ScopedDataFolder folder;
  const auto account = DataFile("/account.dat");
  const auto snapshot = DataFile("/main_stack12.snapshot");
  const auto record = DataFile("/main_spell.dat");
  ASSERT_TRUE(FileUtilEx::WriteJSON(account, Json{{"userId", 1}}, true));
  qmtest::FullDisk disk;
  qmtest::LogRecorder log;
  EXPECT_FALSE(FileUtilEx::WriteJSON(account, Json{{"userId", 2}}, true));
  EXPECT_FALSE(FileUtilEx::WriteJSON(snapshot, Json{{"id", 3}}, true));
  EXPECT_FALSE(FileUtilEx::WriteJSON(record, Json{{"level", 4}}, true));
  for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(FileUtilEx::RetryFailedSaves(), 3u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3) << "one line per file, not one per tick";
  EXPECT_TRUE(log.Contains("Failed to save file: " + account + ", error: write: No space left on device"));
  EXPECT_EQ(FileUtilEx::ReadJSON(account, true), (Json{{"userId", 1}})) << "the old file stays";
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "a refused write leaves no temporary";

  FileUtilEx::DelFile(snapshot);  // the level ended: its snapshot is no longer due
  disk.SetFull(false);
  ASSERT_TRUE(FileUtilEx::WriteJSON(record, Json{{"level", 5}}, true));  // newer than the refused tree
  EXPECT_EQ(FileUtilEx::FailingSaves(), 1u);
  EXPECT_EQ(FileUtilEx::RetryFailedSaves(), 0u);
  EXPECT_EQ(FileUtilEx::ReadJSON(account, true), (Json{{"userId", 2}}));
  EXPECT_EQ(FileUtilEx::ReadJSON(record, true), (Json{{"level", 5}}));
  EXPECT_FALSE(FileUtilEx::ReadJSON(snapshot, true).has_value());
  EXPECT_TRUE(log.Contains("Saved " + account + " again after 6 failed writes"));
}

// A crash at each step of a save: the new data is flushed before the old file moves, so the read
// afterwards gives the last saved data, or the one before it from the backup, never nothing.
TEST(FileUtilEx, CrashAtEachStepOfASaveKeepsReadableData) {
  using Step = FileUtilEx::SaveStep;
  struct Case {
    const char* name;
    bool (*hook)(Step);
    int coinsRead;
    bool fromBackup;
  };
  const Case cases[] = {
      {"after the new file is flushed", [](Step s) { return s == Step::NewFileFlushed; }, 2, false},
      {"after the old file became the backup", [](Step s) { return s == Step::PreviousKept; }, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qmtest::ScopedDataFolder folder;
    qmtest::LogRecorder log;
    const auto path = DataFile("/userdata.dat");
    ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"coins", 1}}, true));
    ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"coins", 2}}, true));
    FileUtilEx::SetSaveCrashHookForTesting(c.hook);
    const bool saved = FileUtilEx::WriteJSON(path, Json{{"coins", 3}}, true);
    FileUtilEx::SetSaveCrashHookForTesting(nullptr);
    EXPECT_FALSE(saved);  // reported, not passed off as success
    EXPECT_TRUE(log.Contains("Failed to save file: " + path + ", error: "));
    EXPECT_EQ(FileUtilEx::ReadJSON(path, true), (Json{{"coins", c.coinsRead}}));
    EXPECT_EQ(log.Contains("Read the backup"), c.fromBackup);
    // The flushed temporary is left as a kill would leave it; the next opening sweeps it.
    EXPECT_EQ(FileUtilEx::SearchSimilarityFiles(folder.Path(), "userdata.dat.tmp").size(), 1u);
    ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"coins", 4}}, true));
    EXPECT_EQ(FileUtilEx::ReadJSON(path, true), (Json{{"coins", 4}}));
    std::filesystem::remove(path);
    EXPECT_EQ(FileUtilEx::ReadJSON(path, true), (Json{{"coins", c.coinsRead}}));
  }
}

// The previous file is trusted as the backup only while it is the one this process wrote or read.
TEST(FileUtilEx, FileChangedBehindOurBackIsCheckedBeforeItBecomesTheBackup) {
  qmtest::ScopedDataFolder folder;
  qmtest::LogRecorder log;
  const auto path = DataFile("/userdata.dat");
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"coins", 1}}, true));
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"coins", 2}}, true));
  ASSERT_TRUE(engine::AtomicWriteFile(path, "\xEF\xBB\xBF{"));  // damaged without a read in between
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"coins", 3}}, true));
  std::filesystem::remove(path);
  EXPECT_EQ(FileUtilEx::ReadJSON(path, true), (Json{{"coins", 1}}));
  EXPECT_EQ(engine::ReadFile(path + ".bad").value_or(""), "\xEF\xBB\xBF{");
}

TEST(FileUtilEx, DamagedFileFallsBackToTheBackup) {
  const Json good = {{"coins", 1}};
  const Json newer = {{"coins", 2}};
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;
  };
  const std::vector<Damage> damages = {
      {"truncated", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
      {"empty", [](const std::string&) { return std::string(); }},
      {"invalid UTF-8", [](const std::string& b) { return b.substr(0, 5) + "\xFF\xFE" + b.substr(5); }},
      {"garbage", [](const std::string&) { return std::string("\xEF\xBB\xBFnot json at all"); }},
      // Still JSON, still the same keys: only the checksum tells these apart from a good file.
      {"one bit of a value flipped", [](const std::string& b) { return Flip(b, b.find('\x05'), 0x01); }},
      {"one bit of the checksum flipped", [](const std::string& b) { return Flip(b, b.size() - 4, 0x01); }},
      // A checksum member that is not exactly the closing one does not make the file an older one.
      {"the checksum renamed and a digit changed",
       [](const std::string& b) {
         return Replaced(Replaced(b, "\"coins\":2", "\"coins\":9"), "__checksum", "__Checksum");
       }},
      {"the checksum followed by blanks and a digit changed",
       [](const std::string& b) { return Replaced(Replaced(b, "\"coins\":2", "\"coins\":9"), "\"}", "\"  }"); }},
      {"the checksum moved and a digit changed",
       [](const std::string& b) {
         const std::string plain = Unscrambled(b);
         const std::size_t at = plain.find(",\"__checksum");
         const std::string member = plain.substr(at + 1, plain.size() - at - 2);
         return Scrambled("{" + member + ",\"coins\":9}");
       }},
      {"the checksum not a sum",
       [](const std::string& b) { return Scrambled(R"({"coins":9,"__checksum":"not a sum"})"); }},
      // A file that names no checksum beside a checked backup is no older file: the game that wrote
      // the backup wrote a checksum into this file too.
      {"coins changed and the checksum renamed __chucksum",
       [](const std::string& b) { return Replaced(Coins99999(b), "\"__checksum\"", "\"__chucksum\""); }},
      {"coins changed and the checksum renamed _checksum",
       [](const std::string& b) { return Replaced(Coins99999(b), "\"__checksum\"", "\"_checksum\""); }},
      {"coins changed and the checksum written \\u005f_checksum",
       [](const std::string& b) { return Replaced(Coins99999(b), "\"__checksum\"", "\"\\u005f_checksum\""); }},
      {"coins changed and the checksum removed",
       [](const std::string& b) {
         const std::string plain = Unscrambled(Coins99999(b));
         return Scrambled(plain.substr(0, plain.find(",\"__checksum")) + "}");
       }},
      {"too deep",
       [&](const std::string&) {
         return "\xEF\xBB\xBF" + *EncryptorDecryptor::EncryptDecryptUtf8(deep, EncryptorDecryptor::SaveMask());
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    qmtest::ScopedDataFolder folder;
    qmtest::LogRecorder log;
    const auto path = DataFile("/userdata.dat");
    ASSERT_TRUE(FileUtilEx::WriteJSON(path, good, true));
    ASSERT_TRUE(FileUtilEx::WriteJSON(path, newer, true));
    ASSERT_TRUE(engine::AtomicWriteFile(path, damage.apply(*engine::ReadFile(path))));
    EXPECT_EQ(FileUtilEx::ReadJSON(path, true), good);
    EXPECT_TRUE(log.Contains("Failed to load file: " + path + ", error: "));
    EXPECT_TRUE(log.Contains("Read the backup"));
    // The next save keeps the good backup and sets the damaged file aside.
    ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"coins", 3}}, true));
    EXPECT_EQ(FileUtilEx::ReadJSON(path, true), (Json{{"coins", 3}}));
    std::filesystem::remove(path);
    EXPECT_EQ(FileUtilEx::ReadJSON(path, true), good);
    EXPECT_TRUE(std::filesystem::exists(path + ".bad"));
  }
}

// Neither copy reads: both go aside, so no later save rotates the old backup away.
TEST(FileUtilEx, BothFilesDamagedGiveNothingAndGoAside) {
  qmtest::ScopedDataFolder folder;
  qmtest::LogRecorder log;
  const auto path = DataFile("/account.dat");
  ASSERT_TRUE(engine::AtomicWriteFile(path, "\xEF\xBB\xBF{"));
  ASSERT_TRUE(engine::AtomicWriteFile(FileUtilEx::BackupPath(path), "\xEF\xBB\xBF["));
  FileUtilEx::ReadReport report;
  EXPECT_FALSE(FileUtilEx::ReadJSON(path, true, &report).has_value());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
  EXPECT_TRUE(report.mainDamaged);
  EXPECT_TRUE(report.backupDamaged);
  EXPECT_EQ(engine::ReadFile(path + ".bad").value_or(""), "\xEF\xBB\xBF{");
  EXPECT_EQ(engine::ReadFile(path + ".bak.bad").value_or(""), "\xEF\xBB\xBF[");
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"id", 1}}, true));
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"id", 2}}, true));
  EXPECT_EQ(engine::ReadFile(path + ".bak.bad").value_or(""), "\xEF\xBB\xBF[");
  // The next start finds a good file, and nothing to report.
  EXPECT_EQ(FileUtilEx::ReadJSON(path, true, &report), (Json{{"id", 2}}));
  EXPECT_EQ(report.source, FileUtilEx::ReadReport::Source::Main);
  EXPECT_FALSE(report.mainDamaged || report.backupDamaged);
}

// Files written before the checksum, which name none, read as they stand.
TEST(FileUtilEx, FilesWithoutAChecksumStillRead) {
  qmtest::ScopedDataFolder folder;
  qmtest::LogRecorder log;
  const auto path = DataFile("/userdata.dat");
  for (const std::string plain : {R"({"coins":7})", R"({"coins":7,"name":"checksum"})", "{}", R"([1,2])"}) {
    SCOPED_TRACE(plain);
    ASSERT_TRUE(engine::AtomicWriteFile(path, Scrambled(plain)));
    FileUtilEx::ReadReport report;
    EXPECT_EQ(FileUtilEx::ReadJSON(path, true, &report), Json::parse(plain));
    EXPECT_EQ(report.source, FileUtilEx::ReadReport::Source::Main);
  }
  // An older install's backup names none either: the file still reads, and becomes the backup.
  ASSERT_TRUE(engine::AtomicWriteFile(FileUtilEx::BackupPath(path), Scrambled(R"({"coins":6})")));
  ASSERT_TRUE(engine::AtomicWriteFile(path, Scrambled(R"({"coins":7})")));
  EXPECT_EQ(FileUtilEx::ReadJSON(path, true), (Json{{"coins", 7}}));
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"coins", 8}}, true));
  EXPECT_EQ(engine::ReadFile(FileUtilEx::BackupPath(path)), Scrambled(R"({"coins":7})"));
  // The reader reads "\u005f_checksum" as the checksum's own name: such a file names a checksum, in
  // a form the game never writes, so it is no older file even with no backup.
  std::filesystem::remove(FileUtilEx::BackupPath(path));
  ASSERT_TRUE(engine::AtomicWriteFile(path, Replaced(*engine::ReadFile(path), "\"__checksum\"", "\"\\u005f_checksum\"")));
  EXPECT_FALSE(FileUtilEx::ReadJSON(path, true).has_value());
  EXPECT_TRUE(log.Contains("the checksum member is not the one closing the saved object"));
  // A partly read file is set aside by its reader, and the backup reads in its place.
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"coins", 1}}, true));
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Json{{"coins", 2}}, true));
  FileUtilEx::SetAside(path);
  FileUtilEx::ReadReport report;
  EXPECT_EQ(FileUtilEx::ReadJSON(path, true, &report), (Json{{"coins", 1}}));
  EXPECT_EQ(report.source, FileUtilEx::ReadReport::Source::Backup);
  EXPECT_TRUE(std::filesystem::exists(path + ".bad"));
}

// The data folder moved away under the running game: the game follows the folder it holds the
// lock on, so its saves, by paths named before the move too, land there and keep the player's
// progress, and a folder a second copy makes and locks at the old path is never written into. A
// held folder deleted takes no more writes, and the game says so.
TEST(FileUtilEx, ADataFolderMovedAwayKeepsItsSavesAndNeverTakesASecondCopysFolder) {
  namespace fs = std::filesystem;
  using Result = engine::DataFolderLock::Result;
  qmtest::ScopedDataFolder folder;
  qmtest::LogRecorder log;
  const fs::path data = folder.Path() / "DATA", moved = folder.Path() / "DATA.moved";
  ASSERT_TRUE(fs::create_directory(data));
  engine::Storage::SetPersistentDataPath(data);
  std::unique_ptr<engine::DataFolderLock> held, second;
  ASSERT_EQ(engine::DataFolderLock::Acquire(data, held), Result::Acquired);
  engine::Storage::HoldDataFolder(held.get());
  const std::string userdata = DataFile("/userdata.dat");
  ASSERT_TRUE(FileUtilEx::WriteJSON(userdata, Json{{"coins", 1}}, true));
  ASSERT_TRUE(FileUtilEx::WriteJSON(userdata, Json{{"coins", 2}}, true));

  fs::rename(data, moved);
  EXPECT_TRUE(FileUtilEx::WriteJSON(userdata, Json{{"coins", 3}}, true));
  EXPECT_FALSE(fs::exists(data)) << "the old path is not made again";
  EXPECT_TRUE(log.Contains("The data folder " + data.string() + " was moved to " + moved.string()));
  EXPECT_EQ(engine::Storage::PersistentDataPath(), moved);

  // A second copy makes a folder at the old path, locks it and saves there.
  ASSERT_TRUE(fs::create_directory(data));
  ASSERT_EQ(engine::DataFolderLock::Acquire(data, second), Result::Acquired);
  std::ofstream(data / "userdata.dat") << "the second copy's";
  EXPECT_TRUE(FileUtilEx::WriteJSON(userdata, Json{{"coins", 4}}, true));
  EXPECT_TRUE(FileUtilEx::WriteJSON(DataFile("/main_spell.dat"), Json{{"level", 5}}, true));
  EXPECT_TRUE(FileUtilEx::SaveFile(data / "AssetBundleCache" / "x", "x"));
  const auto onlyTheSecondCopys = [&] {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(data)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<fs::path>{"userdata.dat"});
    EXPECT_EQ(engine::ReadFile(data / "userdata.dat"), "the second copy's");
  };
  onlyTheSecondCopys();
  EXPECT_EQ(FileUtilEx::ReadJSON(moved / "userdata.dat", true), (Json{{"coins", 4}}));
  EXPECT_EQ(FileUtilEx::ReadJSON(FileUtilEx::BackupPath(moved / "userdata.dat"), true), (Json{{"coins", 3}}));
  EXPECT_EQ(FileUtilEx::ReadJSON(moved / "main_spell.dat", true), (Json{{"level", 5}}));
  EXPECT_EQ(engine::ReadFile(moved / "AssetBundleCache" / "x"), "x");

  fs::remove_all(moved);
  EXPECT_FALSE(FileUtilEx::WriteJSON(userdata, Json{{"coins", 6}}, true));
  EXPECT_TRUE(log.Contains("The data folder " + moved.string() + " was deleted while the game ran"));
  EXPECT_EQ(FileUtilEx::FailingSaves(), 1u) << "the refusal is heard";
  // A write that makes its folders first would bring the deleted folder back: refused too.
  EXPECT_FALSE(FileUtilEx::SaveFile(moved / "AssetBundleCache" / "y", "y"));
  EXPECT_FALSE(fs::exists(moved));
  onlyTheSecondCopys();
  FileUtilEx::ForgetFailedSavesForTesting();
}

TEST(EncryptorDecryptor, ScramblesTextAndBytes) {
  EXPECT_EQ(EncryptorDecryptor::EncryptDecrypt(u"", 0x37), u"");
  const std::u16string text = u"Az\u6674\U0001F600";
  const auto once = EncryptorDecryptor::EncryptDecrypt(text, 0x1234);
  EXPECT_EQ(once[0], u'A' ^ 0x1234);
  EXPECT_EQ(EncryptorDecryptor::EncryptDecrypt(once, 0x1234), text);
  // The UTF-8 form scrambles the UTF-16 units: for 8-bit keys it undoes itself; a 16-bit key moves
  // every unit (the emoji's two surrogates become two plain characters), and a unit that turns
  // into a lone surrogate is written as U+FFFD.
  const std::string utf8 = "Az\u6674\U0001F600 \u00E9";
  for (int key : {0x37, 0xA5}) {
    auto scrambled = EncryptorDecryptor::EncryptDecryptUtf8(utf8, key);
    ASSERT_TRUE(scrambled.has_value());
    EXPECT_NE(*scrambled, utf8);
    EXPECT_EQ(EncryptorDecryptor::EncryptDecryptUtf8(*scrambled, key), utf8);
  }
  EXPECT_EQ(EncryptorDecryptor::EncryptDecryptUtf8(utf8, 0x1234), "\u1275\u124E\u7440\uCA09\uCC34\u1214\u12DD");
  EXPECT_EQ(EncryptorDecryptor::EncryptDecryptUtf8("Az", 0xD800), "\uFFFD\uFFFD");
  EXPECT_FALSE(EncryptorDecryptor::EncryptDecryptUtf8("a\xC3", 0x37).has_value());

  const std::vector<uint8_t> bytes = {0x00, 0x37, 0xFF};
  const auto out = EncryptorDecryptor::EncryptDecryptBytes(bytes, 0x137);  // only the low 8 bits count
  EXPECT_EQ(out, (std::vector<uint8_t>{0x37, 0x00, 0xC8}));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x37, 0xFF}));
}

TEST(EncryptorDecryptor, InPlaceScramblingMatchesTheCopyForEveryKindOfKey) {
  const std::string head = "\xEF\xBB\xBF";
  const std::string texts[] = {"", "plain ascii {\"k\":1}", "Az\u00E9\u07FF\u0800\u6674\uFFFD\U0001F600\U0010FFFF~"};
  // Below 0x80 the text keeps its length and is scrambled where it stands; others go through a copy.
  for (int key : {0x00, 0x37, 0x7F, 0x80, 0xA5, 0xFF, 0x1234}) {
    for (const std::string& text : texts) {
      std::string buffer = head + text;
      ASSERT_TRUE(EncryptorDecryptor::EncryptDecryptUtf8InPlace(buffer, head.size(), key)) << key;
      EXPECT_EQ(buffer, head + EncryptorDecryptor::EncryptDecryptUtf8(text, key).value())
          << "key " << key << ": " << text;
    }
  }
  // The bad byte short, and after long runs and wide characters already scrambled.
  const std::string bads[] = {"ok\xC3(",
                              std::string(21, 'a') + "\u00E9\u6674\U0001F600" + std::string(9, 'b') + "\xC3("};
  for (int key : {0x37, 0xA5}) {
    for (const std::string& text : bads) {
      std::string bad = head + text;
      EXPECT_FALSE(EncryptorDecryptor::EncryptDecryptUtf8InPlace(bad, head.size(), key));
      EXPECT_EQ(bad, head + text) << "a refused text is left as it was";
    }
  }
}

// The save's text is our own writer's; it must be the JSON library's text byte for byte, so files
// read and compare as they always did.
TEST(JsonText, WritesTheLibrarysTextByteForByte) {
  auto library = [](const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); };
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  const std::string strings[] = {"",
                                 "plain",
                                 controls,
                                 "q\"b\\s/\x7F",
                                 "sixteen chars ok",
                                 "seventeen chars!\n",
                                 std::string(40, 'x') + "\"",
                                 "\u00E9\u07FF\u0800\uFFFD\U0001F600\U0010FFFF",
                                 "ok\xFF",
                                 "\xC0\x80 overlong",
                                 "\xED\xA0\x80 surrogate",
                                 "\xF4\x90\x80\x80 too high",
                                 "\xF5",
                                 "cut \xE6\x99",
                                 "\x80 lone",
                                 "\xE6\x99(\xE6\x99\xB4",
                                 std::string(9, 'a') + "\xC3"};
  const double doubles[] = {0.0,
                            -0.0,
                            1.0,
                            -3.0,
                            12.0,
                            750.0,
                            4.99,
                            0.1,
                            1e-7,
                            99999999999999.0,
                            999999999999999.0,
                            1e15,
                            1e16,
                            1e300,
                            -1e300,
                            5e-324,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
  std::vector<Json> values = {nullptr,
                              true,
                              false,
                              0,
                              -1,
                              7,
                              10,
                              99,
                              100,
                              -99,
                              std::uint64_t{42},
                              std::numeric_limits<std::int64_t>::min(),
                              std::numeric_limits<std::int64_t>::max(),
                              std::numeric_limits<std::uint64_t>::max(),
                              Json::object(),
                              Json::array(),
                              Json::binary({1, 2, 3}),
                              Json::binary({}, 7)};
  for (double d : doubles) values.emplace_back(d);
  for (const std::string& text : strings) {
    values.emplace_back(text);
    values.push_back(Json{{text, text}, {"next", {text, 1}}});
  }
  Json everything = Json::object();
  for (std::size_t i = 0; i < values.size(); ++i) everything["v" + std::to_string(i)] = values[i];
  values.push_back(everything);
  values.push_back(Json::array({everything, Json::array({Json::object(), Json::array()}), everything}));
  for (const Json& value : values) EXPECT_EQ(JsonText::Dump(value), library(value));

  // Strings of the bytes that matter, at every offset against the writer's eight-byte steps.
  std::mt19937 random(51);
  const char alphabet[] = {'a',    'z',    '"',    '\\',   '\n',   '\x01', '\x1F', '\x7F', '\xC3',
                           '\xA9', '\xE6', '\x99', '\xB4', '\xF0', '\x9F', '\x98', '\x80', '\xFF'};
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = random() % 3 ? 'm' : alphabet[random() % sizeof alphabet];
    const Json value = {{text, text}};
    ASSERT_EQ(JsonText::Dump(value), library(value)) << library(value);
  }
  std::string appended = "head:";
  JsonText::DumpTo(everything, appended);
  EXPECT_EQ(appended, "head:" + library(everything));
}

TEST(JsonText, LimitsDepthAndNeverThrowsOnBadText) {
  std::string error;
  EXPECT_TRUE(JsonText::Parse(std::string(60, '[') + std::string(60, ']')).has_value());
  EXPECT_FALSE(JsonText::Parse(std::string(100000, '[') + std::string(100000, ']'), &error).has_value());
  EXPECT_NE(error.find("nesting"), std::string::npos);
  EXPECT_FALSE(JsonText::Parse("{\"a\":1} trailing", &error).has_value());
  EXPECT_EQ(JsonText::Dump(Json{{"k", "ok\xFF"}}), "{\"k\":\"ok\xEF\xBF\xBD\"}");
  std::string appended = "head:";
  JsonText::DumpTo(Json{{"k", "ok\xFF"}, {"n", {1, 2.5}}}, appended);
  EXPECT_EQ(appended, "head:" + JsonText::Dump(Json{{"k", "ok\xFF"}, {"n", {1, 2.5}}}));
}

}  // namespace

namespace {

TEST(FileUtilExHelpers, SearchCopyAndPlainTexts) {
  qmtest::TempDir dir;
  const std::string root = dir.Path().string();
  ASSERT_TRUE(FileUtilEx::SaveFile(root + "\\src", "a.txt", "A"));  // backslashes become "/"
  ASSERT_TRUE(FileUtilEx::SaveFile(root + "/src/sub", "b.meta", "B"));
  ASSERT_TRUE(FileUtilEx::SaveFile(root + "/src/skip_me", "c.txt", "C"));
  ASSERT_TRUE(FileUtilEx::WriteString(root + "/src/noext", "N", FileUtilEx::EncodeType::UTF8BOM));
  EXPECT_EQ(FileUtilEx::LoadFile(root + "/src", "a.txt"), "A");
  EXPECT_EQ(FileUtilEx::ReadString(root + "/src/noext"), "N");  // the mark is skipped

  auto names = [](std::vector<std::string> paths) {
    for (auto& p : paths) p = std::filesystem::path(p).filename().string();
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  EXPECT_EQ(names(FileUtilEx::SearchFiles(root + "/src", std::vector<std::string>{".meta"})),
            (std::vector<std::string>{"a.txt", "c.txt", "noext"}));
  EXPECT_EQ(names(FileUtilEx::SearchFiles(root + "/src", "*.txt", {"skip"}, {})), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(FileUtilEx::SearchSimilarityFiles(root + "/src", "a."), (std::vector<std::string>{"a.txt"}));

  ASSERT_TRUE(FileUtilEx::SaveFile(root + "/dst", "a.txt", "old"));
  FileUtilEx::DirectoryCopy(root + "/src", root + "/dst", {".meta"}, false);
  EXPECT_EQ(FileUtilEx::LoadFile(root + "/dst", "a.txt"), "old");
  EXPECT_EQ(FileUtilEx::LoadFile(root + "/dst/skip_me", "c.txt"), "C");
  EXPECT_FALSE(FileUtilEx::CheckFileExits(root + "/dst/sub/b.meta"));
  FileUtilEx::DirectoryCopy(root + "/src", root + "/dst", {}, true);
  EXPECT_EQ(FileUtilEx::LoadFile(root + "/dst", "a.txt"), "A");
  FileUtilEx::DelFile(root + "/dst", "a.txt");
  EXPECT_FALSE(FileUtilEx::LoadFile(root + "/dst", "a.txt").has_value());
}

}  // namespace
