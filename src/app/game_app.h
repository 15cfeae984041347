#pragma once

class GameRuntime;

// What the game executable (and the whole-game tests and benchmarks) set up before the first frame:
// the hooks through which the runtime's start-up reaches the layers above it (their templates,
// floating layers, the dormant modes' player data), and the runtime object with its start-up on.
class GameApp {
 public:
  // Sets the hooks; safe to call again.
  static void Install();
  // Install, then the runtime object, which runs the start-up from its first frame on.
  static GameRuntime* Boot();
  // The command line's auto-play (Debug builds): switched on once loading is complete, and played
  // on from the hall.
  static void StartAutoPlay();
  // Clears what Install set (tests, after the engine is reset).
  static void Uninstall();
};
