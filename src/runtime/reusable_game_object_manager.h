#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/task.h"
#include "runtime/reusable_game_object_type.h"

// Pools of screen objects that come and go during play (flying coins and hints, effects, letter views),
// keyed by "{kind name}_{sub-type}" ("CoinFly_0"). A caller fetches an idle copy and returns it when done;
// a new copy is made from the key's template only when its queue is empty. Queues are never capped or
// trimmed: each grows to the most copies of its key in use at one time.
//
// Ownership: idle copies are inactive children of the manager's object. A fetched copy belongs to its
// caller (who moves it under its own parent) until it is returned, exactly once, under the key it was
// fetched with; the pool does not check. Templates are registered engine templates and must outlive
// their key.
class ReusableGameObjectManager final : public Singleton<ReusableGameObjectManager> {
 public:
  // ---- configuration entries ----
  class PooledObject {
   public:
    virtual ~PooledObject() = default;
    // The kind's enumerator name, the first half of the key.
    virtual std::string GetPoolType() const = 0;

    const engine::Template* prefab = nullptr;
    // Copies made during start-up.
    int initCount = 0;
    // Only GetSoundName reads it.
    std::string soundName;
  };
  class Reusable final : public PooledObject {
   public:
    std::string GetPoolType() const override { return ToString(type); }
    ReusableGameObjectType type = ReusableGameObjectType::None;
  };
  class Item final : public PooledObject {
   public:
    std::string GetPoolType() const override { return ToString(type); }
    ItemType type = ItemType::NONE;
  };

  // The two configuration lists, set up before Init (their entries always use sub-type 0). The layers
  // that register the pooled templates add their kinds with Configure while they register.
  std::vector<Reusable> reusablePool;
  std::vector<Item> itemPool;
  // Adds a start-up entry for `type` to reusablePool, or updates the entry of that kind already listed
  // (the templates are registered again on a retried loading). None and a missing template add nothing.
  void Configure(ReusableGameObjectType type, const engine::Template* prefab, int initCount);

  // The frame budget of the pre-filling, in seconds of real time.
  static constexpr double kFrameBudget = 1.0 / 60.0;

  // Starts pre-filling both lists, spread over frames within the frame budget; `onFinish` (may be empty)
  // is called when both are done. The keys of the lists are usable from then on. Init again starts over:
  // the earlier idle copies are destroyed and a pre-filling still running stops without its onFinish.
  void Init(std::function<void()> onFinish);

  // Adds a pool with no pre-made copies. Refused for None, a missing template or a key that is already
  // configured: the first template of a key stays for the whole run.
  void RegisterReusable(ReusableGameObjectType objType, int subType, const engine::Template* itemPrefab);
  // Destroys the key's idle copies and forgets the key (the template is not used).
  void UnRegisterReusable(ReusableGameObjectType objType, int subType, const engine::Template* itemPrefab);

  // An active copy (still a child of the pool's object), or nullptr with an error line for a key that
  // was never registered.
  engine::GameObject* Fetch(ReusableGameObjectType t, int subType = 0);
  engine::GameObject* Fetch(const std::string& t);
  // Back into the key's queue, inactive under the pool's object; an unknown key destroys the object.
  void Recycle(ReusableGameObjectType t, engine::GameObject* obj, int subType = 0);
  void Recycle(const std::string& t, engine::GameObject* obj);
  // Recycle on the pool when one lives. Views hand themselves back from their screen's teardown too,
  // and while the game quits the pool may be gone: then the object is destroyed, as an unknown key's
  // is, and no pool is made again for it.
  static void RecycleIfPooled(ReusableGameObjectType t, engine::GameObject* obj, int subType = 0);

  // The sound name of the key's configuration entry, or "".
  std::string GetSoundName(const std::string& type) const;

  static std::string Key(ReusableGameObjectType t, int subType);

  // Idle copies waiting under the key (0 for an unknown key).
  int IdleCount(const std::string& key) const;

 private:
  engine::Task Prefill(std::function<void()> onFinish);
  template <class Entry>
  engine::Task FillList(const std::vector<Entry>& list);
  engine::GameObject* MakeCopy(const engine::Template* prefab);

  std::map<std::string, const engine::Template*> mapping;
  std::map<std::string, std::deque<engine::Ref<engine::GameObject>>> pool;
  std::map<std::string, std::shared_ptr<PooledObject>> poolConfigs;
  engine::TaskHandle prefill;
};
