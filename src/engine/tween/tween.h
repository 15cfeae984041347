#pragma once

#include <memory>

#include "engine/tween/tween_node.h"

namespace engine {

// A weak handle to a running tween or sequence. Holding one never keeps the tween alive: once it
// has completed, been killed or lost its target, the handle reads as inactive and every call on it
// does nothing. Setters return the handle so that a tween can be set up in one expression; make
// them before the tween starts (a sequence fixes the layout of its steps when they are placed).
//
// Callbacks are stored in the tween and destroyed with it. A callback that touches a scene object
// should hold a Ref to it, or be on a tween whose target is that object (a destroyed target ends
// the tween without any callback).
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::weak_ptr<TweenNode> node) : node_(std::move(node)) {}

  // --- state ---
  // Not yet completed or killed, and its target (if any) still exists.
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  explicit operator bool() const { return IsActive(); }
  // Seconds of one loop, or of all loops (infinity when endless); the delay is not counted. A
  // speed-based tween knows its duration only once it has started.
  float Duration(bool includeLoops = true) const;
  // Seconds played since the delay ended, all loops counted.
  float Elapsed() const;
  int CompletedLoops() const;

  // --- control ---
  // Kill(false): OnKill runs inside the call, OnComplete never. Kill(true): the tween jumps to its
  // end value, runs OnComplete, then OnKill. A tween placed in a sequence is controlled through
  // the sequence: killing it alone is refused with a warning.
  void Kill(bool complete = false);
  void Pause();
  void Play();

  // --- settings ---
  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // loops -1 repeats for ever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUpdate(UpdateType type);
  Tween& SetTimeScale(float scale);
  // The end value is an offset from the value at start.
  Tween& SetRelative(bool relative = true);
  // The duration given at creation is a speed in units per second.
  Tween& SetSpeedBased(bool speedBased = true);
  // Binds the tween to an object: Kill(target) reaches it, and the object's end ends it silently.
  Tween& SetTarget(TweenTarget target);
  // Runs from the given end value back to the current one; the target jumps to the from-value now.
  Tween& From(bool isRelative = false);

  Tween& OnStart(TweenNode::Callback callback);
  Tween& OnUpdate(TweenNode::Callback callback);
  Tween& OnStepComplete(TweenNode::Callback callback);
  Tween& OnComplete(TweenNode::Callback callback);
  Tween& OnKill(TweenNode::Callback callback);

  // The node, while it exists (for placing it in a sequence).
  std::shared_ptr<TweenNode> Lock() const { return node_.lock(); }
  bool operator==(const Tween& other) const { return Lock() == other.Lock(); }

 protected:
  std::weak_ptr<TweenNode> node_;
};

}  // namespace engine
