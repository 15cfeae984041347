#pragma once

#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class KeyCode { None, Escape, Return, Backspace };
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One pointer as the event system sees it in the current frame.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  TouchPhase phase = TouchPhase::Began;
};

// Raw input from the platform (the window backend or the test driver) and what the frame reads of
// it. Events queued between frames are taken, in order, at the start of the next frame's input
// phase; key presses read as "down" during exactly that frame.
class Input {
 public:
  // ---- fed by the platform -----------------------------------------------------------------
  static void QueuePointerDown(int pointerId, Vector2 screenPosition);
  static void QueuePointerMove(int pointerId, Vector2 screenPosition);
  static void QueuePointerUp(int pointerId, Vector2 screenPosition);
  // A turn of the mouse wheel or a touchpad's two-finger scroll with the pointer at `screenPosition`,
  // in notches of the wheel (fractions from a touchpad): y > 0 away from the player (towards the
  // start of a list), x > 0 to the right.
  static void QueueScroll(Vector2 screenPosition, Vector2 notches);
  static void QueueKeyDown(KeyCode key);
  // Text typed on the keyboard (UTF-8), for the focused input field.
  static void QueueText(const std::string& utf8);

  // ---- read by the game ----------------------------------------------------------------------
  // Off: only the first pointer that went down is followed until it lifts; others are ignored.
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);
  static bool GetKeyDown(KeyCode key);
  static const std::string& inputString();
  // Pointers currently down, in the order they went down.
  static int touchCount();
  static Touch GetTouch(int index);

  // ---- frame plumbing (the event system) ----------------------------------------------------
  struct PointerEvent {
    enum class Kind { Down, Move, Up, Scroll } kind;
    int pointerId;
    Vector2 position;
    Vector2 scroll;  // a scroll's notches
  };
  // Starts a frame's input: moves queued keys and text into the frame; returns the queued pointer
  // events, already filtered by the multitouch switch, with the moves of a pointer between two of its
  // other events merged into the last one. Scrolls go through as they came: no pointer is held down.
  static std::vector<PointerEvent> BeginFrame();
  // Forgets queued and held input (the multitouch switch stays).
  static void Reset();
};

}  // namespace engine
