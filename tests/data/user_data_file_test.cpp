/*
 * Checks the player's save file from the bytes on disk up to recovery from damage. Saving turns
 * the data into compact JSON, adds a checksum, masks the text and keeps the previous file as a
 * backup; loading reverses this and falls back to the backup when the file does not read whole.
 * Most cases fill a UserData through Populate, save it, damage or edit the file, and compare a
 * second UserData loaded from it. The load outcome and the ".bad" copies tell which path was
 * taken. A fake wall clock and a temporary folder keep cases apart from real time and real saves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "core/encryptor_decryptor.h"
#include "core/file_util_ex.h"
#include "data/user_data.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "engine/ui/utf8.h"
#include "framework/content_hash.h"
#include "support/temp_dir.h"

namespace {

using DateTime = UserData::DateTime;
const PuzzleType MAIN_STACK = PuzzleType::MainStack;

// Unix seconds become a time point directly, so the numbers passed here are the same ones expected
// in the saved JSON.
DateTime At(std::int64_t unixSeconds) { return DateTime(std::chrono::seconds(unixSeconds)); }

std::string ReadBytes(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are on disk, without line-end translation.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UTF-8 -> UTF-16 units, written here from scratch so the test does not trust the code it checks.
std::u16string Utf8ToUnits(const std::string& bytes) {
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size();) {
    // The unsigned type matters: a plain char may be signed, and bytes from 0x80 up would then
    // compare as negative.
    const auto b = static_cast<unsigned char>(bytes[i]);
    char32_t cp;
    int extra;
    if (b < 0x80) cp = b, extra = 0;
    else if ((b & 0xE0) == 0xC0) cp = b & 0x1F, extra = 1;
    else if ((b & 0xF0) == 0xE0) cp = b & 0x0F, extra = 2;
    else cp = b & 0x07, extra = 3;
    // Each following byte adds six bits. F0 9F 98 80 has three of them and gives 0x1F600. The loop
    // takes well-formed UTF-8 for granted and does not check for a cut sequence.
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    i += 1 + extra;
    if (cp >= 0x10000) {
      // Above 0xFFFF one character needs two units: 0x1F600 less 0x10000 is 0xF600, which splits
      // into D83D and DE00.
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  return units;
}

std::string UnitsToUtf8(const std::u16string& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    // Joins a high surrogate with the unit after it and steps over both. One at the very end of
    // the text has no partner and is passed on alone.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size())
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    engine::AppendUtf8(out, cp);
  }
  return out;
}

// The plain JSON text of a saved file, decoded byte by byte.
std::string DecodeSavedFile(const std::filesystem::path& path) {
  const std::string bytes = ReadBytes(path);
  EXPECT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  std::u16string units = Utf8ToUnits(bytes.substr(3));
  // The mask works on 16-bit units and not on bytes, so the text has to be decoded before it.
  // Applying the same XOR again restores the plain unit.
  const auto mask = static_cast<char16_t>(XOREncryption::EncryptorDecryptor::SaveMask());
  for (char16_t& u : units) u = static_cast<char16_t>(u ^ mask);
  return UnitsToUtf8(units);
}

// Moves many fields to chosen values so that a field lost in saving shows as a difference. Later
// cases count on some results, above all 900 coins and level 41 as the highest cleared, so
// changing these calls changes their expectations.
void Populate(UserData& data) {
  data.SetUserAgree(true);
  data.SetUserName("user");
  data.SetNickname("Zo\xC3\xAB \xF0\x9F\x98\x80");  // "Zoë 😀": two- and four-byte characters
  data.SetAvatarId(4);
  data.SetIsDefaultNickname(false);
  data.SetIsDefaultAvater(false);
  data.SetFBAvatarUrl("https://pic.example/p.png");
  data.SetFbNickName("fb");
  data.SetAppleNickName("ap");
  data.SetFbAvatarId(2);
  data.SetAppleAvatarId(3);
  data.SetIsFirstFBLogin(false);
  data.SetHasGuideChangeProfile(true);
  data.SetLoginType(1);
  // Fresh data starts with 120 coins: 120 + 880 - 100 = 900.
  data.AddCoin(880, "iap");
  data.ConsumeCoin(100, "stack_hint1");
  data.ConsumeEnergy(2);
  data.SetIsEnergyInCD(true);
  data.RecordEnergyTime(At(1767225000));
  data.AddBooster(BoosterType::StackHint2, 5);
  data.RecordLoginTime(At(1767225100));
  data.UpdateCollectDailyBonusTime(At(1767225200));
  PuzzleRecord* record = data.GetPuzzleRecord(MAIN_STACK);
  record->SetLevel(41);
  record->UnlockTill(42, 0);
  record->PassLevel(41);
  record->SetLastPlayLevel(41);
  data.GetComboRecord().SetCombo(6);
  data.GetSkinRecord().AddSkin(3);
  data.GetSkinRecord().UseSkin(3);
  data.GetSkinRecord().SetRewardId(2);
  data.GetSkinRecord().SetProgress(4);
  data.SetNewHBStrategy(false);
  data.SetHBCfgName("curve_b");
  data.AddTransactionRecord("0", 1, 500, "cash@mail.example", "gift@mail.example", At(1767220000), 1);
  data.SetLastCashOutEmail("cash@mail.example");
  data.SetCashRewardedTimes(7);
  data.SetCashOutIndex(1);
  data.SetLastRefreshBalance(320);
  data.SetLastRefreshSuccessLevel(40);
  data.SetLastRefreshFlag(true);
  data.SetAdsCountForRemoveAds(3);
  data.SetRemoveAdsEndTime(At(1767300000));
  data.SetRemoveAdsWithTime(true);
  data.SetIsAlreadyShowRateUs(true);
  // Filed under its orderId, which is how the saved tree and HasShippedOrder find it again.
  Order order;
  order.orderId = "ord-1";
  order.prodId = "coin_pack_2";
  order.platformOrder = "GPA.1";
  order.prodPrice = 1.99f;
  order.prodCount = "1";
  order.state = 1;
  data.AddShippedOrder(order);
  data.SetUnOpenedStore(false);
  data.SetHasIAP(true);
  Statistics& s = data.GetStatistics();
  s.AddRewardedAdCount("coin");
  s.AddAppTimes();
  s.AddAppDuration(12.5f);
  s.TrySetTrackPageData({{"Hall", 3.0f}}, {{"Hall", 1}}, {{"Hall", 3.0f}}, {{"Hall", 1}}, "Hall", 3.0f);
}

class UserDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine holds a pointer to the fixture's own clock from here on, so TearDown has to clear
    // it before the fixture is destroyed.
    engine::Time::SetWallClock(&clock);
    path = (folder.Path() / "userdata.dat").string();
  }
  void TearDown() override { engine::Time::SetWallClock(nullptr); }

  engine::FakeWallClock clock;
  qmtest::ScopedDataFolder folder;
  std::string path;
};

}  // namespace

TEST_F(UserDataFileTest, FileIsBomThenScrambledCompactJsonInDeclarationOrder) {
  UserData data;
  data.GenNew();
  Populate(data);
  ASSERT_TRUE(data.SaveToFile(path));

  const std::string text = DecodeSavedFile(path);
  // Compact (no whitespace between tokens), closed by the checksum of that text.
  const std::string plain = data.ToJSON().dump();
  // The checksum is taken over the text without its own key and then put in before the closing
  // brace, so {"a":1} becomes {"a":1,"__checksum":"..."}. A reader has to remove the key again
  // before it can compare.
  EXPECT_EQ(text,
            plain.substr(0, plain.size() - 1) + ",\"__checksum\":\"" + Nivra::ContentHash(plain).ToString() + "\"}");
  const auto doc = Nivra::Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : doc.items()) keys.push_back(item.key());
  // Pins the order of the keys as well as their names. A new member that is saved for every player
  // has to be added here at its place; members saved only when in use, such as letterCoinsPaid,
  // are absent from this list.
  const std::vector<std::string> expected = {"firstInstallVersion",
                                             "createdTimestamp",
                                             "userAgree",
                                             "loginType",
                                             "userName",
                                             "nickname",
                                             "fbNickName",
                                             "appleNickName",
                                             "avatarId",
                                             "appleAvatarId",
                                             "fbAvatarId",
                                             "fbAvatarUrl",
                                             "isDefaultNickname",
                                             "isDefaultAvater",
                                             "isFirstFBLogin",
                                             "isFirstAppleLogin",
                                             "useFbAvatar",
                                             "hasGuideChangeProfile",
                                             "groupId",
                                             "isEnergyInCD",
                                             "lastEnergyTime",
                                             "boosters",
                                             "lastLoginTime",
                                             "lastCollectDailyBonusTime",
                                             "lastCollectDailyBonusUtcOffset",
                                             "skinRecord",
                                             "newHBStrategy",
                                             "hbCfgName",
                                             "transactionRecords",
                                             "lastCashOutEmail",
                                             "cashRewardedTimes",
                                             "cashOutIndex",
                                             "lastRefreshBalance",
                                             "lastRefreshSuccessLevel",
                                             "lastRefreshFlag",
                                             "adsCountForRemoveAds",
                                             "removeAdsEndTime",
                                             "removeAdsWithTime",
                                             "removeAdsForever",
                                             "isAlreadyRateUs",
                                             "isAlreadyShowRateUs",
                                             "orders",
                                             "iapRecords",
                                             "unOpenedStore",
                                             "firstCloseStore",
                                             "isFirstShare",
                                             "hasIAP",
                                             "statistics",
                                             "version",
                                             "mainStackRecord",
                                             "comboRecord",
                                             "coin",
                                             "energy",
                                             "__checksum"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(doc["nickname"], "Zo\xC3\xAB \xF0\x9F\x98\x80");
  EXPECT_EQ(doc["coin"], 900);
  EXPECT_EQ(doc["lastEnergyTime"], 1767225000);
  EXPECT_EQ(doc["removeAdsEndTime"], 1767300000);
  // Comparing the dumped text fixes the key order inside the nested object too, which comparing
  // single values would not.
  EXPECT_EQ(doc["skinRecord"].dump(), R"({"usedSkinId":3,"ownedSkins":[3],"rewardId":2,"progress":4})");
  EXPECT_EQ(doc["comboRecord"].dump(), R"({"combo":6})");
  EXPECT_EQ(doc["orders"]["ord-1"]["prodCount"], "1");
  EXPECT_EQ(doc["transactionRecords"]["0"].dump(),
            R"({"id":"0","email":"cash@mail.example","cashCent":500,"timestamp":1767220000,"state":1,)"
            R"("cashoutType":1,"email4gift":"gift@mail.example"})");
}

TEST_F(UserDataFileTest, FullyPopulatedTreeRoundTrips) {
  UserData data;
  data.GenNew();
  Populate(data);
  ASSERT_TRUE(data.SaveToFile(path));

  UserData loaded;
  loaded.Init(path);
  // Loading moves the change counter on by nine, so the two trees can match only after the
  // expected version is replaced below.
  EXPECT_EQ(loaded.Version(), data.Version() + 9);
  auto expected = data.ToJSON();
  expected["version"] = loaded.Version();
  EXPECT_EQ(loaded.ToJSON(), expected);
  EXPECT_EQ(loaded.Coin(), 900);
  EXPECT_EQ(loaded.GetPuzzleRecord(MAIN_STACK)->MaxClearLevel(), 41);
  EXPECT_TRUE(loaded.HasShippedOrder("ord-1"));
  EXPECT_EQ(loaded.FBAvatarUrl(), "https://pic.example/p.png");
}

// The paid letter coins of a word-link board in play go with the coins; the key is there only while
// a board is, so the file of a player of the live mode keeps its shape.
TEST_F(UserDataFileTest, PaidLetterCoinsOfABoardInPlayAreSavedAndGoWithTheBoard) {
  UserData data;
  data.GenNew();
  data.SetLetterCoinsPaid("3:7", 4);
  ASSERT_TRUE(data.SaveToFile(path));
  // The amount is stored under the board's own key. Asking for another board, such as "3:8" below,
  // gives 0 and not an error.
  EXPECT_EQ(Nivra::Json::parse(DecodeSavedFile(path))["letterCoinsPaid"]["3:7"], 4);
  UserData loaded;
  loaded.Init(path);
  EXPECT_EQ(loaded.LetterCoinsPaid("3:7"), 4);
  EXPECT_EQ(loaded.LetterCoinsPaid("3:8"), 0);

  // An amount of zero removes the entry, and with no entries left the whole key drops out of the
  // file.
  loaded.SetLetterCoinsPaid("3:7", 0);
  ASSERT_TRUE(loaded.SaveToFile(path));
  EXPECT_FALSE(Nivra::Json::parse(DecodeSavedFile(path)).contains("letterCoinsPaid"));
  // Read into data that still holds a board, the file without one leaves none.
  const std::optional<Nivra::Json> tree = FileUtilEx::ReadJSON(path, true);
  ASSERT_TRUE(tree);
  // FromJSON is called on the object that still holds 4 coins for the board. A missing key must
  // clear the member, or old amounts would survive loading another save.
  ASSERT_TRUE(data.FromJSON(&*tree));
  EXPECT_EQ(data.LetterCoinsPaid("3:7"), 0);
}

// The mark of a first clear of a mode whose record is a file of its own: kept across a save, and only
// once such a clear happened, so the file of a player of the live mode keeps its shape.
TEST_F(UserDataFileTest, TheFirstClearMarkOfAModeKeptApartIsSavedOnlyOnceThereIsOne) {
  UserData data;
  data.GenNew();
  ASSERT_TRUE(data.SaveToFile(path));
  EXPECT_FALSE(Nivra::Json::parse(DecodeSavedFile(path)).contains("firstClearsHeld"));
  data.SetFirstClearHeld(PuzzleType::MainCross, 10);
  ASSERT_TRUE(data.SaveToFile(path));
  // The mode's number, written as text, is the key: MainCross is saved under "1".
  EXPECT_EQ(Nivra::Json::parse(DecodeSavedFile(path))["firstClearsHeld"]["1"], 10);
  UserData loaded;
  loaded.Init(path);
  EXPECT_EQ(loaded.FirstClearHeld(PuzzleType::MainCross), 10);
  EXPECT_EQ(loaded.FirstClearHeld(PuzzleType::MainSpell), 0);
}

// Fresh data has version 11 and loading adds nine, which gives 20.
TEST_F(UserDataFileTest, FreshDataSavedAndLoadedCountsNineMore) {
  UserData data;
  data.GenNew();
  ASSERT_TRUE(data.SaveToFile(path));
  UserData loaded;
  loaded.Init(path);
  EXPECT_EQ(loaded.Version(), 20);
}

// The counter stops at the largest 64-bit value. Going one further would overflow a signed
// integer, which C++ leaves undefined, so loading, a coin change and a direct increase must all
// leave it there.
TEST_F(UserDataFileTest, ASavedVersionAtTheLargestValueStaysThereThroughChanges) {
  UserData data;
  data.GenNew();
  Nivra::Json json = data.ToJSON();
  json["version"] = std::numeric_limits<std::int64_t>::max();
  UserData loaded;
  loaded.FromJSON(&json);
  loaded.AddCoin(5, "rv");
  EXPECT_EQ(loaded.Version(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(loaded.IncreaseVersion(), std::numeric_limits<std::int64_t>::max());
}

TEST_F(UserDataFileTest, MissingOrDamagedFileKeepsTheDataInMemory) {
  UserData data;
  data.Init(path);  // first start: no file
  // With no file the generated data stays, at version 11 and 120 coins, and no load adds its nine.
  EXPECT_EQ(data.Version(), 11);
  EXPECT_EQ(data.Coin(), 120);

  data.AddCoin(50, "rv");
  // Taken after the 50 coins were added, so the comparison fails if the failed load resets the
  // data as well as if it reads part of it.
  const auto before = data.ToJSON();
  {
    std::ofstream out(folder.Path() / "garbage.dat", std::ios::binary);
    // The byte order mark is right, so the failure comes from the text after it.
    out << "\xEF\xBB\xBF{\"coin\":";  // cut short mid-write
  }
  data.LoadFromFile((folder.Path() / "garbage.dat").string());
  EXPECT_EQ(data.ToJSON(), before);
}

namespace {

using Outcome = UserDataBase::LoadOutcome;

// A save that reads as JSON but not whole: the examples a newer format or a damaged key give.
struct PartialSave {
  const char* name;
  // Edits the parsed tree in place before it is written again, which gives a file that is well
  // formed and differs in one member.
  std::function<void(Nivra::Json&)> damage;
};
const std::vector<PartialSave>& PartialSaves() {
  static const std::vector<PartialSave> saves = {
      {"coin as text", [](Nivra::Json& j) { j["coin"] = "900"; }},
      {"energy not whole", [](Nivra::Json& j) { j["energy"] = 12.5; }},
      {"no coin", [](Nivra::Json& j) { j.erase("coin"); }},
      {"a record key missing", [](Nivra::Json& j) { j["mainStackRecord"].erase("maxClearLevel"); }},
      {"a marked member of another kind", [](Nivra::Json& j) { j["cashRewardedTimes"] = "7"; }},
      {"a nested member of another kind", [](Nivra::Json& j) { j["statistics"]["total_app_times"] = true; }},
      {"a group no table folder has", [](Nivra::Json& j) { j["groupId"] = 9; }},
  };
  return saves;
}

}  // namespace

// A file that parses but stops early is no good copy: the backup it would have replaced is loaded,
// the file goes aside, and the next saves keep what the backup holds.
TEST_F(UserDataFileTest, APartlyReadFileGoesAsideAndTheBackupIsLoaded) {
  for (const PartialSave& save : PartialSaves()) {
    SCOPED_TRACE(save.name);
    // A folder for each damage keeps the backup and the ".bad" copy of one round from being found
    // by the next.
    qmtest::ScopedDataFolder each;
    const std::string file = (each.Path() / "userdata.dat").string();
    UserData data;
    data.GenNew();
    Populate(data);  // cleared level 41, 900 coins
    ASSERT_TRUE(data.SaveToFile(file));
    // The damaged file carries 1000 coins and the earlier save 900, so the coin count below tells
    // which of the two was loaded.
    data.AddCoin(100, "rv");
    Nivra::Json newer = data.ToJSON();
    save.damage(newer);
    // Writing over an existing file turns that file into the backup, which is how the good save
    // gets there.
    ASSERT_TRUE(FileUtilEx::WriteJSON(file, newer, true));  // a checksum that matches: only the content is off

    UserData loaded;
    loaded.Init(file);
    EXPECT_EQ(loaded.LastLoadOutcome(), Outcome::RestoredFromBackup);
    EXPECT_EQ(loaded.GetPuzzleRecord(MAIN_STACK)->MaxClearLevel(), 41);
    EXPECT_EQ(loaded.Coin(), 900);
    // The file set aside still holds the newer tree as it was written.
    EXPECT_EQ(FileUtilEx::ReadJSON(file + ".bad", true), newer);

    // Two saves later the backup is the restored data, never the partial file.
    ASSERT_TRUE(loaded.SaveToFile(file));
    loaded.AddCoin(1, "rv");
    // The first save replaces the main file, and this one moves that save into the backup. Loading
    // the backup as if it were the main file then shows what it holds.
    ASSERT_TRUE(loaded.SaveToFile(file));
    UserData backup;
    backup.Init(FileUtilEx::BackupPath(file).string());
    EXPECT_EQ(backup.LastLoadOutcome(), Outcome::Loaded);
    EXPECT_EQ(backup.GetPuzzleRecord(MAIN_STACK)->MaxClearLevel(), 41);
  }
}

// The path is written only once, so no backup exists to fall back on. The stack record stands
// before energy in the saved text but comes out fresh, while coin keeps its value: members are
// read in the loader's own order, and that order decides what survives a stop.
TEST_F(UserDataFileTest, APartlyReadFileWithoutAWholeBackupLoadsWhatItCan) {
  UserData data;
  data.GenNew();
  Populate(data);
  Nivra::Json partial = data.ToJSON();
  partial["energy"] = "full";
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, partial, true));

  UserData loaded;
  loaded.Init(path);
  EXPECT_EQ(loaded.LastLoadOutcome(), Outcome::PartlyRead);
  EXPECT_EQ(loaded.Coin(), 900);                                      // read before the stop
  EXPECT_EQ(loaded.GetPuzzleRecord(MAIN_STACK)->MaxClearLevel(), 0);  // after it: fresh
  EXPECT_EQ(loaded.Nickname(), data.Nickname());
  EXPECT_TRUE(std::filesystem::exists(path + ".bad"));
}

// Neither copy reads: fresh data, said once; both damaged copies are kept aside.
TEST_F(UserDataFileTest, BothCopiesUnreadableStartFreshOnceAndKeepBoth) {
  UserData data;
  data.GenNew();
  ASSERT_TRUE(data.SaveToFile(path));
  // The second save is what creates the backup, so that there are two copies to damage.
  ASSERT_TRUE(data.SaveToFile(path));
  for (const std::string& file : {path, FileUtilEx::BackupPath(path).string()}) {
    std::string bytes = ReadBytes(file);
    // Flips one bit in the middle of the file. The bytes are written back raw, so no new checksum
    // is made to fit them.
    bytes[bytes.size() / 2] ^= 0x10;
    ASSERT_TRUE(engine::AtomicWriteFile(file, bytes));
  }
  UserData loaded;
  loaded.Init(path);
  EXPECT_EQ(loaded.LastLoadOutcome(), Outcome::Unreadable);
  // Version 11 is the fresh value without the nine of a load, so nothing from either copy was
  // taken in.
  EXPECT_EQ(loaded.Version(), 11);
  EXPECT_TRUE(std::filesystem::exists(path + ".bad"));
  EXPECT_TRUE(std::filesystem::exists(path + ".bak.bad"));
  ASSERT_TRUE(loaded.SaveToFile(path));
  UserData next;
  next.Init(path);
  // After one new save the file reads normally again, and the copies set aside do not disturb it.
  EXPECT_EQ(next.LastLoadOutcome(), Outcome::Loaded);
}

namespace {

// An unset or empty variable gives the fallback. Text that is no number becomes 0 through atoi and
// so means no runs.
int RunsFromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

// The saved tree without its change counter, which every load moves on.
Nivra::Json Content(const UserData& data) {
  Nivra::Json json = data.ToJSON();
  json.erase("version");
  return json;
}

// A member's value of another kind than it was saved as.
Nivra::Json Mistyped(const Nivra::Json& value) {
  // A number becomes its own text, so 900 turns into "900": the value looks right and only the
  // kind is wrong. Objects become empty arrays, and what is left, arrays included, becomes an
  // empty object.
  if (value.is_number()) return value.dump();
  if (value.is_string()) return 7;
  if (value.is_boolean()) return value ? "true" : "false";
  if (value.is_object()) return Nivra::Json::array();
  return Nivra::Json::object();
}

}  // namespace

// The proof run: the newest save damaged by one flipped bit, or by one member of another kind,
// loads either whole as saved or as the save before it, and keeps that through the next saves.
// The test run does a few; QM_SAVE_FLIP_RUNS=100 QM_SAVE_MISTYPED_RUNS=20 is the full run.
TEST_F(UserDataFileTest, ADamagedSaveLosesNothingBeyondItself) {
  const int flipRuns = RunsFromEnvironment("QM_SAVE_FLIP_RUNS", 12);
  const int mistypedRuns = RunsFromEnvironment("QM_SAVE_MISTYPED_RUNS", 20);
  // Twenty members, as many as the default number of mistyped runs, so by default each one is
  // damaged once. Larger counts start over from the first.
  const std::vector<std::string> members = {"coin",
                                            "energy",
                                            "mainStackRecord",
                                            "comboRecord",
                                            "groupId",
                                            "cashRewardedTimes",
                                            "nickname",
                                            "boosters",
                                            "skinRecord",
                                            "statistics",
                                            "orders",
                                            "transactionRecords",
                                            "lastEnergyTime",
                                            "removeAdsForever",
                                            "version",
                                            "createdTimestamp",
                                            "avatarId",
                                            "hbCfgName",
                                            "isEnergyInCD",
                                            "lastCollectDailyBonusUtcOffset"};
  // The fixed seed repeats the same draws in each run with the same standard library, so a failing
  // run number can be tried again.
  std::mt19937 random(50);
  int newest = 0, previous = 0, lost = 0;
  for (int run = 0; run < flipRuns + mistypedRuns; ++run) {
    const bool flip = run < flipRuns;
    SCOPED_TRACE((flip ? "flip run " : "mistyped run ") + std::to_string(run));
    qmtest::ScopedDataFolder each;
    const std::string file = (each.Path() / "userdata.dat").string();
    UserData data;
    data.GenNew();
    Populate(data);
    ASSERT_TRUE(data.SaveToFile(file));
    // The older of the two accepted states: 900 coins and level 41. The changes below lead to the
    // newer one, with 1150 coins and level 42 cleared.
    const Nivra::Json before = Content(data);
    data.AddCoin(250, "rv");
    data.GetPuzzleRecord(MAIN_STACK)->UnlockTill(43, 0);
    data.GetPuzzleRecord(MAIN_STACK)->PassLevel(42);
    const Nivra::Json newestSaved = Content(data);

    if (flip) {
      ASSERT_TRUE(data.SaveToFile(file));
      std::string bytes = ReadBytes(file);
      // Both ends of the range are included, so the last index is size - 1. The byte order mark at
      // the front can be hit as well.
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(random)));
      ASSERT_TRUE(engine::AtomicWriteFile(file, bytes));
    } else {
      Nivra::Json damaged = data.ToJSON();
      // Mistyped runs come after the flips, so flipRuns is subtracted to start at the first
      // member; the remainder wraps round the list.
      const std::string& member = members[static_cast<std::size_t>(run - flipRuns) % members.size()];
      damaged[member] = Mistyped(damaged[member]);
      ASSERT_TRUE(FileUtilEx::WriteJSON(file, damaged, true));  // saved so: the checksum matches
    }

    UserData loaded;
    loaded.Init(file);
    const Nivra::Json got = Content(loaded);
    if (got == newestSaved) {
      ++newest;
    } else if (got == before) {
      ++previous;
      // Older content is accepted only together with the outcome that says so, so a silent step
      // back fails.
      EXPECT_EQ(loaded.LastLoadOutcome(), UserDataBase::LoadOutcome::RestoredFromBackup);
    } else {
      ++lost;
      // A non-fatal failure, so the remaining checks and runs still go on and the totals printed
      // at the end take this run in.
      ADD_FAILURE() << "loaded neither save: " << got.dump();
    }
    // A flipped file may load as either state, but a mistyped one has a matching checksum and must
    // still be refused, which leaves only the save before it.
    if (!flip) EXPECT_EQ(got, before);
    // What was loaded stays through the next two saves.
    ASSERT_TRUE(loaded.SaveToFile(file));
    // The second save puts the loaded state into the backup as well, which the removal below
    // relies on.
    ASSERT_TRUE(loaded.SaveToFile(file));
    UserData again;
    again.Init(file);
    EXPECT_EQ(Content(again), got);
    // Without the main file, Init has to take the backup, so this compares the second copy on its
    // own.
    std::filesystem::remove(file);
    UserData fromBackup;
    fromBackup.Init(file);
    EXPECT_EQ(Content(fromBackup), got);
  }
  std::printf("damaged saves: %d flips, %d mistyped; loaded as saved %d, as the save before %d, lost %d\n", flipRuns,
              mistypedRuns, newest, previous, lost);
  EXPECT_EQ(lost, 0);
}
