#include "engine/ui/input.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

namespace {
struct InputState final : EngineService {
  std::vector<Input::PointerEvent> queued;
  std::vector<KeyCode> queuedKeys;
  std::string queuedText;
  std::vector<KeyCode> frameKeys;
  std::string frameText;
  std::vector<Touch> touches;  // down pointers, in press order
  bool multiTouch = true;
  int followed = -1;  // with multitouch off: the one pointer followed, -1 when none is down
};
InputState& State() { return Engine::Get().service<InputState>(ServiceId::Input); }
}  // namespace

std::unique_ptr<EngineService> MakeInputService() { return std::make_unique<InputState>(); }

void Input::QueuePointerDown(int id, Vector2 p) { State().queued.push_back({PointerEvent::Kind::Down, id, p, {}}); }
void Input::QueuePointerMove(int id, Vector2 p) { State().queued.push_back({PointerEvent::Kind::Move, id, p, {}}); }
void Input::QueuePointerUp(int id, Vector2 p) { State().queued.push_back({PointerEvent::Kind::Up, id, p, {}}); }
void Input::QueueScroll(Vector2 p, Vector2 notches) {
  State().queued.push_back({PointerEvent::Kind::Scroll, 0, p, notches});
}
void Input::QueueKeyDown(KeyCode key) { State().queuedKeys.push_back(key); }
void Input::QueueText(const std::string& utf8) { State().queuedText += utf8; }

bool Input::multiTouchEnabled() { return State().multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { State().multiTouch = enabled; }

bool Input::GetKeyDown(KeyCode key) {
  const auto& k = State().frameKeys;
  return std::find(k.begin(), k.end(), key) != k.end();
}

const std::string& Input::inputString() { return State().frameText; }
int Input::touchCount() { return static_cast<int>(State().touches.size()); }
Touch Input::GetTouch(int index) {
  const auto& t = State().touches;
  return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}

std::vector<Input::PointerEvent> Input::BeginFrame() {
  auto& s = State();
  s.frameKeys = std::move(s.queuedKeys);
  s.queuedKeys.clear();
  s.frameText = std::move(s.queuedText);
  s.queuedText.clear();
  // Lifted pointers leave the touch list; the rest become stationary until they move.
  std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : s.touches) t.phase = TouchPhase::Stationary;

  std::vector<PointerEvent> events;
  auto queued = std::move(s.queued);
  s.queued.clear();
  for (const auto& e : queued) {
    if (e.kind == PointerEvent::Kind::Scroll) {
      events.push_back(e);
      continue;
    }
    auto it =
        std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == e.pointerId; });
    bool isDown = it != s.touches.end() && it->phase != TouchPhase::Ended;
    if (e.kind == PointerEvent::Kind::Down) {
      if (isDown) continue;  // a second press of a pointer already down is noise
      if (!s.multiTouch) {
        if (s.followed >= 0) continue;
        s.followed = e.pointerId;
      }
      if (it != s.touches.end()) s.touches.erase(it);
      s.touches.push_back({e.pointerId, e.position, TouchPhase::Began});
    } else {
      if (!isDown) continue;  // moves and lifts of pointers not followed are ignored
      it->position = e.position;
      if (e.kind == PointerEvent::Kind::Up) {
        it->phase = TouchPhase::Ended;
        if (s.followed == e.pointerId) s.followed = -1;
      } else if (it->phase != TouchPhase::Began) {
        it->phase = TouchPhase::Moved;
      }
    }
    if (e.kind == PointerEvent::Kind::Move) {
      // A fast mouse queues many moves a frame; only where the pointer ended up matters, so a move
      // right after another of the same pointer replaces it.
      auto last = std::find_if(events.rbegin(), events.rend(),
                               [&](const PointerEvent& p) { return p.pointerId == e.pointerId; });
      if (last != events.rend() && last->kind == PointerEvent::Kind::Move) {
        last->position = e.position;
        continue;
      }
    }
    events.push_back(e);
  }
  return events;
}

void Input::Reset() {
  // The multitouch switch is the game's setting, not input: it survives.
  bool multi = State().multiTouch;
  State() = InputState();
  State().multiTouch = multi;
}

}  // namespace engine
