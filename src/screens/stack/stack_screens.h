#pragma once

// The Stack screens' templates (puzzle, level clear, hall, map), registered with the resources at
// start-up so scene routing can push them by name.
class StackScreens {
 public:
  static void Register();
};
