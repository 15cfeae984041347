// The cash-reward rules and requests of the runtime object.
#include <cstdint>
#include <limits>
#include <optional>

#include "core/event_manager.h"
#include "core/json_text.h"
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

namespace {

struct CashRecord {
  int cashoutType = 0;
  int cashCent = 0;
  std::string email;
  std::string email4gift;
  std::int64_t time = 0;
  int state = 0;
};

// One record of the server's cash-out history, read strictly: "amount" (whole cents in int range),
// "ppAccount", "time" (a date the calendar holds) and "state" are required; "cashoutType" and
// "email4gift" may be left out but are read as their kind when present. Nullopt names the first
// field that does not read.
std::optional<CashRecord> ReadCashRecord(const GameServerCalls::Json& r, std::string& bad) {
  using Json = GameServerCalls::Json;
  if (!r.is_object()) {
    bad = "the record";
    return std::nullopt;
  }
  auto field = [&r](const char* key) -> const Json* {
    auto it = r.find(key);
    return it == r.end() ? nullptr : &*it;
  };
  auto whole = [&](const char* key, std::int64_t min, std::int64_t max) {
    auto value = JsonText::WholeNumber(field(key), min, max);
    if (!value && bad.empty()) bad = key;
    return value;
  };
  auto text = [&](const char* key, bool required) -> const std::string* {
    const Json* node = field(key);
    if (node && node->is_string()) return &node->get_ref<const std::string&>();
    if ((node || required) && bad.empty()) bad = key;
    return nullptr;
  };
  const auto amount = whole("amount", 0, std::numeric_limits<int>::max());
  const std::string* email = text("ppAccount", true);
  const auto time = whole("time", Nivra::JSDUtils::MIN_DATE_SECONDS, Nivra::JSDUtils::MAX_DATE_SECONDS);
  const auto state = whole("state", TransactionRecord::Processing, TransactionRecord::Failed);
  const auto type = field("cashoutType") ? whole("cashoutType", 0, 1) : std::optional<std::int64_t>(0);
  const std::string* gift = field("email4gift") ? text("email4gift", false) : nullptr;
  if (!bad.empty()) return std::nullopt;
  return CashRecord{static_cast<int>(*type), static_cast<int>(*amount), *email, gift ? *gift : std::string(), *time,
                    static_cast<int>(*state)};
}

}  // namespace

bool GameRuntime::RebuildTransactionRecords(const GameServerCalls::Json& data) {
  if (!data.is_array()) {
    engine::Log::Warning(TAG, "the cash-out history of the reply is no list; the records are kept");
    return false;
  }
  userData->ClearTransactionRecords();
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::string bad;
    const std::optional<CashRecord> r = ReadCashRecord(data[i], bad);
    if (!r) {
      // Not read as some amount of our own choosing: the record is left out, the others stand.
      engine::Log::Warning(TAG, "cash-out record " + std::to_string(i) + " of the reply is refused: its " + bad +
                                    " does not read");
      continue;
    }
    // The id is the record's place in the server's list, whatever was left out before it.
    userData->AddTransactionRecord(std::to_string(i), r->cashoutType, r->cashCent, r->email, r->email4gift,
                                   UserData::DateTime(std::chrono::seconds(r->time)), r->state);
  }
  // The server takes the next cash-out at the index of its own list's length.
  userData->SetCashOutIndex(static_cast<int>(data.size()));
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
                          // Code 0 is the server's yes: a history that does not read is no failure of
                          // the cash-out itself.
                          if (runtime && data) runtime->RebuildTransactionRecords(*data);
                          if (onResult) onResult(data.has_value());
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
