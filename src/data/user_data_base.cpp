#include "data/user_data_base.h"

#include <algorithm>
#include <limits>

#include "core/file_util_ex.h"
#include "engine/log.h"

namespace {

// Coins, energy and level counters never sit in memory as their plain values.
constexpr int MEMORY_MASK = 0x5EC2A17B;

}  // namespace

int UserDataBase::Mask(int plain) { return plain ^ MEMORY_MASK; }
int UserDataBase::Unmask(int masked) { return masked ^ MEMORY_MASK; }

void UserDataBase::GenNew() { version = 0; }

void UserDataBase::Init(const std::string& path) {
  GenNew();
  LoadFromFile(path);
}

int UserDataBase::AddDirtyListener(std::function<void()> onDirty) {
  const int id = nextListenerId_++;
  OnDataDirty.push_back({id, std::move(onDirty)});
  return id;
}

void UserDataBase::RemoveDirtyListener(int id) {
  auto it = std::find_if(OnDataDirty.begin(), OnDataDirty.end(), [id](const Listener& l) { return l.id == id; });
  if (it == OnDataDirty.end()) return;
  if (notifying_ > 0) {
    // Erasing now would shift the walk; the entry is dropped once the outermost walk ends.
    it->onDirty = nullptr;
  } else {
    OnDataDirty.erase(it);
  }
}

UserDataBase::Json UserDataBase::ToJSON() const { return Nivra::JSDUtils::SerializeToJSON(*this); }

bool UserDataBase::FromJSON(const Json* json) {
  if (!json) return false;
  if (!json->is_object()) {
    engine::Log::Warning("UserData", "saved data is not a JSON object; keeping the data in memory");
    return false;
  }
  Nivra::JSDUtils::ParseFromJSON(*json, *this);
  return true;
}

bool UserDataBase::SaveToFile(const std::string& path) { return FileUtilEx::WriteJSON(path, ToJSON(), true); }

void UserDataBase::LoadFromFile(const std::string& path) {
  FileUtilEx::ReadReport report;
  const std::optional<Json> json = FileUtilEx::ReadJSON(path, true, &report);
  if (!json) {
    loadOutcome_ = report.mainDamaged || report.backupDamaged ? LoadOutcome::Unreadable : LoadOutcome::NoFile;
    if (loadOutcome_ == LoadOutcome::Unreadable) {
      engine::Log::Error("UserData", "neither " + path + " nor its backup reads; starting from fresh data");
    }
    return;
  }
  loadStoppedEarly = false;
  FromJSON(&*json);
  const bool fromBackup = report.source == FileUtilEx::ReadReport::Source::Backup;
  if (!loadStoppedEarly) {
    loadOutcome_ = fromBackup ? LoadOutcome::RestoredFromBackup : LoadOutcome::Loaded;
    return;
  }
  loadOutcome_ = LoadOutcome::PartlyRead;
  if (fromBackup) return;  // the file itself was unreadable: nothing better is left
  // The next save would make this partial copy the backup and lose what the old backup holds.
  FileUtilEx::SetAside(path);
  const std::optional<Json> backup = FileUtilEx::ReadJSON(path, true);
  if (backup) {
    GenNew();
    FromJSON(&*backup);
    if (!loadStoppedEarly) {
      engine::Log::Warning("UserData", "loaded the backup of " + path + " in place of its partly read copy");
      loadOutcome_ = LoadOutcome::RestoredFromBackup;
      return;
    }
  }
  // No whole copy anywhere: the newest one, as far as it reads.
  GenNew();
  FromJSON(&*json);
  engine::Log::Warning("UserData", path + " was read only in part and has no whole backup");
}

void UserDataBase::MarkDirty() {
  IncreaseVersion();
  ++notifying_;
  // Listeners added during the walk start with the next change.
  const std::size_t count = OnDataDirty.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Copied: a listener may add listeners (the vector can move) or remove itself.
    auto onDirty = OnDataDirty[i].onDirty;
    if (onDirty) onDirty();
  }
  if (--notifying_ == 0) {
    std::erase_if(OnDataDirty, [](const Listener& l) { return !l.onDirty; });
  }
}

// A damaged or hostile file can hold the largest version: it stays there rather than wrapping, which
// would make every later copy look older than the cloud's.
std::int64_t UserDataBase::IncreaseVersion() {
  if (version < std::numeric_limits<std::int64_t>::max()) ++version;
  return version;
}
