/*
 * Lays out child tweens and callbacks on a timeline, then plays it by moving a playhead. The
 * placing methods ask CanPlace first and keep entries_ sorted by start and duration up to date.
 * Render turns loop and loop time into playhead moves, Sweep cuts each move at child starts and
 * ends, and SweepForwardTo or SweepBackwardTo brings the children to each cut. Callbacks can kill
 * the sequence in mid-sweep, so killed() is tested again after the steps that may run them.
 */
#include "engine/tween/sequence_node.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine {

namespace {

constexpr const char* TAG = "Tween";

}  // namespace

// A null pointer means a step without a node, such as an interval; a pointer to an empty
// shared_ptr is a bad node and is refused. A killed sequence refuses without a warning.
bool SequenceNode::CanPlace(const std::shared_ptr<TweenNode>* node) const {
  if (killed()) return false;
  if (started()) {
    Log::Warning(TAG, "a sequence that has started cannot take more steps");
    return false;
  }
  if (!node) return true;
  const auto& n = *node;
  if (!n || n.get() == this || n->nested() || n->started() || n->killed()) {
    Log::Warning(TAG, "a tween can join one sequence, before it starts");
    return false;
  }
  return true;
}

void SequenceNode::Place(double at, Entry entry) {
  at = std::max(0.0, at);
  entry.start = at;
  double end = at;
  if (entry.node) {
    auto& n = *entry.node;
    // Endless loops must go before FullDuration() is read below, or the sequence would get an
    // infinite duration.
    if (n.loops < 0) {
      Log::Warning(TAG, "endless loops inside a sequence play once");
      n.loops = 1;
    }
    if (n.speedBased) {
      Log::Warning(TAG, "speed-based tweens inside a sequence take their speed as a duration");
      n.speedBased = false;
    }
    // From here TweenManager treats the node as gone from its own list, so only the sequence moves
    // it.
    n.MarkNested();
    end = at + n.FullDuration();
  }
  // upper_bound puts a new entry behind those with the same start, which keeps the placing order.
  auto pos =
      std::upper_bound(entries_.begin(), entries_.end(), at, [](double t, const Entry& e) { return t < e.start; });
  entries_.insert(pos, std::move(entry));
  // This is the step's start, not its end: after a 1 second tween is appended at 2, Join also
  // places at 2, and a joined 3 second tween makes the duration 5.
  lastPlacedAt_ = at;
  duration = static_cast<float>(std::max<double>(duration, end));
}

// lastPlacedAt_ is not shifted, so the callers set it to 0 afterwards, directly or through Place.
void SequenceNode::ShiftAll(double by) {
  for (auto& e : entries_) e.start += by;
  duration = static_cast<float>(duration + by);
}

bool SequenceNode::Append(const std::shared_ptr<TweenNode>& node) {
  if (!CanPlace(&node)) return false;
  Place(duration, Entry{0.0, node, {}, false});
  return true;
}

bool SequenceNode::Join(const std::shared_ptr<TweenNode>& node) {
  if (!CanPlace(&node)) return false;
  Place(lastPlacedAt_, Entry{0.0, node, {}, false});
  return true;
}

bool SequenceNode::Insert(double at, const std::shared_ptr<TweenNode>& node) {
  if (!CanPlace(&node)) return false;
  Place(at, Entry{0.0, node, {}, false});
  return true;
}

bool SequenceNode::Prepend(const std::shared_ptr<TweenNode>& node) {
  if (!CanPlace(&node)) return false;
  // The shift comes before Place so that the new step is not moved along with the others.
  ShiftAll(node->FullDuration() > 0 && std::isfinite(node->FullDuration()) ? node->FullDuration() : 0.0);
  Place(0.0, Entry{0.0, node, {}, false});
  return true;
}

bool SequenceNode::AppendInterval(double seconds) {
  if (!CanPlace(nullptr)) return false;
  // The gap counts as the last step: with duration 2 and an interval of 1, Join places at 2 and
  // Append at 3.
  lastPlacedAt_ = duration;
  duration = static_cast<float>(duration + std::max(0.0, seconds));
  return true;
}

bool SequenceNode::PrependInterval(double seconds) {
  if (!CanPlace(nullptr)) return false;
  ShiftAll(std::max(0.0, seconds));
  lastPlacedAt_ = 0.0;
  return true;
}

bool SequenceNode::AppendCallback(Callback callback) {
  if (!CanPlace(nullptr)) return false;
  Place(duration, Entry{0.0, nullptr, std::move(callback), false});
  return true;
}

bool SequenceNode::InsertCallback(double at, Callback callback) {
  if (!CanPlace(nullptr)) return false;
  Place(at, Entry{0.0, nullptr, std::move(callback), false});
  return true;
}

bool SequenceNode::PrependCallback(Callback callback) {
  if (!CanPlace(nullptr)) return false;
  Place(0.0, Entry{0.0, nullptr, std::move(callback), false});
  return true;
}

void SequenceNode::Kill(bool withCallbacks) {
  if (killed()) return;
  // Children die first: the container's own OnKill is the last word.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (auto node = entries_[i].node) node->Kill(withCallbacks);
  }
  TweenNode::Kill(withCallbacks);
}

void SequenceNode::ResetPass() {
  TweenNode::ResetPass();
  localTime_ = 0.0;
  for (auto& e : entries_) {
    e.fired = false;
    if (e.node && !e.node->killed()) e.node->ResetPass();
  }
}

void SequenceNode::Render(int previousLoop, int loopIndex, double loopTime, bool forward, bool withCallbacks) {
  const double length = std::max(0.0f, duration);
  auto forwardPass = [this](int loop) { return loopType == LoopType::Restart || loop % 2 == 0; };
  // Odd yoyo loops run the playhead backwards: with length 3, loop time 1 lies at 2.
  auto localOf = [&](int loop, double t) { return forwardPass(loop) ? t : length - t; };
  if (!forward) {
    Sweep(localTime_, localOf(loopIndex, loopTime), false);
    return;
  }
  // With Restart, length 2, the playhead at 1.5 and a step to 0.3 of the next loop, the sweeps are
  // 1.5 to 2, silently 2 to 0, then 0 to 0.3.
  if (loopIndex > previousLoop) {
    // Finish the loop under way; loops skipped over by one huge step fire nothing.
    Sweep(localTime_, forwardPass(previousLoop) ? length : 0.0, withCallbacks);
    if (killed()) return;
    if (forwardPass(loopIndex)) {
      // A restart shows the start state again (a yoyo's way back has already got there); then the
      // children's callbacks are due again on this pass.
      if (loopType == LoopType::Restart) Sweep(length, 0.0, false);
      for (auto& e : entries_) {
        e.fired = false;
        if (e.node && !e.node->killed()) e.node->ResetPass();
      }
      localTime_ = 0.0;
    } else {
      localTime_ = length;
    }
  }
  Sweep(localTime_, localOf(loopIndex, loopTime), withCallbacks);
}

void SequenceNode::Sweep(double from, double to, bool withCallbacks) {
  std::vector<double> cuts;
  // Cuts lie strictly inside the move by an epsilon; the target is added once at the end, so
  // rounding makes no tiny extra step there.
  const double lo = std::min(from, to) + TWEEN_TIME_EPSILON;
  const double hi = std::max(from, to) - TWEEN_TIME_EPSILON;
  for (const auto& e : entries_) {
    if (e.start > lo && e.start < hi) cuts.push_back(e.start);
    if (e.node) {
      double end = e.start + e.node->FullDuration();
      if (end > lo && end < hi) cuts.push_back(end);
    }
  }
  if (from <= to) {
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(to);
    for (double x : cuts) {
      localTime_ = x;
      SweepForwardTo(x, withCallbacks);
      if (killed()) return;
    }
  } else {
    std::sort(cuts.begin(), cuts.end(), std::greater<>());
    cuts.push_back(to);
    for (double x : cuts) {
      localTime_ = x;
      SweepBackwardTo(x);
      if (killed()) return;
    }
  }
}

void SequenceNode::SweepForwardTo(double x, bool withCallbacks) {
  // Running children first, so one that ends at x completes before one that starts at x begins.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (!e.node) {
        if (pass == 0 || e.fired || x < e.start - TWEEN_TIME_EPSILON) continue;
        // Set before the call, and also on a silent sweep, so a callback passed silently is not
        // made up for later in the same pass.
        e.fired = true;
        if (withCallbacks && e.callback) e.callback();
        if (killed()) return;
        continue;
      }
      // The copy keeps the child alive while its own callbacks run.
      auto node = e.node;
      if (node->killed() || node->started() != (pass == 0)) continue;
      if (!node->target.Alive()) {
        node->Kill(false);
        continue;
      }
      const double local = x - e.start;
      if (!node->started()) {
        if (local < -TWEEN_TIME_EPSILON) continue;
        // A child with length waits until the playhead is past its start: placed at 1 and lasting
        // 0.5, it is held at the cut at 1 and runs at 1.5. A child of zero length runs right at
        // its start.
        if (local <= 0.0 && node->FullDuration() > 0.0) continue;
      } else if (node->completed() && local >= node->FullDuration()) {
        continue;
      }
      node->GoTo(local, withCallbacks);
      if (killed()) return;
    }
  }
}

// Goes from last to first, so where several children drive one value the earliest writes last and
// its state stands. Callback entries are skipped: moving back fires none.
void SequenceNode::SweepBackwardTo(double x) {
  for (std::size_t i = entries_.size(); i-- > 0;) {
    Entry& e = entries_[i];
    if (!e.node) continue;
    auto node = e.node;
    if (node->killed() || (!node->started() && node->Position() <= 0.0)) continue;
    if (!node->target.Alive()) {
      node->Kill(false);
      continue;
    }
    node->GoTo(std::max(0.0, x - e.start), false);
  }
}

}  // namespace engine
