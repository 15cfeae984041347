/*
 * Translates one SDL event at a time: input is queued on Input as a side effect, while the return
 * value tells the window loop about quitting, resizing, pausing or resuming. Pointer positions
 * pass through ToScreenPoint, so the metrics handed in must match the window's current size. The
 * mouse is pointer 0 and fingers have ids from 1 up, which keeps their presses, moves and releases
 * apart.
 */
#include "engine/render/window_events.h"

#include <SDL2/SDL_touch.h>

#include "engine/ui/input.h"

namespace engine {

namespace {
// Fingers get pointer ids after the mouse's 0.
constexpr int kFirstFingerId = 1;
}  // namespace

Vector2 WindowEvents::ToScreenPoint(float x, float y, const WindowMetrics& m) {
  // Scales window units to pixels, then flips y. With a 540x960 window and a 1080x1920 drawable,
  // (100, 200) becomes (200, 1920 - 400 = 1520). A window size of zero uses a factor of 1 to avoid
  // dividing by it.
  float kx = m.windowWidth > 0 ? static_cast<float>(m.drawableWidth) / m.windowWidth : 1.0f;
  float ky = m.windowHeight > 0 ? static_cast<float>(m.drawableHeight) / m.windowHeight : 1.0f;
  return {x * kx, m.drawableHeight - y * ky};
}

WindowAction WindowEvents::Translate(const SDL_Event& e, const WindowMetrics& m) {
  switch (e.type) {
    case SDL_QUIT: return WindowAction::Quit;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        // SDL can send both events for a single resize, so the loop must cope with Resized
        // arriving twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: return WindowAction::Resized;
        // Minimising can also take the focus away, so Pause may come twice in a row, and likewise
        // Resume; handling them must be repeatable.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST: return WindowAction::Pause;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED: return WindowAction::Resume;
        case SDL_WINDOWEVENT_CLOSE: return WindowAction::Quit;
        default: return WindowAction::None;
      }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as fingers; their mouse copies would make a second pointer.
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return WindowAction::None;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        Input::QueuePointerDown(0, ToScreenPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y), m));
      } else {
        Input::QueuePointerUp(0, ToScreenPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y), m));
      }
      return WindowAction::None;
    case SDL_MOUSEMOTION:
      // Moves count only while the left button is held, so pointer 0 reports drags and not
      // hovering.
      if (!(e.motion.state & SDL_BUTTON_LMASK) || e.motion.which == SDL_TOUCH_MOUSEID) return WindowAction::None;
      Input::QueuePointerMove(0, ToScreenPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), m));
      return WindowAction::None;
    case SDL_MOUSEWHEEL: {
      // A touchpad's two-finger scroll comes as fractions of a notch; a "natural" scrolling setting
      // flips the wheel, and the event says so.
      Vector2 notches(e.wheel.preciseX, e.wheel.preciseY);
      // Both axes are negated, undoing the flip so that the queued scroll keeps one sign
      // convention whatever the user's setting.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = Vector2(-notches.x, -notches.y);
      // A wheel event without movement queues nothing.
      if (notches.x == 0 && notches.y == 0) return WindowAction::None;
      Input::QueueScroll(ToScreenPoint(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY), m),
                         notches);
      return WindowAction::None;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are normalised to the window.
      Vector2 p = ToScreenPoint(e.tfinger.x * m.windowWidth, e.tfinger.y * m.windowHeight, m);
      // The mask keeps the low 16 bits of SDL's 64-bit finger id, so the result fits an int and
      // lies in 1..65536, never on the mouse's 0. Down, move and up of one finger map to the same
      // id.
      int id = kFirstFingerId + static_cast<int>(e.tfinger.fingerId & 0xFFFF);
      if (e.type == SDL_FINGERDOWN) Input::QueuePointerDown(id, p);
      else if (e.type == SDL_FINGERUP) Input::QueuePointerUp(id, p);
      else Input::QueuePointerMove(id, p);
      return WindowAction::None;
    }
    case SDL_KEYDOWN:
      // Holding a key makes SDL repeat the event; dropping repeats queues one press per physical
      // press.
      if (e.key.repeat) return WindowAction::None;
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: Input::QueueKeyDown(KeyCode::Escape); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: Input::QueueKeyDown(KeyCode::Return); break;
        case SDLK_BACKSPACE: Input::QueueKeyDown(KeyCode::Backspace); break;
        default: break;
      }
      return WindowAction::None;
    // Typed characters come from here and not from key events, so keyboard layout and input
    // methods are already applied.
    case SDL_TEXTINPUT: Input::QueueText(e.text.text); return WindowAction::None;
    default: return WindowAction::None;
  }
}

}  // namespace engine
