#include "engine/render/window_events.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/input.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  e.button.which = 0;
  return e;
}

class WindowEventsTest : public qmtest::SceneTest {
 protected:
  qmtest::ScreenSizeGuard screenGuard_;
};

// A click in window coordinates lands on the button at the canvas point it covers, on a plain
// window and on a high-density one whose drawable is twice its window size.
TEST_F(WindowEventsTest, MouseClicksMapToCanvasPointsAtTwoWindowSizes) {
  struct Case {
    WindowMetrics metrics;
    int clickX, clickY;  // window coordinates, origin top-left
  };
  // The button sits at canvas (300, 600), 200 x 200 units. On a 540 x 960 screen (scale 0.5) its
  // centre is screen pixel (420, 780): window (420, 180); on a 1080 x 1920 drawable behind a
  // 540 x 960 window (scale 1), screen pixel (840, 1560): window (420, 180) again.
  const Case cases[] = {
      {{540, 960, 540, 960}, 420, 180},
      {{540, 960, 1080, 1920}, 420, 180},
  };
  for (const Case& c : cases) {
    Screen::SetSize(c.metrics.drawableWidth, c.metrics.drawableHeight);
    GameObject* root = Canvas::CreateCanvasObject("Root", 0);
    auto* image = qmtest::MakeImage("Button", root->transform(), {200, 200}, {300, 600});
    auto* button = image->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    Step();

    Vector2 screen = WindowEvents::ToScreenPoint(static_cast<float>(c.clickX), static_cast<float>(c.clickY), c.metrics);
    Vector2 canvas = qmtest::UIDriver::ScreenToCanvas(screen);
    EXPECT_NEAR(canvas.x, 300, 1) << c.metrics.drawableWidth;
    EXPECT_NEAR(canvas.y, 600, 1) << c.metrics.drawableWidth;

    EXPECT_EQ(WindowEvents::Translate(Mouse(SDL_MOUSEBUTTONDOWN, c.clickX, c.clickY), c.metrics), WindowAction::None);
    Step();
    WindowEvents::Translate(Mouse(SDL_MOUSEBUTTONUP, c.clickX, c.clickY), c.metrics);
    Step();
    EXPECT_EQ(clicks, 1) << c.metrics.drawableWidth;
    // A click beside it (window x 200: canvas x -140 or less) misses.
    WindowEvents::Translate(Mouse(SDL_MOUSEBUTTONDOWN, 200, c.clickY), c.metrics);
    Step();
    WindowEvents::Translate(Mouse(SDL_MOUSEBUTTONUP, 200, c.clickY), c.metrics);
    Step();
    EXPECT_EQ(clicks, 1);
    DestroyImmediate(root);
  }
}

TEST_F(WindowEventsTest, KeysTextAndWindowChangesBecomeEngineInputAndActions) {
  WindowMetrics m;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  WindowEvents::Translate(key, m);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "é");
  WindowEvents::Translate(text, m);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_EQ(Input::inputString(), "é");

  SDL_Event w{};
  w.type = SDL_WINDOWEVENT;
  const std::pair<Uint8, WindowAction> table[] = {
      {SDL_WINDOWEVENT_MINIMIZED, WindowAction::Pause},      {SDL_WINDOWEVENT_FOCUS_LOST, WindowAction::Pause},
      {SDL_WINDOWEVENT_RESTORED, WindowAction::Resume},      {SDL_WINDOWEVENT_CLOSE, WindowAction::Quit},
      {SDL_WINDOWEVENT_SIZE_CHANGED, WindowAction::Resized},
  };
  for (auto [event, action] : table) {
    w.window.event = event;
    EXPECT_EQ(WindowEvents::Translate(w, m), action) << static_cast<int>(event);
  }
  // Mouse buttons other than the left one, and mouse copies of touches, are no pointers.
  SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  right.button.button = SDL_BUTTON_RIGHT;
  SDL_Event copy = Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  copy.button.which = SDL_TOUCH_MOUSEID;
  WindowEvents::Translate(right, m);
  WindowEvents::Translate(copy, m);
  EXPECT_TRUE(Input::BeginFrame().empty());
  Input::Reset();
}

// The wheel and a touchpad's scroll come as scrolls at the pointer's canvas point, in notches or
// fractions of one, turned back when the system flips them.
TEST_F(WindowEventsTest, TheWheelBecomesAScrollWhereThePointerIs) {
  const WindowMetrics m{540, 960, 1080, 1920};
  Screen::SetSize(m.drawableWidth, m.drawableHeight);
  const struct {
    float x, y;
    Uint32 direction;
    Vector2 notches;
  } cases[] = {{0, -1, SDL_MOUSEWHEEL_NORMAL, {0, -1}},
               {0, 0.25f, SDL_MOUSEWHEEL_NORMAL, {0, 0.25f}},
               {0.5f, -2, SDL_MOUSEWHEEL_FLIPPED, {-0.5f, 2}}};
  for (const auto& c : cases) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseX = c.x;
    e.wheel.preciseY = c.y;
    e.wheel.x = static_cast<Sint32>(c.x);
    e.wheel.y = static_cast<Sint32>(c.y);
    e.wheel.direction = c.direction;
    e.wheel.mouseX = 420;
    e.wheel.mouseY = 180;
    EXPECT_EQ(WindowEvents::Translate(e, m), WindowAction::None);
    const auto events = Input::BeginFrame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Input::PointerEvent::Kind::Scroll);
    EXPECT_EQ(events[0].scroll, c.notches);
    EXPECT_EQ(events[0].position, WindowEvents::ToScreenPoint(420, 180, m));
  }
  Input::Reset();
}

}  // namespace
}  // namespace engine
