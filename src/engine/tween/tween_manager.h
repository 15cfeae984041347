#pragma once

#include <cstdint>
#include <memory>

#include "engine/tween/tween_node.h"

namespace engine {

// Owns every running root tween and sequence; the engine steps them once a frame, in the frame's
// tween phase on its clocks, and its reset drops every tween with the scene. Walking the list while callbacks change it
// is a designed case: a tween created during a step is first stepped in the next frame; a tween killed during a step is
// not stepped again; the tween whose callback is running survives killing itself until its step returns.
class TweenManager {
 public:
  // Starts stepping `node` from the next Step on.
  static void Add(std::shared_ptr<TweenNode> node);

  // Moves every scaled tween by deltaTime and every unscaled one by unscaledDeltaTime (each times
  // its own time scale). A tween whose target is gone is dropped without callbacks.
  static void Step(float deltaTime, float unscaledDeltaTime);

  // Kills the root tweens bound to the target (the same rules as Tween::Kill); returns how many.
  static int Kill(std::uint64_t targetId, bool complete = false);
  static int KillAll(bool complete = false);

  // Root tweens still running (not killed, target alive).
  static int ActiveCount();
  // Drops every tween without any callback: for a scene reset between tests.
  static void Clear();
};

}  // namespace engine
