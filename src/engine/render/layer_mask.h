#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The named layers of the project (0..31). Objects carry a layer number; cameras draw the layers in
// their culling mask. "Default" (0) and "UI" (5) are built in; the game names its own render layers
// at start-up with SetLayerName.
class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;

  // -1 for a name no layer has.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // Out-of-range layers are refused with a log line.
  static void SetLayerName(int layer, std::string name);
  // The mask of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr std::uint32_t Bit(int layer) { return layer >= 0 && layer < kLayerCount ? (1u << layer) : 0u; }
};

}  // namespace engine
