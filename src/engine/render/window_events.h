#pragma once

#include <SDL2/SDL_events.h>

#include "engine/math.h"

namespace engine {

// Sizes of a window: its size in window coordinates (what mouse events report) and its drawable size
// in pixels (the screen the canvases are laid out for; larger on high-density displays).
struct WindowMetrics {
  int windowWidth = 540;
  int windowHeight = 960;
  int drawableWidth = 540;
  int drawableHeight = 960;
};

// What an event asks of the window loop besides input.
enum class WindowAction { None, Quit, Resized, Pause, Resume };

// Turns SDL events into the engine's input: the left mouse button (and fingers) become pointers in
// screen points (pixels, origin bottom-left), Escape and the Android back key the back key, Return
// and Backspace their keys, typed text the input string.
class WindowEvents {
 public:
  static WindowAction Translate(const SDL_Event& event, const WindowMetrics& metrics);
  // A point in window coordinates (origin top-left) as a screen point.
  static Vector2 ToScreenPoint(float x, float y, const WindowMetrics& metrics);
};

}  // namespace engine
