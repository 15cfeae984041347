#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The pooled flying rewards ("Prefabs/Fly/<kind name>"): coin, energy, letter coin and the three hints
// (each with its glow and its "Ani-Shop-Hint" clip).
class FlyTemplates {
 public:
  static void Register();
  // Configures a pool for every fly kind (a kind already configured keeps its template).
  static void RegisterPools();
};
