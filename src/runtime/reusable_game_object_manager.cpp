#include "runtime/reusable_game_object_manager.h"

#include <algorithm>

#include "core/string_format.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/transform.h"

void ReusableGameObjectManager::Init(std::function<void()> onFinish) {
  // A retried loading runs this again: the idle copies of the first run go with their queues, so a
  // second Init leaves what one leaves, and a pre-filling still under way stops first.
  prefill.Cancel();
  for (auto& [key, queue] : pool) {
    for (auto& copy : queue) {
      if (engine::GameObject* obj = copy.Get()) engine::Destroy(obj);
    }
  }
  mapping.clear();
  pool.clear();
  poolConfigs.clear();
  prefill = StartCoroutine(Prefill(std::move(onFinish)));
}

void ReusableGameObjectManager::Configure(ReusableGameObjectType type, const engine::Template* prefab, int initCount) {
  if (type == ReusableGameObjectType::None || !prefab) return;
  auto same = [type](const Reusable& r) { return r.type == type; };
  // Registered again (a retried loading, or a template replaced): the kind keeps one entry, with the
  // template now registered.
  if (auto it = std::find_if(reusablePool.begin(), reusablePool.end(), same); it != reusablePool.end()) {
    it->prefab = prefab;
    it->initCount = initCount;
    return;
  }
  Reusable entry;
  entry.type = type;
  entry.prefab = prefab;
  entry.initCount = initCount;
  reusablePool.push_back(entry);
}

engine::Task ReusableGameObjectManager::Prefill(std::function<void()> onFinish) {
  co_await FillList(reusablePool);
  co_await FillList(itemPool);
  if (onFinish) onFinish();
}

template <class Entry>
engine::Task ReusableGameObjectManager::FillList(const std::vector<Entry>& list) {
  double budgetStart = engine::Time::realtimeSinceStartup();
  // By index: the list may be edited by its owner while we wait for a frame.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Entry entry = list[i];
    std::string poolType = entry.GetPoolType();
    if (poolType == "None" || !entry.prefab) continue;
    std::string key = poolType + "_0";
    mapping[key] = entry.prefab;
    pool[key].clear();
    for (int n = 0; n < entry.initCount; ++n) {
      engine::GameObject* copy = MakeCopy(entry.prefab);
      if (copy) {
        copy->SetActive(false);
        pool[key].push_back(copy);
      }
      if (engine::Time::realtimeSinceStartup() - budgetStart > kFrameBudget) {
        // The budget restarts from the moment of yielding, so the time the rest of the frame takes is
        // not charged to the next one.
        budgetStart = engine::Time::realtimeSinceStartup();
        co_await engine::NextFrame();
      }
    }
    if (poolConfigs.count(key)) {
      engine::Log::Error(StringFormatArgs("Reusable:{0} is dup", poolType));
    } else {
      poolConfigs[key] = std::make_shared<Entry>(entry);
    }
  }
}

void ReusableGameObjectManager::RegisterReusable(ReusableGameObjectType objType, int subType,
                                                 const engine::Template* itemPrefab) {
  std::string key = Key(objType, subType);
  if (objType == ReusableGameObjectType::None || !itemPrefab || poolConfigs.count(key)) return;
  mapping[key] = itemPrefab;
  pool[key].clear();
  auto entry = std::make_shared<Reusable>();
  entry->prefab = itemPrefab;
  entry->type = objType;
  poolConfigs[key] = std::move(entry);
}

void ReusableGameObjectManager::UnRegisterReusable(ReusableGameObjectType objType, int subType,
                                                   const engine::Template*) {
  std::string key = Key(objType, subType);
  if (auto it = pool.find(key); it != pool.end()) {
    for (auto& copy : it->second) {
      if (engine::GameObject* obj = copy.Get()) engine::Destroy(obj);
    }
    pool.erase(it);
  }
  mapping.erase(key);
  poolConfigs.erase(key);
}

engine::GameObject* ReusableGameObjectManager::Fetch(ReusableGameObjectType t, int subType) {
  return Fetch(Key(t, subType));
}

engine::GameObject* ReusableGameObjectManager::Fetch(const std::string& t) {
  auto it = mapping.find(t);
  if (it == mapping.end()) {
    engine::Log::Error(StringFormatArgs("ReusableGameObjectManager can not found type:{0}", t));
    return nullptr;
  }
  auto& queue = pool[t];
  engine::GameObject* obj = nullptr;
  // A copy destroyed while it waited (by its object tree) is skipped.
  while (!obj && !queue.empty()) {
    obj = queue.front().Get();
    queue.pop_front();
  }
  if (!obj) obj = MakeCopy(it->second);
  if (obj) obj->SetActive(true);
  return obj;
}

void ReusableGameObjectManager::Recycle(ReusableGameObjectType t, engine::GameObject* obj, int subType) {
  Recycle(Key(t, subType), obj);
}

void ReusableGameObjectManager::Recycle(const std::string& t, engine::GameObject* obj) {
  if (!obj) return;
  if (!mapping.count(t)) {
    engine::Destroy(obj);
    return;
  }
  pool[t].push_back(obj);
  obj->transform()->SetParent(transform(), false);
  obj->SetActive(false);
}

void ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType t, engine::GameObject* obj, int subType) {
  if (ReusableGameObjectManager* manager = InstanceIfExists()) {
    manager->Recycle(t, obj, subType);
  } else if (obj) {
    engine::Destroy(obj);
  }
}

std::string ReusableGameObjectManager::GetSoundName(const std::string& type) const {
  auto it = poolConfigs.find(type);
  return it == poolConfigs.end() ? std::string() : it->second->soundName;
}

std::string ReusableGameObjectManager::Key(ReusableGameObjectType t, int subType) {
  return StringFormatArgs("{0}_{1}", ToString(t), subType);
}

int ReusableGameObjectManager::IdleCount(const std::string& key) const {
  auto it = pool.find(key);
  return it == pool.end() ? 0 : static_cast<int>(it->second.size());
}

engine::GameObject* ReusableGameObjectManager::MakeCopy(const engine::Template* prefab) {
  return engine::Resources::Instantiate(*prefab, transform());
}
