/*
 * Implements the player's saved state: starting values, loading and saving, balances, profile,
 * orders, cash-outs and day checks. The balances stay masked in memory, so code here reads them
 * through Coin() and Energy() and writes them through setters that also mark the data dirty.
 * Loading has two stages: the mapper fills the members listed in VisitJSD, then the balances and
 * the two level records are read by hand in a fixed order. Merge reuses that path by turning the
 * other data into JSON first.
 */
#include "data/user_data.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/game_utils.h"
#include "data/account.h"
#include "data/project_config.h"
#include "data/puzzle_mode_sources.h"
#include "data/saturated_add.h"
#include "engine/log.h"
#include "engine/time.h"

namespace {

constexpr const char* TAG = "UserData";

// Shifts a UTC time by the device's present offset and floors it to a day. With an offset of
// -18000 seconds, 02:00 UTC becomes 21:00 of the day before, so that earlier day is returned.
std::chrono::sys_days LocalDay(std::chrono::sys_seconds utc) {
  return std::chrono::floor<std::chrono::days>(utc + std::chrono::seconds(engine::Time::LocalUtcOffsetSeconds()));
}

// The starting values are indexed by group; a group from a damaged file falls back to group 0.
std::size_t StartingGroup(int group) {
  // The range is tested while the value is still signed; -1 cast straight to size_t would become a
  // huge index.
  if (group >= 0 && group < ProjectConfig::AB_TEST_GROUP_COUNT) return static_cast<std::size_t>(group);
  engine::Log::Warning(TAG, "group " + std::to_string(group) + " has no starting values; using group 0's");
  return 0;
}

}  // namespace

// Coin() and Energy() unmask what they read, so even the initial zero has to be stored masked.
UserData::UserData() : coin(Mask(0)), energy(Mask(0)), mainStackRecord(this), comboRecord(this), skinRecord(this) {}

// ---- lifecycle ----

void UserData::GenNew() {
  UserDataBase::GenNew();
  userAgree = false;
  userName.clear();
  // Drawn before ResetGameData, which picks the starting coins and energy by group.
  groupId = GameUtils::GenGroupId(
      std::vector<int>(ProjectConfig::AB_TEST_GROUP_DIVISION.begin(), ProjectConfig::AB_TEST_GROUP_DIVISION.end()));
  newHBStrategy = true;
  hbCfgName.clear();
  ResetGameData();
}

// Leaves groupId as it is, so a reset on its own starts again with the balances of the player's
// current group.
void UserData::ResetGameData() {
  SetFirstInstallVersion(ProjectConfig::VERSION_CODE);
  avatarId = 0;
  isDefaultNickname = true;
  isDefaultAvater = true;
  nickname = ProjectConfig::DEFAULT_NICKNAME;
  createdTimestamp = DateTime(std::chrono::seconds(engine::Time::UtcNowSeconds()));
  mainStackRecord.Reset();
  comboRecord.Reset();
  skinRecord.Reset();
  const std::size_t group = StartingGroup(groupId);
  SetCoin(ProjectConfig::AB_TEST_INIT_COIN[group]);
  SetEnergy(ProjectConfig::AB_TEST_INIT_ENERGY[group]);
  isEnergyInCD = false;
  lastRefreshBalance = 0;
  lastRefreshSuccessLevel = 0;
  lastEnergyTime = Nivra::JSDUtils::epochStart;
  lastCashOutEmail.clear();
  transactionRecords.clear();
  cashRewardedTimes = 0;
  boosters.clear();
  removeAdsWithTime = false;
  removeAdsForever = false;
  adsCountForRemoveAds = 0;
  lastLoginTime = Nivra::JSDUtils::epochStart;
  lastCollectDailyBonusTime = Nivra::JSDUtils::epochStart;
  lastCollectDailyBonusUtcOffset = 0;
  statistics = Statistics();
  // SetCoin does not touch the statistics, so the starting coins are booked here. This has to
  // follow the line that replaces the statistics, or the entry would be lost.
  statistics.AddProducedCoin(Coin(), "init");
  unOpenedStore = true;
  firstCloseStore = true;
  hasIAP = false;
  MarkDirty();
  // The document holds cash-out e-mail addresses and orders, so it is not logged; its version tells
  // the reset apart from the loads around it.
  engine::Log::Info(TAG, "Userdata: reset, version " + std::to_string(version));
}

// VisitJSD leaves out these four members, so they are added after the mapper has run. The balances
// go in unmasked, and FromJSON masks them again.
UserData::Json UserData::ToJSON() const {
  Json json = Nivra::JSDUtils::SerializeToJSON(*this);
  json["mainStackRecord"] = mainStackRecord.ToJSON();
  json["comboRecord"] = comboRecord.ToJSON();
  json["coin"] = Coin();
  json["energy"] = Energy();
  return json;
}

// Returns false only for null or a non-object, leaving the player's values untouched. A partial
// load still returns true, so a caller that needs to know whether everything was read must look at
// loadStoppedEarly.
bool UserData::FromJSON(const Json* json) {
  // Raised first so that both early returns leave it set; it is lowered once there is an object to
  // read, and each problem found later raises it again.
  loadStoppedEarly = true;
  if (!json) return false;
  if (!json->is_object()) {
    engine::Log::Warning(TAG, "saved data is not a JSON object; keeping the data in memory");
    return false;
  }
  loadStoppedEarly = false;
  // A member of another kind reads as zero; the load goes on, but the document is not whole.
  if (const std::string mistyped = Nivra::JSDUtils::FindMistyped(*json, *this); !mistyped.empty()) {
    engine::Log::Warning(TAG, "saved member " + mistyped + " is not of its kind");
    loadStoppedEarly = true;
  }
  // Remembered before the mapper overwrites groupId, so that a saved group such as -1 can be
  // undone below.
  const int groupBefore = groupId;
  Nivra::JSDUtils::ParseFromJSON(*json, *this);
  // A group outside the table folders is read as a missing one: the data keeps its own.
  if (groupId < 0 || groupId >= ProjectConfig::AB_TEST_GROUP_COUNT) {
    engine::Log::Warning(TAG, "saved group " + std::to_string(groupId) + " is no A/B group; keeping group " +
                                  std::to_string(groupBefore));
    groupId = groupBefore;
    loadStoppedEarly = true;
  }
  // Files from before the claim's zone was saved: the claim is read in the zone in force now.
  if (!Nivra::JSDUtils::Find(*json, "lastCollectDailyBonusUtcOffset")) {
    lastCollectDailyBonusUtcOffset = engine::Time::LocalUtcOffsetSeconds();
  }

  // The hand-written members load in this order and stop at the first one missing; what was set
  // before it stays.
  auto stop = [this](const char* key) {
    engine::Log::Warning(TAG,
                         std::string("saved data stops at \"") + key + "\"; the members after it keep their values");
    loadStoppedEarly = true;
    return true;
  };
  // If coin is a number but energy is text, the new coin balance is already in place when the load
  // stops, while energy and both records keep their old values.
  const Json* node = Nivra::JSDUtils::Find(*json, "coin");
  if (!node || !node->is_number_integer()) return stop("coin");
  SetCoin(Nivra::JSDUtils::ClampTo<int>(Nivra::JSDUtils::ToInt64(*node)));
  node = Nivra::JSDUtils::Find(*json, "energy");
  if (!node || !node->is_number_integer()) return stop("energy");
  SetEnergy(Nivra::JSDUtils::ClampTo<int>(Nivra::JSDUtils::ToInt64(*node)));
  node = Nivra::JSDUtils::Find(*json, "mainStackRecord");
  if (!node || !mainStackRecord.FromJSON(*node)) return stop("mainStackRecord");
  node = Nivra::JSDUtils::Find(*json, "comboRecord");
  if (!node || !comboRecord.FromJSON(*node)) return stop("comboRecord");
  return true;
}

void UserData::Merge(const UserData& another, int mergeType) {
  if (mergeType == MergeTypeUseServer) {
    const DateTime keptLoginTime = lastLoginTime;
    // Going through JSON applies the same checks as a file load, and leaves members outside the
    // document, such as the account provider, as they are here.
    const Json copy = another.ToJSON();
    FromJSON(&copy);
    lastLoginTime = keptLoginTime;
  }
  MarkDirty();
}

// ---- coins and energy ----

void UserData::SetCoin(int value) {
  coin = Mask(value);
  MarkDirty();
}

void UserData::SetEnergy(int value) {
  energy = Mask(value);
  MarkDirty();
}

int UserData::AddCoin(int value, const std::string& reason) {
  if (value > 0) {
    // The sum saturates instead of overflowing: 2147483600 plus 100 gives 2147483647. The
    // statistics still receive the full 100.
    SetCoin(SaturatedAdd(Coin(), value));
    statistics.AddProducedCoin(value, reason);
    MarkDirty();
  }
  return Coin();
}

bool UserData::ConsumeCoin(int value, const std::string& reason) {
  // A negative value would pass the balance test below and then add coins: 10 - (-5) is 15.
  if (value < 0) {
    engine::Log::Warning(
        TAG, "refused to consume a negative amount of coins (" + std::to_string(value) + ", " + reason + ")");
    return false;
  }
  // Tested before anything is written, so asking for 50 with 30 held changes neither the balance
  // nor the statistics.
  if (Coin() < value) return false;
  SetCoin(Coin() - value);
  statistics.AddConsumedCoin(value, reason);
  MarkDirty();
  return true;
}

void UserData::ClearCoin() { SetCoin(0); }

int UserData::AddEnergy(int value, const std::string& reason) {
  if (value > 0) {
    SetEnergy(SaturatedAdd(Energy(), value));
    statistics.AddProducedEnergy(value, reason);
    MarkDirty();
  }
  return Energy();
}

bool UserData::ConsumeEnergy(int value) {
  // Refused for the same reason as in ConsumeCoin: subtracting a negative value would raise the
  // balance.
  if (value < 0) {
    engine::Log::Warning(TAG, "refused to consume a negative amount of energy (" + std::to_string(value) + ")");
    return false;
  }
  if (Energy() < value) return false;
  SetEnergy(Energy() - value);
  statistics.AddConsumedEnergy(value);
  MarkDirty();
  return true;
}

// ---- boosters ----

int UserData::BoosterCount(BoosterType type) const {
  // Uses find because operator[] would insert an entry for a booster the player never had, and
  // cannot be called on a const map.
  auto it = boosters.find(static_cast<int>(type));
  return it == boosters.end() ? 0 : it->second;
}

int UserData::AddBooster(BoosterType type, int value) {
  if (value <= 0) return BoosterCount(type);
  const int count = SaturatedAdd(BoosterCount(type), value);
  boosters[static_cast<int>(type)] = count;
  MarkDirty();
  return count;
}

bool UserData::ConsumeBooster(BoosterType type, int value) {
  if (value < 0) {
    engine::Log::Warning(TAG, "refused to consume a negative amount of booster " +
                                  std::to_string(static_cast<int>(type)) + " (" + std::to_string(value) + ")");
    return false;
  }
  // A booster without an entry counts as 0, so consuming 0 of it succeeds and stores a 0 entry.
  const int count = BoosterCount(type);
  if (count < value) return false;
  boosters[static_cast<int>(type)] = count - value;
  MarkDirty();
  return true;
}

// ---- records ----

PuzzleRecord* UserData::GetPuzzleRecord(PuzzleType puzzleType) {
  return puzzleType == PuzzleType::MainStack ? &mainStackRecord : PuzzleModeSources::Record(puzzleType);
}

// ---- profile ----

bool UserData::IsFacebookLogin() const {
  // Calling an empty std::function throws, so the provider is tested before the call.
  const Account* account = accountProvider_ ? accountProvider_() : nullptr;
  return account && account->IsLogin() && account->mLoginType() == Account::facebook;
}

std::string UserData::Nickname() {
  std::string name;
  if (IsFacebookLogin()) {
    // The fallbacks run in turn, and the result is kept in fbNickName. From then on a change of
    // the guest nickname no longer shows in the Facebook profile.
    if (fbNickName.empty()) fbNickName = nickname;
    if (fbNickName.empty()) fbNickName = ProjectConfig::DEFAULT_NICKNAME;
    name = fbNickName;
  } else {
    name = nickname;
  }
  return GameUtils::UnicodeToString(name);
}

void UserData::SetNickname(const std::string& value) {
  if (IsFacebookLogin()) {
    SetCounted(fbNickName, value);
  } else {
    SetCounted(nickname, value);
  }
}

int UserData::AvatarId() const { return IsFacebookLogin() ? fbAvatarId : avatarId; }

void UserData::SetAvatarId(int value) {
  if (IsFacebookLogin()) {
    SetCounted(fbAvatarId, value);
  } else {
    SetCounted(avatarId, value);
  }
}

int UserData::IncreaseGroupId() {
  const int count = ProjectConfig::AB_TEST_GROUP_COUNT;
  // The second modulo handles negative groups, since % keeps the sign in C++. With 4 groups, 3
  // wraps to 0, and -6 gives -5 % 4 = -1, then 3.
  SetGroupId(((groupId + 1) % count + count) % count);
  return groupId;
}

// ---- orders ----

void UserData::AddShippedOrder(const Order& order) {
  orders.insert_or_assign(order.orderId, order);
  MarkDirty();
}

bool UserData::HasShippedOrder(const std::string& orderId) const {
  auto it = orders.find(orderId);
  return it != orders.end() && it->second.state == 1;
}

void UserData::RmoveShippedOrder(const std::string& orderId) { orders.erase(orderId); }

int UserData::LetterCoinsPaid(const std::string& board) const {
  const auto it = letterCoinsPaid.find(board);
  return it == letterCoinsPaid.end() ? 0 : it->second;
}

void UserData::SetLetterCoinsPaid(const std::string& board, int letters) {
  // A missing entry reads back as 0, so erasing loses nothing and lets the saved document omit the
  // map once it is empty.
  if (letters > 0) letterCoinsPaid[board] = letters;
  else letterCoinsPaid.erase(board);
  MarkDirty();
}

int UserData::FirstClearHeld(PuzzleType type) const {
  // The key is the type's number as text and must be built the same way as in SetFirstClearHeld.
  const auto it = firstClearsHeld.find(std::to_string(static_cast<int>(type)));
  return it == firstClearsHeld.end() ? 0 : it->second;
}

void UserData::SetFirstClearHeld(PuzzleType type, int level) {
  // Overwrites without comparing, so a lower level replaces a higher one.
  firstClearsHeld[std::to_string(static_cast<int>(type))] = level;
  MarkDirty();
}

// ---- cash-out ----

void UserData::AddTransactionRecord(const std::string& id, int cashoutType, int cashCent, const std::string& email,
                                    const std::string& email4gift, DateTime timestamp, int state) {
  TransactionRecord record;
  record.id = id;
  record.cashoutType = cashoutType;
  record.cashCent = cashCent;
  record.email = email;
  record.email4gift = email4gift;
  record.timestamp = timestamp;
  record.state = state;
  transactionRecords.insert_or_assign(id, std::move(record));
  MarkDirty();
}

void UserData::ChangeTransactionState(const std::string& id, int state) {
  auto it = transactionRecords.find(id);
  if (it == transactionRecords.end()) return;
  it->second.SetState(state);
  MarkDirty();
}

void UserData::ClearTransactionRecords() {
  transactionRecords.clear();
  MarkDirty();
}

int UserData::CashoutCent() const {
  int cents = 0;
  for (const auto& [id, record] : transactionRecords) {
    // Requests still in process count as well: 500 processing, 300 successful and 200 failed give
    // 800.
    if (record.state != TransactionRecord::Failed) cents = SaturatedAdd(cents, record.cashCent);
  }
  return cents;
}

// ---- days ----

void UserData::UpdateCollectDailyBonusTime(DateTime serverTime) {
  lastCollectDailyBonusTime = serverTime;
  lastCollectDailyBonusUtcOffset = engine::Time::LocalUtcOffsetSeconds();
  MarkDirty();
}

bool UserData::IsDailyBonusCollected(DateTime serverTime) const {
  const auto claimDay = std::chrono::floor<std::chrono::days>(lastCollectDailyBonusTime +
                                                              std::chrono::seconds(lastCollectDailyBonusUtcOffset));
  // The claim's day uses the saved offset, today the present one. A claim at 23:00 UTC on 1 May in
  // UTC+2 belongs to 2 May; at 03:00 UTC on 2 May in UTC-5 today is 1 May, which is not past the
  // claim's day, so the bonus still counts as collected.
  const auto today = LocalDay(serverTime);
  // A zone moved west since the claim puts today behind the claim's day: still the same claim.
  return lastCollectDailyBonusTime <= serverTime ? today <= claimDay : today == claimDay;
}

// Compares for difference, not order, so a clock set back to an earlier day also counts as a new
// day.
bool UserData::IsNewDay(DateTime nowTime) const { return LocalDay(lastLoginTime) != LocalDay(nowTime); }

void UserData::CheckNewDay(DateTime nowTime) {
  if (IsNewDay(nowTime)) lastLoginTime = nowTime;
}

std::chrono::seconds UserData::GetTodayLeftTime() const {
  const std::chrono::sys_seconds localNow{std::chrono::seconds(engine::Time::LocalNowSeconds())};
  // Adding a day to the floored time keeps the result between 1 and 86400 seconds: 23:59:30 leaves
  // 30, and exactly midnight leaves a whole day, not 0.
  const auto nextMidnight = std::chrono::floor<std::chrono::days>(localNow) + std::chrono::days(1);
  return std::chrono::duration_cast<std::chrono::seconds>(nextMidnight - localNow);
}
