#pragma once

// What the runtime's screens need at start-up, in one call: their templates registered by path,
// and dialog sounds played through the audio manager.
class RuntimeDialogs {
 public:
  static void Register();
};
