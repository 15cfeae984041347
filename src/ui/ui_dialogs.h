#pragma once

// The UI shell's templates (waiting overlay, top bar, prompt layer, tab bar, flying rewards) and the
// blur behind pop-ups, registered at start-up in one call.
class UIDialogs {
 public:
  static void Register();
};
