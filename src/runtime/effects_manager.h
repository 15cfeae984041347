#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/async_loader.h"
#include "core/singleton.h"
#include "runtime/reusable_game_object_type.h"

namespace engine {
struct Template;
}
class BaseEffect;
class ComboElementFlyEffect;

// The short pooled screen effects: the eight encouragements and the combo element. Templates come
// from "Prefabs/Effects/" and are registered with the reusable object pool, preloaded in the
// background after Init; a kind asked for before its template arrived is loaded on the spot.
class EffectsManager final : public Singleton<EffectsManager> {
 public:
  static constexpr const char* EFFECTS_PATH = "Prefabs/Effects/";

  // Calls onComplete at once, then loads the templates in the background; a second call only calls
  // onComplete.
  void Init(std::function<void()> onComplete);
  // A ready copy of the kind (its BaseEffect reset to the kind), or null.
  BaseEffect* GetEffect(ReusableGameObjectType type);
  // EffectGood + encIndex, clamped to EffectGood..EffectIncredible.
  BaseEffect* GetEncourageEffect(int encIndex);
  ComboElementFlyEffect* GetComboElementFlyEffect();

  // The table of kinds and template names, in load order.
  static const std::vector<std::pair<ReusableGameObjectType, std::string>>& EffectTable();
  bool IsLoading() const { return loader != nullptr; }

 private:
  void Register(ReusableGameObjectType type, const engine::Template* tmpl);

  std::unique_ptr<AsyncLoader<ReusableGameObjectType, const engine::Template*>> loader;
  std::map<ReusableGameObjectType, std::string> effectsMap;
  std::set<ReusableGameObjectType> loadedEffects;
  bool inited = false;
};
