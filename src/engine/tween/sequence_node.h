#pragma once

#include <memory>
#include <vector>

#include "engine/tween/tween_node.h"

namespace engine {

// A timeline of nodes and callbacks placed at times. Its playhead moves every child to the matching
// local time; a step that crosses a child's start or end is cut there, so a child that ends inside
// the step completes before the next one starts, and a frame's leftover time goes on into the next
// child in the same frame.
//
// Children are owned by the sequence. The layout is fixed once the sequence starts: placing
// anything into a started sequence is refused with a warning.
class SequenceNode final : public TweenNode {
 public:
  SequenceNode() { ease = Ease::Linear; }
  bool IsSequence() const override { return true; }

  // Each returns false (placing nothing) for a node that is null, already placed or started, killed,
  // or this sequence itself; or when this sequence has started.
  bool Append(const std::shared_ptr<TweenNode>& node);
  bool Join(const std::shared_ptr<TweenNode>& node);
  bool Insert(double at, const std::shared_ptr<TweenNode>& node);
  bool Prepend(const std::shared_ptr<TweenNode>& node);
  bool AppendInterval(double seconds);
  bool PrependInterval(double seconds);
  bool AppendCallback(Callback callback);
  bool InsertCallback(double at, Callback callback);
  bool PrependCallback(Callback callback);

  void Kill(bool withCallbacks) override;
  void ResetPass() override;

 protected:
  void Render(int previousLoop, int loopIndex, double loopTime, bool forward, bool withCallbacks) override;

 private:
  struct Entry {
    double start = 0.0;
    std::shared_ptr<TweenNode> node;  // or else a callback
    Callback callback;
    bool fired = false;
  };

  bool CanPlace(const std::shared_ptr<TweenNode>* node) const;
  void Place(double at, Entry entry);
  void ShiftAll(double by);
  void Sweep(double from, double to, bool withCallbacks);
  void SweepForwardTo(double x, bool withCallbacks);
  void SweepBackwardTo(double x);

  std::vector<Entry> entries_;  // by start time; equal starts keep the order they were placed in
  double lastPlacedAt_ = 0.0;   // where Join places
  double localTime_ = 0.0;      // the playhead inside the current loop
};

}  // namespace engine
