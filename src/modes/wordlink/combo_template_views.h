#pragma once

#include <functional>
#include <string>
#include <utility>

#include "core/component_base.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/easing.h"
#include "engine/tween/sequence.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_polyline.h"

namespace engine {
class Animation;
}

// Parts of the combo feedback that the templates are made of and no code drives: the combo points
// button with its counter, and the line of a linked path with its touch point.
class ComboPointsView : public ComponentBase {
 public:
  engine::Ref<engine::Button> comboButton;
  engine::Ref<engine::Text> comboText;
  engine::Ref<engine::RectTransform> comboElementIcon;
};

class LineView : public ComponentBase {
 public:
  engine::Ref<engine::UIPolyline> linkLine;
  engine::Ref<engine::RectTransform> touchPointTrans;
};

// A combo element that drops in, idles, and jumps or flies to a place. Nothing creates one yet:
// Create answers none, and the base's moves do nothing.
class BaseElementView : public ComponentBase {
 public:
  using Callback = std::function<void()>;

  virtual void Recycle() {}
  virtual void Enter() {}
  virtual void Idle() {}
  virtual void JumpOutbackTo(engine::Vector3 /*toWorldPos*/, float /*delay*/, Callback /*onComplete*/) {}
  virtual void FlyTo(engine::Vector3 /*toWorldPos*/, float /*delay*/, Callback /*onComplete*/) {}

  engine::Ref<engine::Animation> elementAnim;

 protected:
  static constexpr float JUMP_SECONDS = 0.45f;
  // The jump clip lifts the element for 13 frames at 60 a second before it moves.
  static constexpr float JUMP_LIFT = 13.0f / 60.0f;
  static constexpr float FLY_SECONDS = 0.5f;

  // The drop clip with the idle clip queued after it; the idle clip alone.
  void PlayEnter(const std::string& drop, const std::string& idle);
  void PlayIdle(const std::string& idle);
  // After `delay` (owned by the view): the jump clip, the idle one queued, and the move to the target
  // over JUMP_SECONDS from JUMP_LIFT on, y with yEase; then onComplete.
  void Jump(const std::string& jump, const std::string& idle, engine::Ease yEase, engine::Vector3 toWorldPos,
            float delay, Callback onComplete);
  // After `delay`: x linear and y OutSine to the target over FLY_SECONDS; then onComplete.
  void Fly(engine::Vector3 toWorldPos, float delay, Callback onComplete);

  engine::Sequence move;
  engine::TaskHandle moveWait;

 private:
  // Stops the running move (and its wait) and starts a new one at `at` seconds into it.
  void StartMove(engine::Vector3 toWorldPos, float delay, float at, float seconds, engine::Ease yEase, Callback onStart,
                 Callback onComplete);
};

// The clips and the jump's easing that tell one element from another.
template <class Clips>
class ClipElementView : public BaseElementView {
 public:
  void Recycle() override {}
  void Enter() override { PlayEnter(Clips::DROP, Clips::IDLE); }
  void Idle() override { PlayIdle(Clips::IDLE); }
  void JumpOutbackTo(engine::Vector3 toWorldPos, float delay, Callback onComplete) override {
    Jump(Clips::JUMP, Clips::IDLE, Clips::JUMP_Y_EASE, toWorldPos, delay, std::move(onComplete));
  }
  void FlyTo(engine::Vector3 toWorldPos, float delay, Callback onComplete) override {
    Fly(toWorldPos, delay, std::move(onComplete));
  }
};

struct HamburgerClips {
  static constexpr const char* DROP = "anim_HamburgerElement_drop";
  static constexpr const char* IDLE = "anim_HamburgerElement_idle";
  static constexpr const char* JUMP = "anim_HamburgerElement_jump";
  static constexpr engine::Ease JUMP_Y_EASE = engine::Ease::Linear;
};

// As the hamburger, but its jump falls with OutSine.
struct CoffeeClips {
  static constexpr const char* DROP = "anim_CoffeeElement_drop";
  static constexpr const char* IDLE = "anim_CoffeeElement_idle";
  static constexpr const char* JUMP = "anim_CoffeeElement_jump";
  static constexpr engine::Ease JUMP_Y_EASE = engine::Ease::OutSine;
};

class HamburgerElementView : public ClipElementView<HamburgerClips> {
 public:
  static HamburgerElementView* Create(engine::RectTransform*, engine::Vector3) { return nullptr; }
};

class CoffeeElementView : public ClipElementView<CoffeeClips> {
 public:
  static CoffeeElementView* Create(engine::RectTransform*, engine::Vector3) { return nullptr; }
};
