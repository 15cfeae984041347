#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/jsd_utils.h"
#include "core/singleton.h"

// One point of the cash-reward curve: reached at level `Lv`, paying a cumulative `Total` cents.
class HBEntry {
 public:
  int Id = 0;
  int Lv = 0;
  float RewardOrigin = 0.0f;
  int Reward = 0;
  // -1: before the adjusted part of the curve; 2: counts only while the refresh flag is on.
  int RewardAdjust = 0;
  float TotalOrigin = 0.0f;
  int Total = 0;
  int TotalAdjust = 0;

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, Id);
    JSD(v, Lv);
    JSD(v, RewardOrigin);
    JSD(v, Reward);
    JSD(v, RewardAdjust);
    JSD(v, TotalOrigin);
    JSD(v, Total);
    JSD(v, TotalAdjust);
  }
};

// The curve, entries in table order, with an index by id rebuilt after every load.
class HBReward {
 public:
  std::vector<HBEntry> entries;
  int rice_limit = 0;
  int if_quotes = 0;

  // Rebuilds the id index; a repeated id is logged and the first entry with it kept.
  void IndexId();
  // The entry with that id, or null (valid until the entries change).
  const HBEntry* GetEntry(int id) const;
  void Clear();

  Nivra::Json ToJSON() const { return Nivra::JSDUtils::SerializeToJSON(*this); }
  // False when json is not an object; the index is rebuilt either way.
  bool FromJSON(const Nivra::Json& json);
  [[nodiscard]] bool SaveToFile(const std::string& path) const;
  bool LoadFromFile(const std::string& path);

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, entries);
    JSD(v, rice_limit);
    JSD(v, if_quotes);
  }

 private:
  std::map<int, std::size_t> byId;
};

// Holds the cash-reward curve, loaded from the hb_reward table after every account sync.
//
// Lifetime: a pending Retry belongs to this component and ends with it.
class HBManager final : public Singleton<HBManager> {
 public:
  static constexpr float RETRY_INTERVAL = 5.0f;
  static constexpr const char* DEFAULT_CFG_NAME = "hb_1";

  // The start-up step: loads nothing, calls onComplete at once.
  void Init(const std::function<void()>& onComplete);
  // (Re)loads the curve from the hb_reward table.
  void RefreshHbCfg();

  bool IsAvaliable() const { return isAvaliable; }
  const HBReward& GetHbReward() const { return hbReward; }
  const HBEntry* GetHbRewardByID(int id) const { return hbReward.GetEntry(id); }
  // The least balance that can be cashed out: HbLimit of tuning row 1, in cents.
  static int CashOutLimitCent();
  static bool IsQoutesShareRice() { return false; }

  // ---- present, started by nothing yet ----
  // Reads the scrambled curve file of a configuration name; a name that is not a plain file name
  // (letters, digits, '_' and '-') is refused.
  bool TryLoadFromFile(const std::string& name);
  void TryLoadFromServer(const std::string* name, std::function<void(bool)> onResult);
  void Retry(float delay);
  // Empty for a name that is not plain.
  static std::string GetHBCfgFilePath(const std::string& name);
  static bool IsPlainCfgName(const std::string& name);

 private:
  HBReward hbReward;
  bool isAvaliable = false;
};
