/*
 * Plays a user's input into the engine: each pointer, text or key call queues one event and runs
 * step_ so that a frame handles it. Points come in canvas units and are turned into screen pixels
 * on the way in. Objects are found by path from the engine's roots, and a tap on one goes to the
 * centre of its rectangle.
 */
#include "support/ui_driver.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace qmtest {

namespace {
// The first root canvas sets the scale for every conversion here; with none, canvas and world
// units are the same.
float RootScale() {
  for (engine::Canvas* c : engine::UISystem::Canvases()) {
    if (c->isRootCanvas()) return c->scaleFactor();
  }
  return 1.0f;
}
}  // namespace

// Canvas units are scaled to world units first: at scale 2, (100, 50) is world (200, 100).
// ScreenToCanvas undoes the steps in reverse.
engine::Vector2 UIDriver::CanvasToScreen(engine::Vector2 p) { return engine::Screen::WorldToScreen(p * RootScale()); }
engine::Vector2 UIDriver::ScreenToCanvas(engine::Vector2 p) { return engine::Screen::ScreenToWorld(p) / RootScale(); }

void UIDriver::Press(engine::Vector2 p, int id) {
  engine::Input::QueuePointerDown(id, CanvasToScreen(p));
  step_();
}

void UIDriver::MoveTo(engine::Vector2 p, int id) {
  engine::Input::QueuePointerMove(id, CanvasToScreen(p));
  step_();
}

void UIDriver::Release(engine::Vector2 p, int id) {
  engine::Input::QueuePointerUp(id, CanvasToScreen(p));
  step_();
}

void UIDriver::Wheel(engine::Vector2 p, engine::Vector2 notches) {
  engine::Input::QueueScroll(CanvasToScreen(p), notches);
  step_();
}

// Takes two frames, so the UI sees the press before the release.
void UIDriver::Tap(engine::Vector2 p, int id) {
  Press(p, id);
  Release(p, id);
}

void UIDriver::TapOn(const engine::Component* c, int id) { Tap(CenterOf(c->gameObject()), id); }

// Three points take four frames: press, two moves, then a release where the last move ended. A
// single point is a plain tap.
void UIDriver::Drag(const std::vector<engine::Vector2>& points, int id) {
  if (points.empty()) return;
  Press(points.front(), id);
  for (std::size_t i = 1; i < points.size(); ++i) MoveTo(points[i], id);
  Release(points.back(), id);
}

bool UIDriver::TapObject(std::string_view path, int id) {
  engine::GameObject* o = Find(path);
  if (!o) {
    // Does not stop the test, so the caller can still act on the false.
    ADD_FAILURE() << "no object at " << path;
    return false;
  }
  Tap(CenterOf(o), id);
  return true;
}

void UIDriver::TypeText(const std::string& utf8) {
  engine::Input::QueueText(utf8);
  step_();
}

void UIDriver::PressBack() {
  engine::Input::QueueKeyDown(engine::KeyCode::Escape);
  step_();
}

std::string UIDriver::ReadText(std::string_view path) const {
  engine::GameObject* o = Find(path);
  if (!o) return "";
  auto* t = o->GetComponentInChildren<engine::Text>(true);
  return t ? t->text() : "";
}

std::vector<std::string> UIDriver::ListUnder(engine::Vector2 p) const {
  std::vector<std::string> out;
  for (const auto& hit : engine::UISystem::RaycastAll(CanvasToScreen(p))) out.push_back(hit.gameObject->Path());
  return out;
}

// "Root/Dialog/Button" looks for a root "Root", then "Dialog/Button" below it. If that root lacks
// the child, later roots of the same name are tried too.
engine::GameObject* UIDriver::Find(std::string_view path) {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const auto& root : engine::Engine::Get().roots()) {
    if (root->name() != head) continue;
    if (slash == std::string_view::npos) return root.get();
    if (engine::GameObject* o = root->FindChild(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

engine::Vector2 UIDriver::CenterOf(const engine::GameObject* o) {
  auto* rt = o->transformAs<engine::RectTransform>();
  // An object without a RectTransform has no rectangle, so its position stands in for the centre.
  engine::Vector2 world = rt ? rt->worldRect().center() : o->transform()->position().xy();
  return world / RootScale();
}

}  // namespace qmtest
