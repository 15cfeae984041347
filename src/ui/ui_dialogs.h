#pragma once

// The UI shell's templates (waiting overlay, top bar, prompt layer, tab bar, flying rewards), registered
// at start-up in one call.
class UIDialogs {
 public:
  static void Register();
};
