/*
 * Hands out pooled screen effects and sees to it that the template of a kind is registered with
 * the pool first. There are two ways to that point: the background loader started by Init, and a
 * direct load inside GetEffect. Both record the kind in loadedEffects, which keeps one from
 * repeating the work of the other. After that GetEffect fetches a copy from the pool and resets
 * it, and the two narrower getters build on it.
 */
#include "runtime/effects_manager.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "runtime/base_effect.h"
#include "runtime/combo_element_fly_effect.h"
#include "runtime/reusable_game_object_manager.h"

using Kind = ReusableGameObjectType;

const std::vector<std::pair<Kind, std::string>>& EffectsManager::EffectTable() {
  static const std::vector<std::pair<Kind, std::string>> table = {
      {Kind::EffectGood, "Encourage/Good"},           {Kind::EffectGreat, "Encourage/Great"},
      {Kind::EffectBrilliant, "Encourage/Brilliant"}, {Kind::EffectWonderful, "Encourage/Wonderful"},
      {Kind::EffectAmazing, "Encourage/Amazing"},     {Kind::EffectExcellent, "Encourage/Excellent"},
      {Kind::EffectFantastic, "Encourage/Fantastic"}, {Kind::EffectIncredible, "Encourage/Incredible"},
      {Kind::ComboElement, "ComboElementFlyEffect"},
  };
  return table;
}

void EffectsManager::Init(std::function<void()> onComplete) {
  if (onComplete) onComplete();
  // A retried loading must not drop the loader while its first run still loads.
  if (inited) return;
  inited = true;
  // Filled before the loader starts, because the loading function looks up its path here.
  for (const auto& [kind, name] : EffectTable()) effectsMap[kind] = name;
  loader = std::make_unique<AsyncLoader<Kind, const engine::Template*>>();
  // With null as the default, the loading callback can tell a template that did not arrive from a
  // real one and skip it.
  loader->SetDefaultRes(nullptr);
  loader->SetLoadingFunc(
      [this](const Kind& kind) { return engine::Resources::LoadAsync(EFFECTS_PATH + effectsMap[kind]); });
  loader->SetLoadingCallback([this](const Kind& kind) {
    const engine::Template* tmpl = loader->GetResFromCacheOrDefault(kind);
    // GetEffect may have handled this kind while the background load was still running, and then
    // the pool must not get it twice.
    if (tmpl && !loadedEffects.count(kind)) {
      Register(kind, tmpl);
      loadedEffects.insert(kind);
    }
  });
  loader->SetLoadingCompleteCallback([this] {
    // Dropping the loader from inside its own callback would end the task under our feet.
    Delay(0.0, [this] {
      // By the time this delayed call runs the loader may already be gone, hence the check.
      // Resetting it also turns IsLoading false.
      if (loader) loader->Stop();
      loader.reset();
    });
  });
  for (const auto& [kind, name] : EffectTable()) loader->TryLoad(kind);
  loader->Start(this);
}

// The sub-index 0 has to match the one GetEffect passes to Fetch.
void EffectsManager::Register(Kind type, const engine::Template* tmpl) {
  if (ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance()) pool->RegisterReusable(type, 0, tmpl);
}

BaseEffect* EffectsManager::GetEffect(Kind type) {
  if (!loadedEffects.count(type)) {
    // Marked before the load, so a kind without a template logs its error once and later calls go
    // straight to the pool.
    loadedEffects.insert(type);
    // The table, not effectsMap: a kind may be asked for before Init filled the map.
    const auto& table = EffectTable();
    auto it = std::find_if(table.begin(), table.end(), [type](const auto& row) { return row.first == type; });
    const engine::Template* tmpl = it == table.end() ? nullptr : engine::Resources::Load(EFFECTS_PATH + it->second);
    if (!tmpl) engine::Log::Error("EffectsManager", "load failed");
    if (tmpl) Register(type, tmpl);
  }
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  engine::GameObject* copy = pool ? pool->Fetch(type, 0) : nullptr;
  if (!copy) return nullptr;
  auto* effect = copy->GetComponent<BaseEffect>();
  if (effect) effect->Reset(type);
  return effect;
}

// The sum is done on enum values, so the encouragement kinds have to stay next to each other, from
// EffectGood to EffectIncredible. An index of -3 gives EffectGood.
BaseEffect* EffectsManager::GetEncourageEffect(int encIndex) {
  const int kind = std::clamp(static_cast<int>(Kind::EffectGood) + encIndex, static_cast<int>(Kind::EffectGood),
                              static_cast<int>(Kind::EffectIncredible));
  return GetEffect(static_cast<Kind>(kind));
}

ComboElementFlyEffect* EffectsManager::GetComboElementFlyEffect() {
  BaseEffect* effect = GetEffect(Kind::ComboElement);
  auto* combo = dynamic_cast<ComboElementFlyEffect*>(effect);
  // A copy that is no combo element goes straight back.
  if (effect && !combo) effect->Recycle();
  return combo;
}
