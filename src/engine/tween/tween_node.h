#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "engine/object.h"
#include "engine/tween/easing.h"

namespace engine {

enum class LoopType { Restart, Yoyo };
// Which clock moves a tween: the scaled game clock, or real time that ignores the time scale.
enum class UpdateType { Scaled, Unscaled };

// What a tween is bound to: its owner. The id names the target for Kill(target); the object (when
// set) is held weakly and checked at every step, and a target that is gone ends its tweens without any
// callback. `isAlive` is an extra check for targets that are not scene objects. An unowned tween runs
// until it completes or is killed: only services that outlive every screen ask for one, by name.
struct TweenTarget {
  std::uint64_t id = 0;
  Ref<Object> object;
  std::function<bool()> isAlive;

  // Explicit, so that an owner is never left out by writing `{}`.
  explicit TweenTarget() = default;

  static TweenTarget Of(const Object* target) {
    TweenTarget t;
    if (target) {
      t.id = target->instanceId();
      t.object = Ref<Object>(const_cast<Object*>(target));
    }
    return t;
  }
  // A target that is not a scene object: `id` for Kill(id), `alive` asked at every step.
  static TweenTarget Custom(std::uint64_t id, std::function<bool()> alive) {
    TweenTarget t;
    t.id = id;
    t.isAlive = std::move(alive);
    return t;
  }
  static TweenTarget Unowned() { return TweenTarget(); }

  bool IsNone() const { return id == 0 && !object && !isAlive; }
  bool Alive() const { return !object.IsDestroyed() && (!isAlive || isAlive()); }
};

// Times closer than this are the same moment. Frame deltas summed over many frames drift by a few
// ulps; without the tolerance a tween could finish one frame late.
inline constexpr double TWEEN_TIME_EPSILON = 1e-5;

// One timed element of a timeline: a tweener or a sequence. Its playhead runs from 0 to
// FullDuration() (delay included) and is moved only by GoTo, so a large step and many small ones
// end in the same state and fire the same callbacks.
//
// Lifetime: the TweenManager owns root nodes, a sequence owns its children; callers hold weak
// handles (Tween). Callbacks are owned by the node and destroyed with it, never while they run.
class TweenNode : public std::enable_shared_from_this<TweenNode> {
 public:
  using Callback = std::function<void()>;

  virtual ~TweenNode() = default;
  TweenNode(const TweenNode&) = delete;
  TweenNode& operator=(const TweenNode&) = delete;

  // --- settings (made before the node starts) ---
  float delay = 0.0f;
  float duration = 0.0f;  // one loop; for a speed-based tweener, the speed until it starts
  int loops = 1;          // -1 loops for ever
  LoopType loopType = LoopType::Restart;
  Ease ease = DEFAULT_EASE;
  UpdateType updateType = UpdateType::Scaled;
  float timeScale = 1.0f;
  bool speedBased = false;
  TweenTarget target;
  Callback onStart;         // the first time the playhead leaves the delay
  Callback onUpdate;        // after every step that moved the value
  Callback onStepComplete;  // at the end of every loop
  Callback onComplete;      // at the end of the last loop
  Callback onKill;          // when killed, after OnComplete on a normal end

  virtual bool IsSequence() const { return false; }

  // Delay plus all loops; infinity for endless loops.
  double FullDuration() const;
  double Position() const { return position_; }
  int CompletedLoops() const { return completedLoops_; }

  bool started() const { return started_; }
  bool completed() const { return completed_; }
  bool killed() const { return killed_; }
  bool paused = false;
  bool nested() const { return nested_; }

  // Moves the playhead to t (clamped to [0, FullDuration()]). Forward moves fire the callbacks when
  // withCallbacks; a move backwards (a yoyo pass of an enclosing sequence) only renders.
  void GoTo(double t, bool withCallbacks);
  // Jumps to the end value and runs OnComplete (when withCallbacks and not yet completed). An
  // endless tween jumps to the end of its current forward loop.
  void CompleteNow(bool withCallbacks);
  // Marks the node (and everything nested in it) dead; OnKill runs inside the call when
  // withCallbacks. Killing twice does nothing.
  virtual void Kill(bool withCallbacks);

  // Forgets that this pass of the playhead started or completed, so the next forward pass of an
  // enclosing sequence fires the callbacks again. Start values stay captured.
  virtual void ResetPass();

  // A node placed into a sequence is driven by it from then on.
  void MarkNested() { nested_ = true; }

 protected:
  TweenNode() = default;

  // Called once, when the playhead first leaves the delay: read start values here.
  virtual void Capture() {}
  // Shows the state of loop `loopIndex` at `loopTime` seconds into it. `previousLoop` is the loop
  // shown before (sequences finish a loop before starting the next).
  virtual void Render(int previousLoop, int loopIndex, double loopTime, bool forward, bool withCallbacks) = 0;
  bool captured_ = false;

 private:
  // Counts loops done up to `upTo`, running OnStepComplete for each; false when that killed us.
  bool FireStepCompletes(int upTo, bool withCallbacks);

  double position_ = 0.0;
  int shownLoop_ = 0;
  int completedLoops_ = 0;
  bool started_ = false;
  bool completed_ = false;
  bool killed_ = false;
  bool nested_ = false;
};

}  // namespace engine
