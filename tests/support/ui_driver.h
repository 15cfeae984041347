#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"

namespace qmtest {

// Drives the real UI the way a player does, one frame at a time: taps, presses and drags at canvas
// points (root canvas units, origin at the screen centre) or at objects found by path
// ("Root/Dialog/Button"), typed text and the back key. Reads texts and lists what lies under a point.
// The frame step comes from the test (usually SceneTest's Step).
class UIDriver {
 public:
  explicit UIDriver(std::function<void()> stepFrame) : step_(std::move(stepFrame)) {}

  // ---- pointer ------------------------------------------------------------------------------
  void Tap(engine::Vector2 canvasPoint, int pointerId = 0);
  void Press(engine::Vector2 canvasPoint, int pointerId = 0);
  void MoveTo(engine::Vector2 canvasPoint, int pointerId = 0);
  void Release(engine::Vector2 canvasPoint, int pointerId = 0);
  // Presses at the first point, moves through the others one frame each, releases at the last.
  void Drag(const std::vector<engine::Vector2>& canvasPoints, int pointerId = 0);
  // Taps the centre of the object at `path`; false (and a test failure) when there is none.
  bool TapObject(std::string_view path, int pointerId = 0);
  // A player's tap on the centre of the component's object.
  void TapOn(const engine::Component* component, int pointerId = 0);
  // The mouse wheel turned with the pointer at the point, by notches (y > 0 away from the player;
  // fractions are a touchpad's scroll), then one frame.
  void Wheel(engine::Vector2 canvasPoint, engine::Vector2 notches);

  // ---- keys -----------------------------------------------------------------------------------
  void TypeText(const std::string& utf8);
  void PressBack();

  // ---- reading ------------------------------------------------------------------------------
  // The text of the Text on the object or below it ("" when none).
  std::string ReadText(std::string_view path) const;
  // Paths of the raycast targets under the point, top-most first.
  std::vector<std::string> ListUnder(engine::Vector2 canvasPoint) const;
  // The first root named like the path's first part, then down by names.
  static engine::GameObject* Find(std::string_view path);
  // The centre of an object's rectangle, in canvas units.
  static engine::Vector2 CenterOf(const engine::GameObject* object);

  static engine::Vector2 CanvasToScreen(engine::Vector2 canvasPoint);
  static engine::Vector2 ScreenToCanvas(engine::Vector2 screenPoint);

 private:
  std::function<void()> step_;
};

}  // namespace qmtest
