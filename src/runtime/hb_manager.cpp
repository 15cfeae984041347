/*
 * Fills the cash-reward curve and answers lookups in it by id. RefreshHbCfg copies the hb_reward
 * rows into hbReward, while the file and server paths put a JSON curve into the same object
 * through FromJSON. Whichever path changes the entries, the id index has to be rebuilt after it,
 * since GetEntry finds entries through that index alone.
 */
#include "runtime/hb_manager.h"

#include "core/file_util_ex.h"
#include "core/mono_behaviour_ext.h"
#include "data/tables/table_manager.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "runtime/game_runtime.h"

namespace {
constexpr const char* TAG = "HBManager";
}

// ---- HBReward ----

void HBReward::IndexId() {
  byId.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The index holds positions, not pointers, so it stays right when the curve is copied. Ids 7,
    // 9, 7 give 7 -> 0 and 9 -> 1; the third entry stays in the list but no lookup by id reaches
    // it.
    if (!byId.emplace(entries[i].Id, i).second) {
      engine::Log::Error(TAG, "cash curve id " + std::to_string(entries[i].Id) + " appears twice");
    }
  }
}

const HBEntry* HBReward::GetEntry(int id) const {
  auto it = byId.find(id);
  return it == byId.end() ? nullptr : &entries[it->second];
}

void HBReward::Clear() {
  entries.clear();
  byId.clear();
}

bool HBReward::FromJSON(const Nivra::Json& json) {
  // The old entries go before json is read, so a failed load does not leave the previous curve in
  // place.
  Clear();
  const bool ok = Nivra::JSDUtils::Load(&json, *this) && json.is_object();
  IndexId();
  return ok;
}

bool HBReward::SaveToFile(const std::string& path) const { return FileUtilEx::WriteJSON(path, ToJSON(), true); }

bool HBReward::LoadFromFile(const std::string& path) {
  auto json = FileUtilEx::ReadJSON(path, true);
  if (!json) return false;
  FromJSON(*json);
  return true;
}

// ---- HBManager ----

void HBManager::Init(const std::function<void()>& onComplete) {
  if (onComplete) onComplete();
}

void HBManager::RefreshHbCfg() {
  StopAllCoroutines();
  if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) {
    UserData& data = runtime->GetUserData();
    // A name the player already has is kept; it does not choose the rows below, which are all
    // loaded whatever the name.
    if (data.HBCfgName().empty()) data.SetHBCfgName(DEFAULT_CFG_NAME);
  }
  isAvaliable = false;
  hbReward.Clear();
  for (const auto& row : TableManager::Instance().GetHbReward().entries()) {
    // Filled by position, so the order here must follow HBEntry's fields; two swapped ints would
    // still compile.
    hbReward.entries.push_back(HBEntry{row->Id(), row->Lv(), row->RewardOrigin(), row->Reward(), row->RewardAdjust(),
                                       row->TotalOrigin(), row->Total(), row->TotalAdjust()});
  }
  // The rows were pushed directly, not through FromJSON, so without this call GetEntry would find
  // none of them.
  hbReward.IndexId();
  isAvaliable = true;
}

int HBManager::CashOutLimitCent() {
  auto row = TableManager::Instance().GetGameConfigByID(1);
  // An HbLimit of 30 gives 3000; a missing row gives 0.
  return row ? row->HbLimit() * 100 : 0;
}

bool HBManager::IsPlainCfgName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    // The name becomes part of a path, so separators and dots are refused: "hb_1" passes,
    // "../hb_1" does not.
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::string HBManager::GetHBCfgFilePath(const std::string& name) {
  if (!IsPlainCfgName(name)) return {};
  return engine::Storage::PersistentDataPath().string() + "/" + name + ".dat";
}

bool HBManager::TryLoadFromFile(const std::string& name) {
  const std::string path = GetHBCfgFilePath(name);
  if (path.empty()) {
    engine::Log::Warning(TAG, "cash curve name is not a plain file name; not loaded");
    return false;
  }
  if (!FileUtilEx::CheckFileExits(path)) return false;
  return hbReward.LoadFromFile(path);
}

void HBManager::TryLoadFromServer(const std::string* name, std::function<void(bool)> onResult) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) {
    if (onResult) onResult(false);
    return;
  }
  // The reply may come after this component is gone, so the callback holds a Ref and checks it
  // instead of using this.
  engine::Ref<HBManager> self(this);
  runtime->GetHBConfig(name ? *name : "version_control",
                       [self, onResult](bool success, const std::string* cfgName, const GameServerCalls::Json* conf) {
                         HBManager* manager = self.Get();
                         GameRuntime* rt = GameRuntime::InstanceIfExists();
                         if (!manager || !rt || !success || !cfgName || !conf) {
                           if (onResult) onResult(false);
                           return;
                         }
                         UserData& data = rt->GetUserData();
                         // A player without a name takes the reply's. One who holds "hb_1" and
                         // gets "hb_2" keeps the current curve, and onResult still receives true.
                         if (data.HBCfgName().empty()) data.SetHBCfgName(*cfgName);
                         if (*cfgName == data.HBCfgName()) {
                           manager->hbReward.FromJSON(*conf);
                           engine::Log::Info(TAG, "rice_limit:" + std::to_string(manager->hbReward.rice_limit));
                           engine::Log::Info(TAG, "if_quotes:" + std::to_string(manager->hbReward.if_quotes));
                         }
                         if (onResult) onResult(true);
                       });
}

void HBManager::Retry(float delay) {
  MonoBehaviourExt::Delay(this, delay, [this] { RefreshHbCfg(); });
}
