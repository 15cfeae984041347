#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

#include "core/jsd_utils.h"
#include "data/base_puzzle_data.h"
#include "data/order.h"
#include "data/puzzle_record.h"
#include "data/skin_record.h"
#include "data/statistics.h"
#include "data/transaction_record.h"
#include "data/user_data_base.h"

class Account;

// Kinds of free hint uses, the keys of UserData's boosters map.
enum class BoosterType {
  CrossHint1 = 1,
  CrossHint2 = 2,
  CrossHint3 = 3,
  ConnectHint1 = 4,
  ConnectHint2 = 5,
  ConnectHint3 = 6,
  SpellHint1 = 7,
  SpellHint2 = 8,
  StackHint1 = 9,
  StackHint2 = 10,
  StackHint3 = 11,
};

// Everything the game remembers about the player, saved as one JSON document to "/userdata.dat"
// (scrambled) and to the game server as the cloud copy. One instance lives in the runtime object
// for the whole run and is never replaced; a cloud copy is merged into it.
//
// Every change that counts goes through MarkDirty (see UserDataBase): the operations below say
// which count. Dates are UTC (Nivra::JSDUtils::DateTime); "local" comparisons add the device's
// offset from engine::Time.
class UserData : public UserDataBase {
 public:
  using DateTime = Nivra::JSDUtils::DateTime;

  static constexpr int MergeTypeUseLocal = 1;
  static constexpr int MergeTypeUseServer = 2;

  // Constructor values only; GenNew makes fresh data.
  UserData();

  // ---- lifecycle ----
  void GenNew() override;
  // Resets the play data (GenNew and the debug panel's reset).
  void ResetGameData();
  Json ToJSON() const override;
  bool FromJSON(const Json* json) override;
  // With MergeTypeUseServer, takes the other data but keeps the local lastLoginTime; any type then
  // counts one change.
  void Merge(const UserData& another, int mergeType);
  void ResetTodayGameData() {}

  // The account whose login kind picks the guest or the Facebook profile. The provider is called on
  // every read and may return null (no account: the guest profile); whoever sets it outlives this
  // object or clears it.
  void SetAccountProvider(std::function<const Account*()> provider) { accountProvider_ = std::move(provider); }

  // ---- coins and energy (held masked) ----
  int Coin() const { return Unmask(coin); }
  // A positive value adds to the balance and the statistics (two changes); returns the balance.
  int AddCoin(int value, const std::string& reason);
  // False, and no change, when the balance is short or the value negative.
  bool ConsumeCoin(int value, const std::string& reason);
  void ClearCoin();
  int Energy() const { return Unmask(energy); }
  int AddEnergy(int value, const std::string& reason);
  bool ConsumeEnergy(int value);
  bool IsEnergyInCD() const { return isEnergyInCD; }
  void SetIsEnergyInCD(bool value) { isEnergyInCD = value; }
  DateTime GetLastEnergyTime() const { return lastEnergyTime; }
  void RecordEnergyTime(DateTime serverTime) { lastEnergyTime = serverTime; }

  // ---- boosters ----
  int BoosterCount(BoosterType type) const;
  // A value <= 0 changes nothing; returns the count.
  int AddBooster(BoosterType type, int value);
  // False when the count is short or the value negative; a count that reaches 0 stays stored.
  bool ConsumeBooster(BoosterType type, int value);

  // ---- records and statistics ----
  // The Stack record for MainStack; another mode's comes from the source it registered
  // (PuzzleModeSources), kept and saved by that mode; null without one.
  PuzzleRecord* GetPuzzleRecord(PuzzleType puzzleType);
  int GetTotalPassedLevel() const { return mainStackRecord.MaxClearLevel(); }
  SkinRecord& GetSkinRecord() { return skinRecord; }
  ComboRecord& GetComboRecord() { return comboRecord; }
  Statistics& GetStatistics() { return statistics; }

  // ---- profile ----
  // The Facebook nickname while logged in with Facebook (falling back to the guest nickname, then
  // "Player", stored without counting), else the guest nickname; escape sequences unescaped.
  std::string Nickname();
  void SetNickname(const std::string& value);
  int AvatarId() const;
  void SetAvatarId(int value);
  bool IsDefaultNickname() const { return isDefaultNickname; }
  void SetIsDefaultNickname(bool value) { SetCounted(isDefaultNickname, value); }
  bool IsDefaultAvater() const { return isDefaultAvater; }
  void SetIsDefaultAvater(bool value) { SetCounted(isDefaultAvater, value); }
  // Plain members: writing does not count.
  bool UseFbAvatar() const { return useFbAvatar; }
  void SetUseFbAvatar(bool value) { useFbAvatar = value; }
  bool IsFirstFBLogin() const { return isFirstFBLogin; }
  void SetIsFirstFBLogin(bool value) { isFirstFBLogin = value; }
  bool IsFirstAppleLogin() const { return isFirstAppleLogin; }
  void SetIsFirstAppleLogin(bool value) { isFirstAppleLogin = value; }
  int LoginType() const { return loginType; }
  void SetLoginType(int value) { loginType = value; }
  // Empty while no picture address was ever set.
  std::string FBAvatarUrl() const { return fbAvatarUrl.value_or(""); }
  void SetFBAvatarUrl(std::string value) { fbAvatarUrl = std::move(value); }
  const std::string& FbNickName() const { return fbNickName; }
  void SetFbNickName(std::string value) { fbNickName = std::move(value); }
  const std::string& AppleNickName() const { return appleNickName; }
  void SetAppleNickName(std::string value) { appleNickName = std::move(value); }
  int FbAvatarId() const { return fbAvatarId; }
  void SetFbAvatarId(int value) { fbAvatarId = value; }
  int AppleAvatarId() const { return appleAvatarId; }
  void SetAppleAvatarId(int value) { appleAvatarId = value; }
  // Counted.
  DateTime CreatedTimestamp() const { return createdTimestamp; }
  void SetCreatedTimestamp(DateTime value) { SetCounted(createdTimestamp, value); }
  int FirstInstallVersion() const { return firstInstallVersion; }
  void SetFirstInstallVersion(int value) { SetCounted(firstInstallVersion, value); }
  const std::string& UserName() const { return userName; }
  void SetUserName(std::string value) { SetCounted(userName, std::move(value)); }
  bool UserAgree() const { return userAgree; }
  void SetUserAgree(bool value) { SetCounted(userAgree, value); }
  bool HasGuideChangeProfile() const { return hasGuideChangeProfile; }
  void SetHasGuideChangeProfile(bool value) { SetCounted(hasGuideChangeProfile, value); }

  // ---- A/B group ----
  int GroupId() const { return groupId; }
  void SetGroupId(int value) { SetCounted(groupId, value); }
  // The next group, wrapping after the last; counted. The caller reloads the group's tables.
  int IncreaseGroupId();

  // ---- delivered purchase orders ----
  // Stores the order under its id, replacing an earlier one; counted.
  void AddShippedOrder(const Order& order);
  // Stored and delivered (state 1).
  bool HasShippedOrder(const std::string& orderId) const;
  // Not counted.
  void RmoveShippedOrder(const std::string& orderId);

  // ---- letter coins of the word-link boards in play ----
  // How many coin letters of a board in play ("<type>:<level>") are paid. A board's progress is a
  // snapshot file of its own: kept beside the coins in this one write, the count lets a kill between
  // the two writes neither repeat a coin (a board behind the count pays nothing until it passes it)
  // nor lose one (a board ahead of it is paid the difference). Setting counts; 0 drops the board.
  int LetterCoinsPaid(const std::string& board) const;
  void SetLetterCoinsPaid(const std::string& board, int letters);

  // ---- first clears of the modes whose record is a file of its own ----
  // The last first clear of such a mode whose rewards this data holds (0: none). Set with the rewards
  // and written in their write, before the mode's record: a kill between the two leaves a pass the
  // record can be given again from here. Setting counts.
  int FirstClearHeld(PuzzleType type) const;
  void SetFirstClearHeld(PuzzleType type, int level);

  // ---- cash-out (all setters counted) ----
  bool NewHBStrategy() const { return newHBStrategy; }
  void SetNewHBStrategy(bool value) { SetCounted(newHBStrategy, value); }
  const std::string& HBCfgName() const { return hbCfgName; }
  void SetHBCfgName(std::string value) { SetCounted(hbCfgName, std::move(value)); }
  int CashOutIndex() const { return cashOutIndex; }
  void SetCashOutIndex(int value) { SetCounted(cashOutIndex, value); }
  const std::string& LastCashOutEmail() const { return lastCashOutEmail; }
  void SetLastCashOutEmail(std::string value) { SetCounted(lastCashOutEmail, std::move(value)); }
  int CashRewardedTimes() const { return cashRewardedTimes; }
  void SetCashRewardedTimes(int value) { SetCounted(cashRewardedTimes, value); }
  int LastRefreshBalance() const { return lastRefreshBalance; }
  void SetLastRefreshBalance(int value) { SetCounted(lastRefreshBalance, value); }
  bool LastRefreshFlag() const { return lastRefreshFlag; }
  void SetLastRefreshFlag(bool value) { SetCounted(lastRefreshFlag, value); }
  int LastRefreshSuccessLevel() const { return lastRefreshSuccessLevel; }
  void SetLastRefreshSuccessLevel(int value) { SetCounted(lastRefreshSuccessLevel, value); }
  // Stores a record under id, replacing one with that id; counted.
  void AddTransactionRecord(const std::string& id, int cashoutType, int cashCent, const std::string& email,
                            const std::string& email4gift, DateTime timestamp, int state);
  const std::map<std::string, TransactionRecord>& GetAllTransactionRecords() const { return transactionRecords; }
  // Counted when the record exists; else nothing.
  void ChangeTransactionState(const std::string& id, int state);
  void ClearTransactionRecords();
  // Cents of every record that has not failed.
  int CashoutCent() const;

  // ---- ads and rating (all setters counted) ----
  bool RemoveAdsWithTime() const { return removeAdsWithTime; }
  void SetRemoveAdsWithTime(bool value) { SetCounted(removeAdsWithTime, value); }
  bool RemoveAdsForever() const { return removeAdsForever; }
  void SetRemoveAdsForever(bool value) { SetCounted(removeAdsForever, value); }
  DateTime RemoveAdsEndTime() const { return removeAdsEndTime; }
  void SetRemoveAdsEndTime(DateTime value) { SetCounted(removeAdsEndTime, value); }
  int AdsCountForRemoveAds() const { return adsCountForRemoveAds; }
  void SetAdsCountForRemoveAds(int value) { SetCounted(adsCountForRemoveAds, value); }
  bool IsAlreadyRateUs() const { return isAlreadyRateUs; }
  void SetIsAlreadyRateUs(bool value) { SetCounted(isAlreadyRateUs, value); }
  bool IsAlreadyShowRateUs() const { return isAlreadyShowRateUs; }
  void SetIsAlreadyShowRateUs(bool value) { SetCounted(isAlreadyShowRateUs, value); }

  // ---- store flags (writing does not count) ----
  bool HasIAP() const { return hasIAP; }
  void SetHasIAP(bool value) { hasIAP = value; }
  bool UnOpenedStore() const { return unOpenedStore; }
  void SetUnOpenedStore(bool value) { unOpenedStore = value; }
  bool FirstCloseStore() const { return firstCloseStore; }
  void SetFirstCloseStore(bool value) { firstCloseStore = value; }
  bool IsFirstShare() const { return isFirstShare; }
  void SetIsFirstShare(bool value) { isFirstShare = value; }

  // ---- days ----
  // Counted. Keeps the zone in force as well, which fixes the claim's day.
  void UpdateCollectDailyBonusTime(DateTime serverTime);
  // Today's bonus is taken: the claim's day (in the zone it was made in) is not behind serverTime's
  // local day. A claim that lies ahead of serverTime (a clock that ran ahead) holds only its own day.
  bool IsDailyBonusCollected(DateTime serverTime) const;
  // Not counted.
  void RecordLoginTime(DateTime loginTime) { lastLoginTime = loginTime; }
  bool IsNewDay(DateTime nowTime) const;
  // Records nowTime as the login time when it starts a new local day; not counted.
  void CheckNewDay(DateTime nowTime);
  // From the device's local time now to the next local midnight.
  std::chrono::seconds GetTodayLeftTime() const;

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, firstInstallVersion);
    JSD(v, createdTimestamp);
    JSD(v, userAgree);
    JSD(v, loginType);
    JSD(v, userName);
    JSD(v, nickname);
    JSD(v, fbNickName);
    JSD(v, appleNickName);
    JSD(v, avatarId);
    JSD(v, appleAvatarId);
    JSD(v, fbAvatarId);
    // No picture address is a guest's usual case, not news: the key is left out without the
    // mapper's warning for an absent member.
    if constexpr (std::is_same_v<V, Nivra::JSDWriter>) {
      if (fbAvatarUrl) JSD(v, fbAvatarUrl);
    } else {
      JSD(v, fbAvatarUrl);
    }
    JSD(v, isDefaultNickname);
    JSD(v, isDefaultAvater);
    JSD(v, isFirstFBLogin);
    JSD(v, isFirstAppleLogin);
    JSD(v, useFbAvatar);
    JSD(v, hasGuideChangeProfile);
    JSD(v, groupId);
    JSD(v, isEnergyInCD);
    JSD(v, lastEnergyTime);
    JSD(v, boosters);
    JSD(v, lastLoginTime);
    JSD(v, lastCollectDailyBonusTime);
    JSD(v, lastCollectDailyBonusUtcOffset);
    JSD(v, skinRecord);
    JSD(v, newHBStrategy);
    JSD(v, hbCfgName);
    JSD(v, transactionRecords);
    JSD(v, lastCashOutEmail);
    JSD(v, cashRewardedTimes);
    JSD(v, cashOutIndex);
    JSD(v, lastRefreshBalance);
    JSD(v, lastRefreshSuccessLevel);
    JSD(v, lastRefreshFlag);
    JSD(v, adsCountForRemoveAds);
    JSD(v, removeAdsEndTime);
    JSD(v, removeAdsWithTime);
    JSD(v, removeAdsForever);
    JSD(v, isAlreadyRateUs);
    JSD(v, isAlreadyShowRateUs);
    JSD(v, orders);
    // Only while a word-link board is in play, so the file of a player of the live mode keeps its
    // shape; a file without it has no board in play.
    if constexpr (std::is_same_v<V, Nivra::JSDWriter>) {
      if (!letterCoinsPaid.empty()) JSD(v, letterCoinsPaid);
    } else {
      if constexpr (std::is_same_v<V, Nivra::JSDReader>) letterCoinsPaid.clear();
      JSD(v, letterCoinsPaid);
    }
    // Only once a mode kept apart was cleared, for the same reason.
    if constexpr (std::is_same_v<V, Nivra::JSDWriter>) {
      if (!firstClearsHeld.empty()) JSD(v, firstClearsHeld);
    } else {
      if constexpr (std::is_same_v<V, Nivra::JSDReader>) firstClearsHeld.clear();
      JSD(v, firstClearsHeld);
    }
    JSD(v, iapRecords);
    JSD(v, unOpenedStore);
    JSD(v, firstCloseStore);
    JSD(v, isFirstShare);
    JSD(v, hasIAP);
    JSD(v, statistics);
    // The base's own members come after the class's own, as the saved documents have them.
    UserDataBase::VisitJSD(v);
  }

  // The earliest date (year 1), a removal end time that never ran.
  static constexpr DateTime MIN_DATE{std::chrono::seconds(-62135596800LL)};

 private:
  template <class T, class U>
  void SetCounted(T& member, U&& value) {
    member = std::forward<U>(value);
    MarkDirty();
  }
  void SetCoin(int value);
  void SetEnergy(int value);
  bool IsFacebookLogin() const;

  std::function<const Account*()> accountProvider_;

  // Saved members, in declaration order (the keys are these names).
  int firstInstallVersion = 0;
  DateTime createdTimestamp = Nivra::JSDUtils::epochStart;
  bool userAgree = false;
  int loginType = 0;
  std::string userName;
  std::string nickname;
  std::string fbNickName;
  std::string appleNickName;
  int avatarId = 0;
  int appleAvatarId = 0;
  int fbAvatarId = 0;
  std::optional<std::string> fbAvatarUrl;
  bool isDefaultNickname = true;
  bool isDefaultAvater = true;
  bool isFirstFBLogin = true;
  bool isFirstAppleLogin = true;
  bool useFbAvatar = true;
  bool hasGuideChangeProfile = false;
  int groupId = 0;
  int coin;    // masked; saved by hand under "coin"
  int energy;  // masked; saved by hand under "energy"
  bool isEnergyInCD = false;
  DateTime lastEnergyTime = Nivra::JSDUtils::epochStart;
  std::map<int, int> boosters;
  DateTime lastLoginTime = Nivra::JSDUtils::epochStart;
  DateTime lastCollectDailyBonusTime = Nivra::JSDUtils::epochStart;
  // The device's offset from UTC (seconds) when the bonus was collected: the claim's day is the
  // day in that zone, so a later change of zone does not open the same day again.
  int lastCollectDailyBonusUtcOffset = 0;
  PuzzleRecord mainStackRecord;  // saved by hand under "mainStackRecord"
  ComboRecord comboRecord;       // saved by hand under "comboRecord"
  SkinRecord skinRecord;
  bool newHBStrategy = true;
  std::string hbCfgName;
  std::map<std::string, TransactionRecord> transactionRecords;
  std::string lastCashOutEmail;
  int cashRewardedTimes = 0;
  int cashOutIndex = 0;
  int lastRefreshBalance = 0;
  int lastRefreshSuccessLevel = 0;
  bool lastRefreshFlag = false;
  int adsCountForRemoveAds = 0;
  DateTime removeAdsEndTime = MIN_DATE;
  bool removeAdsWithTime = false;
  bool removeAdsForever = false;
  bool isAlreadyRateUs = false;
  bool isAlreadyShowRateUs = false;
  std::map<std::string, Order> orders;
  std::map<std::string, int> letterCoinsPaid;
  std::map<std::string, int> firstClearsHeld;  // by "<type>"
  std::map<int, int> iapRecords;
  bool unOpenedStore = true;
  bool firstCloseStore = true;
  bool isFirstShare = true;
  bool hasIAP = false;
  Statistics statistics;
};
