/*
 * Keeps the 32 layer names in an engine service and turns names into layer numbers and bit masks;
 * a slot with an empty name counts as unnamed.
 */
#include "engine/render/layer_mask.h"

#include <array>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

namespace {

struct LayersState final : EngineService {
  std::array<std::string, LayerMask::kLayerCount> names{"Default", "TransparentFX", "Ignore Raycast",
                                                        "",        "Water",         "UI"};
};

std::array<std::string, LayerMask::kLayerCount>& Names() {
  return Engine::Get().service<LayersState>(ServiceId::Layers).names;
}

}  // namespace

std::unique_ptr<EngineService> MakeLayersService() { return std::make_unique<LayersState>(); }

// Empty is refused first, because unnamed slots hold empty strings and would match. Of two layers
// with the same name, the lower number is found.
int LayerMask::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < kLayerCount; ++i) {
    if (names[i] == name) return i;
  }
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Names()[layer];
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Warning("Render", "No layer " + std::to_string(layer) + " to name " + name);
    return;
  }
  Names()[layer] = std::move(name);
}

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  // An unknown name gives -1, for which Bit is 0; with the built-in names, "Default" and "UI" give
  // 1 | 32 = 33.
  for (auto n : names) mask |= Bit(NameToLayer(n));
  return mask;
}

}  // namespace engine
