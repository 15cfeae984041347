/*
 * Holds the display's size, density and safe area in a service owned by the engine, which the
 * static functions look up on every call. A size change stores both dimensions, requests a redraw
 * if either differs and then tells the single listener.
 */
#include "engine/ui/screen.h"

#include <optional>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/redraw.h"

namespace engine {

namespace {
struct ScreenState final : EngineService {
  int width = 1080;
  int height = 1920;
  float dpi = 420.0f;
  std::optional<Rect> safeArea;
  std::function<void()> listener;
};
ScreenState& State() { return Engine::Get().service<ScreenState>(ServiceId::Screen); }
}  // namespace

std::unique_ptr<EngineService> MakeScreenService() { return std::make_unique<ScreenState>(); }

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }

void Screen::SetSize(int width, int height) {
  // A refused size leaves the old one in place and does not call the listener.
  if (width <= 0 || height <= 0) {
    Log::Warning("UI", "Ignoring screen size " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  auto& s = State();
  Redraw::Assign(s.width, width);
  Redraw::Assign(s.height, height);
  // Runs after both dimensions are stored, so the listener reads the new size, and runs even when
  // the size is unchanged.
  if (s.listener) s.listener();
}

Rect Screen::safeArea() {
  auto& s = State();
  return s.safeArea ? *s.safeArea : Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
}

void Screen::SetSafeArea(const Rect& area) { State().safeArea = area; }
void Screen::ResetSafeArea() { State().safeArea.reset(); }
float Screen::dpi() { return State().dpi; }
void Screen::SetDpi(float dpi) { State().dpi = dpi; }

// On a 1080 by 1920 screen the corner (0, 0) maps to (-540, -960).
Vector2 Screen::ScreenToWorld(Vector2 p) { return {p.x - width() * 0.5f, p.y - height() * 0.5f}; }
Vector2 Screen::WorldToScreen(Vector2 w) { return {w.x + width() * 0.5f, w.y + height() * 0.5f}; }

void Screen::SetSizeListener(std::function<void()> listener) { State().listener = std::move(listener); }

}  // namespace engine
