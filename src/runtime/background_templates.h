#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The background templates: "Prefabs/Background/<name>" for every picture "Backgrounds/<name>.png"
// of the streaming assets, and the same kind of copy made from a downloaded bundle's picture. A copy
// is one world sprite covering the 1080 x 1920 reference screen at 100 pixels per unit. Copies of
// one picture share its decoded pixels while any of them lives.
class BackgroundTemplates {
 public:
  static void Register();
  // nullptr (with a log line) when the bytes are no picture.
  static engine::GameObject* BuildFromPng(const std::string& name, std::span<const std::uint8_t> bytes,
                                          engine::Transform* parent);
};
