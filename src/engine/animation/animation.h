#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/component.h"
#include "engine/tween/color_bindings.h"

namespace engine {

class Animation;
class Transform;

enum class QueueMode { CompleteOthers, PlayNow };

// One clip on one player: its name there, time, speed and wrap mode. Owned by its Animation and
// destroyed with it; do not keep a pointer past the frame (keep the player's Ref and the name).
class AnimationState {
 public:
  const std::string& name() const { return name_; }
  const AnimationClip& clip() const { return *clip_; }
  const ClipPtr& clipPtr() const { return clip_; }
  float length() const { return clip_->length(); }
  bool enabled() const { return enabled_; }

  float time() const { return static_cast<float>(time_); }
  // Shows the pose of that time at once, whether or not the state is playing and before anything
  // later in the frame can deactivate the object: time = length jumps to the end pose.
  void SetTime(float seconds);
  float normalizedTime() const;
  void SetNormalizedTime(float t);

  // Negative plays backwards.
  float speed = 1.0f;
  WrapMode wrapMode;

 private:
  friend class Animation;
  AnimationState(Animation* owner, std::string name, ClipPtr clip)
      : wrapMode(clip->wrapMode()), owner_(owner), name_(std::move(name)), clip_(std::move(clip)) {}

  Animation* owner_;  // the owner outlives its states
  std::string name_;
  ClipPtr clip_;
  double time_ = 0.0;  // summed frame deltas: double, so that a clip ends on its exact frame
  bool enabled_ = false;
  bool fromStart_ = false;  // events at the starting time are due (just played or rewound)
};

// The clip player: named states in the order they were added, one default clip. Play(name) stops
// the others; a clip queued with CompleteOthers starts when nothing else plays any more. Playing
// states advance in the frame's clip phase on the game clock (or the real one when
// `unscaledTime`), and only while the component is enabled on an active object.
//
// Event listeners are owned by the player; a listener given an owner is skipped once that owner is
// gone. A listener may destroy the player's object: the player stops at once.
class Animation : public Component {
 public:
  Animation();
  // Its states (the same clips, which are shared read-only data, with their speeds and wrap modes),
  // default clip and listeners; none plays: a copy starts as a new player does. Its tracks bind to
  // the copy's own objects.
  Animation(const Animation& other);
  ~Animation() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  // Drops the listeners owned inside the copy (their closures act on the original).
  void RemapReferences(const CloneMap& map) override;

  bool playAutomatically = true;
  bool unscaledTime = false;

  // --- states ---
  // Adds the clip as a state named `name` (the clip's own name when empty); a state of that name
  // gets the new clip. Returns the state.
  AnimationState* AddClip(ClipPtr clip, std::string name = "");
  void RemoveClip(std::string_view name);
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  AnimationState* GetState(std::string_view name) const;
  AnimationState* operator[](std::string_view name) const { return GetState(name); }
  // The first state, in order, whose name ends with `suffix`.
  AnimationState* FindStateWithSuffix(std::string_view suffix) const;
  AnimationState* StateAt(int index) const;

  // The default clip (added as a state when it is not one yet).
  void SetClip(ClipPtr clip);
  const AnimationClip* clip() const { return defaultClip_.get(); }

  // --- playing ---
  // Play the default clip / the named state, stopping (and rewinding) every other state. A state
  // already playing goes on from where it is; a stopped one plays from its time. False when there
  // is no such state.
  bool Play();
  bool Play(std::string_view name);
  // CompleteOthers: plays from its start once no state plays any more (at once when none does).
  // PlayNow: rewinds it and plays it at once, stopping the others.
  AnimationState* PlayQueued(std::string_view name, QueueMode mode = QueueMode::CompleteOthers);
  // Stopping rewinds; the pose stays as last shown.
  void Stop();
  void Stop(std::string_view name);
  void Rewind();
  void Rewind(std::string_view name);
  // Shows the pose of every playing state at its time now.
  void Sample();
  bool IsPlaying(std::string_view name) const;
  bool isPlaying() const;

  // --- events ---
  using EventListener = std::function<void(const AnimationEvent&)>;
  int AddEventListener(EventListener listener, Object* owner = nullptr);
  void RemoveEventListener(int id);

  // --- stepping ---
  // Advances the playing states by deltaTime x speed: events passed, wrap, the new pose.
  void Advance(double deltaTime);
  // The clip phase: every live player on an active object, by its clock.
  static void StepAll(double deltaTime, double unscaledDeltaTime);
  // Forgets every player (engine reset, after the scene is gone).
  static void ClearAll();

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  friend class AnimationState;
  struct Binding {
    Ref<Transform> transform;
    Ref<Component> colour;
    const ColorBindings::Binding* colourBinding = nullptr;
  };
  struct Listener {
    int id;
    EventListener fn;
    Ref<Object> owner;
    bool hasOwner;
    bool removed = false;
  };

  void SampleState(const AnimationState& state, double time);
  void ApplyTrack(const AnimationTrack& track, float time);
  Binding* Bind(const AnimationTrack& track);
  // Fires the clip's events in the time span passed; false when a listener destroyed the player.
  bool FireEvents(AnimationState& state, double from, double to);
  void StartQueued();

  std::vector<std::unique_ptr<AnimationState>> states_;
  ClipPtr defaultClip_;
  std::deque<std::string> queue_;
  std::unordered_map<const AnimationTrack*, Binding> bindings_;
  std::vector<Listener> listeners_;
  int nextListenerId_ = 1;
  bool hasStarted_ = false;
};

}  // namespace engine
