#pragma once

#include <functional>

#include "engine/math.h"

namespace engine {

// The display the canvases are laid out for, in pixels. Screen points have their origin at the
// bottom-left corner and y growing up (the window backend flips its own coordinates). Headless runs
// keep the reference portrait size unless a test or the app sets another.
class Screen {
 public:
  static int width();
  static int height();
  // Changes the size; canvases rescale at once. The safe area resets to the whole screen unless one
  // was set explicitly.
  static void SetSize(int width, int height);
  // The part of the screen not covered by notches and rounded corners (a setting on a desktop).
  static Rect safeArea();
  static void SetSafeArea(const Rect& area);
  static void ResetSafeArea();
  static float dpi();
  static void SetDpi(float dpi);

  // Screen point <-> world point: the world origin is the screen's centre, one unit a pixel.
  static Vector2 ScreenToWorld(Vector2 screen);
  static Vector2 WorldToScreen(Vector2 world);

  // Called after every size change (the canvas registry rescales its roots). One listener.
  static void SetSizeListener(std::function<void()> listener);
};

}  // namespace engine
