// The cash-reward rules and requests of the runtime object.
#include "core/event_manager.h"
#include "core/netwrok_manager.h"
#include "core/scene_events.h"
#include "data/project_config.h"
#include "engine/log.h"
#include "runtime/game_runtime.h"
#include "runtime/hb_manager.h"

namespace {

constexpr const char* TAG = "Cash";

const HBReward* LoadedCurve() {
  HBManager* manager = HBManager::Instance();
  return manager && manager->IsAvaliable() ? &manager->GetHbReward() : nullptr;
}

}  // namespace

void GameRuntime::CheckPopCashReward(int level, std::function<void(bool)> onClose) {
  const HBReward* curve = ProjectConfig::IS_RICE_MODE ? LoadedCurve() : nullptr;
  if (curve) {
    for (const HBEntry& entry : curve->entries) {
      if (entry.Lv < level) continue;
      if (entry.Lv == level && (userData->LastRefreshFlag() || entry.RewardAdjust != 2)) {
        // Without a screen to open, the level-clear screen is told at once rather than left waiting.
        EventManager* bus = EventManager::InstanceIfExists();
        if (bus && bus->ListenerCount(EventTypeOf<SceneEvents::OpenCashRewardDialog>()) > 0) {
          bus->Send(SceneEvents::OpenCashRewardDialog::Create(std::move(onClose)));
          return;
        }
      }
      break;
    }
  }
  if (onClose) onClose(false);
}

int GameRuntime::GetMoreLevelForCashReward() {
  const HBReward* curve = LoadedCurve();
  if (!curve) return -1;
  const int cleared = userData->GetTotalPassedLevel();
  for (const HBEntry& entry : curve->entries) {
    if (entry.RewardAdjust == 2 && !userData->LastRefreshFlag()) return -1;
    if (entry.Lv > cleared) return entry.Lv - cleared;
  }
  return -1;
}

int GameRuntime::GetHBAdjustStartLevel() const {
  const HBReward* curve = LoadedCurve();
  if (!curve) return -1;
  for (const HBEntry& entry : curve->entries) {
    if (entry.RewardAdjust != -1) return entry.Lv;
  }
  return -1;
}

void GameRuntime::GetBalance(std::function<void(int, int)> onResult) {
  const HBReward* curve = LoadedCurve();
  if (!curve) return;
  const int cleared = userData->GetTotalPassedLevel();
  const HBEntry* entry = nullptr;
  for (auto it = curve->entries.rbegin(); it != curve->entries.rend(); ++it) {
    if (it->Lv <= cleared) {
      entry = &*it;
      break;
    }
  }
  if (!entry) {
    if (onResult) onResult(0, 0);
    return;
  }
  if (cleared >= GetHBAdjustStartLevel()) {
    // A player past the curve's last entry keeps its total (there is no next entry to wait for).
    const HBEntry* next = curve->GetEntry(entry->Id + 1);
    if (next && next->Lv <= cleared) {
      engine::Log::Warning(TAG, "cash curve entry " + std::to_string(next->Id) + " is out of level order");
    }
  }
  const int total = entry->Total;
  const int balance = std::max(0, total - userData->CashoutCent());
  const int gained = std::max(0, total - userData->LastRefreshBalance());
  if (onResult) onResult(balance, gained);
  userData->SetLastRefreshBalance(total);
}

bool GameRuntime::RebuildTransactionRecords(const GameServerCalls::Json& data) {
  if (!data.is_array()) return false;
  struct Read {
    int cashoutType;
    int cashCent;
    std::string email;
    std::string email4gift;
    long long time;
    int state;
  };
  std::vector<Read> records;
  auto isInt = [](const GameServerCalls::Json& r, const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_number_integer();
  };
  for (const auto& r : data) {
    // "amount", "ppAccount", "time" and "state" are required: a record without them is not read as
    // some amount of our own choosing.
    if (!r.is_object() || !isInt(r, "amount") || !isInt(r, "time") || !isInt(r, "state") || !r.contains("ppAccount") ||
        !r["ppAccount"].is_string()) {
      engine::Log::Warning(TAG, "a cash-out record of the reply is unreadable; the records are kept");
      return false;
    }
    Read read{0,  r["amount"].get<int>(),     r["ppAccount"].get<std::string>(),
              "", r["time"].get<long long>(), r["state"].get<int>()};
    if (isInt(r, "cashoutType")) read.cashoutType = r["cashoutType"].get<int>();
    if (r.contains("email4gift") && r["email4gift"].is_string()) read.email4gift = r["email4gift"].get<std::string>();
    records.push_back(std::move(read));
  }
  userData->ClearTransactionRecords();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Read& r = records[i];
    userData->AddTransactionRecord(std::to_string(i), r.cashoutType, r.cashCent, r.email, r.email4gift,
                                   UserData::DateTime(std::chrono::seconds(r.time)), r.state);
  }
  userData->SetCashOutIndex(static_cast<int>(records.size()));
  return true;
}

void GameRuntime::CashOut(int cashoutType, int cashCent, const std::string& ppAccount, const std::string& email4gift,
                          int index, std::function<void(bool)> onResult) {
  if (!account.IsLogin()) {
    if (onResult) onResult(false);
    return;
  }
  GameServerCalls::Json body = GameServerCalls::IdentityBody(account);
  body["cashoutType"] = cashoutType;
  body["amount"] = cashCent;
  body["ppAccount"] = ppAccount;
  body["email4gift"] = email4gift;
  body["index"] = index;
  engine::Ref<GameRuntime> self(this);
  GameServerCalls::Post(GameServerCalls::Url(ProjectConfig::CASH_OUT_PATH), body,
                        [self, onResult](bool ok, const std::string& text, const auto&) {
                          GameRuntime* runtime = self.Get();
                          auto data = NetwrokManager::ReplyData(ok, text);
                          const bool done = runtime && data && runtime->RebuildTransactionRecords(*data);
                          if (onResult) onResult(done);
                        });
}

void GameRuntime::GetCashOutListFromServer(std::function<void(bool)> onResult) {
  if (!account.IsLogin()) return;
  engine::Ref<GameRuntime> self(this);
  GameServerCalls::Post(GameServerCalls::Url(ProjectConfig::GET_CASH_COUT_LIST_PATH),
                        GameServerCalls::IdentityBody(account),
                        [self, onResult](bool ok, const std::string& text, const auto&) {
                          GameRuntime* runtime = self.Get();
                          auto data = NetwrokManager::ReplyData(ok, text);
                          if (!runtime || !data || !runtime->RebuildTransactionRecords(*data)) return;
                          if (onResult) onResult(true);
                        });
}
