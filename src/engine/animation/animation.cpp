/*
 * Plays keyframed clips on a game object and the objects below it. StepAll walks a shared list of
 * players and gives each active one its time step; Advance moves the enabled state on, fires the
 * events it passed, writes the pose through SampleState, Bind and ApplyTrack, and starts a queued
 * clip when the last one ends. Listeners and activation callbacks run in the middle of this and
 * may destroy the player, so the code holds a Ref to itself and checks it after such calls. Track
 * targets are cached by track address, so changing clips clears that cache.
 */
#include "engine/animation/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace engine {

namespace {

constexpr const char* TAG = "Animation";

// Allocated once and not freed, so no static destructor runs on the list at exit.
std::vector<Ref<Animation>>& Players() {
  static auto* players = new std::vector<Ref<Animation>>();
  return *players;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Times closer than this are one moment: frame deltas summed over many frames drift by a few ulps.
constexpr double CLIP_TIME_EPSILON = 1e-6;

// The time a state shows: inside [0, length] by its wrap mode.
float WrappedTime(double time, double length, WrapMode mode) {
  if (length <= 0.0) return 0.0f;
  if (mode == WrapMode::Loop) {
    // fmod keeps the sign of the time: with length 2, time 5 gives 1, and -0.5 stays -0.5 until
    // the length is added to make 1.5.
    double t = std::fmod(time, length);
    if (t < 0.0) t += length;
    // A loop that has just come round shows its end pose: time = length is the end, not the start.
    if (t < CLIP_TIME_EPSILON && time > CLIP_TIME_EPSILON) t = length;
    return static_cast<float>(t);
  }
  return static_cast<float>(std::clamp(time, 0.0, length));
}

}  // namespace

// --- AnimationState ---

void AnimationState::SetTime(float seconds) {
  time_ = seconds;
  // Cleared so that an event exactly at this time does not fire on the next step; the jump itself
  // fires no events either.
  fromStart_ = false;
  owner_->SampleState(*this, time_);
}

float AnimationState::normalizedTime() const {
  float len = length();
  return len > 0.0f ? static_cast<float>(time_ / len) : 0.0f;
}

void AnimationState::SetNormalizedTime(float t) { SetTime(t * length()); }

// --- Animation ---

Animation::Animation() { Players().emplace_back(this); }

// States are rebuilt because each points back to its owner. The queue, bindings and hasStarted_
// keep their initial values, and the id counter is carried over so that new ids do not clash with
// those of the copied listeners.
Animation::Animation(const Animation& other)
    : Component(other),
      playAutomatically(other.playAutomatically),
      unscaledTime(other.unscaledTime),
      defaultClip_(other.defaultClip_),
      nextListenerId_(other.nextListenerId_) {
  for (const auto& s : other.states_) {
    auto state = std::unique_ptr<AnimationState>(new AnimationState(this, s->name_, s->clip_));
    state->speed = s->speed;
    state->wrapMode = s->wrapMode;
    states_.push_back(std::move(state));
  }
  for (const Listener& l : other.listeners_) {
    if (!l.removed && (!l.hasOwner || l.owner.Get())) listeners_.push_back(l);
  }
  Players().emplace_back(this);
}

void Animation::RemapReferences(const CloneMap& map) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.hasOwner && map.Contains(l.owner.Get()); });
}

// The player's list entry stays behind as an empty Ref; erasing it here would shift the indices
// StepAll may be walking.
Animation::~Animation() = default;

AnimationState* Animation::AddClip(ClipPtr clip, std::string name) {
  if (!clip) return nullptr;
  if (name.empty()) name = clip->name();
  if (AnimationState* existing = GetState(name)) {
    // Swapped in place: pointers to the state stay good, and its time, speed and playing flag
    // carry on with the new clip.
    existing->clip_ = std::move(clip);
    existing->wrapMode = existing->clip_->wrapMode();
    bindings_.clear();
    return existing;
  }
  states_.push_back(std::unique_ptr<AnimationState>(new AnimationState(this, std::move(name), std::move(clip))));
  return states_.back().get();
}

void Animation::RemoveClip(std::string_view name) {
  std::erase_if(states_, [name](const auto& s) { return s->name() == name; });
  std::erase(queue_, std::string(name));
  bindings_.clear();  // tracks of a dropped clip may be freed; their addresses could come back
}

AnimationState* Animation::GetState(std::string_view name) const {
  for (const auto& s : states_) {
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

AnimationState* Animation::FindStateWithSuffix(std::string_view suffix) const {
  for (const auto& s : states_) {
    if (EndsWith(s->name(), suffix)) return s.get();
  }
  return nullptr;
}

AnimationState* Animation::StateAt(int index) const {
  return index >= 0 && index < GetClipCount() ? states_[static_cast<std::size_t>(index)].get() : nullptr;
}

void Animation::SetClip(ClipPtr clip) {
  defaultClip_ = clip;
  if (!clip) return;
  for (const auto& s : states_) {
    if (s->clipPtr() == clip) return;
  }
  AddClip(std::move(clip));
}

bool Animation::Play() {
  if (!defaultClip_) return false;
  for (const auto& s : states_) {
    if (s->clipPtr() == defaultClip_) return Play(s->name());
  }
  return false;
}

bool Animation::Play(std::string_view name) {
  AnimationState* state = GetState(name);
  if (!state) {
    Log::Warning(TAG, "no clip named \"" + std::string(name) + "\" on " + gameObject()->name());
    return false;
  }
  queue_.clear();
  for (const auto& s : states_) {
    if (s.get() == state || !s->enabled_) continue;
    s->enabled_ = false;
    s->time_ = 0.0f;
  }
  if (!state->enabled_) {
    // The one place that enables a state, and the others are disabled by now, so at most one plays
    // at a time.
    state->enabled_ = true;
    // A clip starting at 0 still owes its events at 0; one resumed at 0.4 does not.
    state->fromStart_ = state->time_ == 0.0f;
  }
  return true;
}

AnimationState* Animation::PlayQueued(std::string_view name, QueueMode mode) {
  AnimationState* state = GetState(name);
  if (!state) {
    Log::Warning(TAG, "no clip named \"" + std::string(name) + "\" on " + gameObject()->name());
    return nullptr;
  }
  if (mode == QueueMode::PlayNow || !isPlaying()) {
    // Play leaves a state that is already playing where it is, so restarting it needs this rewind
    // first.
    Rewind(name);
    Play(name);
  } else {
    queue_.emplace_back(name);
  }
  return state;
}

void Animation::Stop() {
  queue_.clear();
  for (const auto& s : states_) {
    s->enabled_ = false;
    s->time_ = 0.0f;
  }
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* s = GetState(name)) {
    s->enabled_ = false;
    s->time_ = 0.0f;
  }
}

void Animation::Rewind() {
  for (const auto& s : states_) {
    s->time_ = 0.0f;
    s->fromStart_ = true;
  }
}

void Animation::Rewind(std::string_view name) {
  if (AnimationState* s = GetState(name)) {
    s->time_ = 0.0f;
    s->fromStart_ = true;
  }
}

void Animation::Sample() {
  for (const auto& s : states_) {
    if (s->enabled_) SampleState(*s, s->time_);
  }
}

bool Animation::IsPlaying(std::string_view name) const {
  AnimationState* s = GetState(name);
  return s && s->enabled_;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled_; });
}

int Animation::AddEventListener(EventListener listener, Object* owner) {
  int id = nextListenerId_++;
  // hasOwner is kept apart because an empty Ref cannot tell a listener without an owner from one
  // whose owner is gone.
  listeners_.push_back(Listener{id, std::move(listener), Ref<Object>(owner), owner != nullptr});
  return id;
}

void Animation::RemoveEventListener(int id) {
  for (auto& l : listeners_) {
    // Marked, not erased: FireEvents may be walking the list by index, and it erases marked
    // entries after its loop.
    if (l.id == id) l.removed = true;
  }
}

void Animation::Start() {
  hasStarted_ = true;
  if (playAutomatically && defaultClip_ && !isPlaying()) Play();
}

void Animation::OnEnable() {
  // The first enable comes before a template has added its clips; Start covers that one.
  if (!hasStarted_ || !playAutomatically || !defaultClip_) return;
  for (const auto& s : states_) {
    if (s->clipPtr() == defaultClip_ && !s->enabled_) {
      Rewind(s->name());
      Play(s->name());
      return;
    }
  }
}

void Animation::Advance(double deltaTime) {
  Ref<Animation> self(this);
  bool ended = false;
  // By index, since a listener may add or remove states; each state has its own allocation, so s
  // stays put when the vector grows.
  for (std::size_t i = 0; i < states_.size(); ++i) {
    AnimationState& s = *states_[i];
    if (!s.enabled_) continue;
    const double length = s.length();
    const double from = s.time_;
    double to = from + deltaTime * s.speed;
    bool ends = false;
    if (s.wrapMode == WrapMode::Once) {
      // With length 1, a step from 0.95 to 1.05 is cut to 1, and a sum that drifted to 0.9999999
      // ends now rather than a frame later.
      if (s.speed >= 0.0f && to >= length - CLIP_TIME_EPSILON) {
        to = length;
        ends = true;
      } else if (s.speed < 0.0f && to <= CLIP_TIME_EPSILON) {
        to = 0.0;
        ends = true;
      }
    } else if (s.wrapMode == WrapMode::ClampForever) {
      to = std::clamp(to, 0.0, length);
    }
    // Stored before the events fire, so listeners see the new time. A Loop keeps its unwrapped
    // total here; FireEvents and WrappedTime fold it.
    s.time_ = to;
    if (!FireEvents(s, from, to) || !self) return;
    if (i >= states_.size() || states_[i].get() != &s || !s.enabled_) continue;  // a listener changed the states
    SampleState(s, s.time_);
    if (!self) return;
    if (ends) {
      // Done after the end pose is written, so the reset to 0 does not show and the next Play
      // begins at the start.
      s.enabled_ = false;
      s.time_ = 0.0;
      ended = true;
    }
  }
  if (ended && !isPlaying()) StartQueued();
}

void Animation::StartQueued() {
  while (!queue_.empty()) {
    std::string next = std::move(queue_.front());
    queue_.pop_front();
    if (AnimationState* s = GetState(next)) {
      std::deque<std::string> rest = std::move(queue_);
      Rewind(next);
      Play(next);  // clears the queue; the rest waits behind this one
      queue_ = std::move(rest);
      // Shows the first pose in this same step instead of leaving the old end pose for a frame;
      // events at 0 fire on the next Advance.
      SampleState(*s, 0.0f);
      return;
    }
  }
}

bool Animation::FireEvents(AnimationState& state, double from, double to) {
  const auto& events = state.clip().events();
  const bool inclusive = state.fromStart_;
  // Used up even when nobody is listening, so a listener added later does not get the starting
  // events.
  state.fromStart_ = false;
  if (events.empty() || listeners_.empty()) return true;
  const double length = state.length();
  const double eps = CLIP_TIME_EPSILON;
  // The spans of the clip's own time passed this step, in the order passed. A later span starts
  // where a loop came round, so an event at its start is due there.
  std::vector<std::pair<double, double>> spans;
  if (state.wrapMode == WrapMode::Loop && length > 0.0) {
    const bool forwards = to >= from;
    double a = from;
    // With length 2, a step from 1.5 to 4.5 gives (1.5, 2), (0, 2) and (0, 0.5). The cap bounds
    // the work when one step covers very many rounds of a short clip.
    for (int guard = 0; guard < 64; ++guard) {
      if (forwards) {
        double base = std::floor((a + eps) / length) * length;
        double b = std::min(to, base + length);
        spans.emplace_back(a - base, b - base);
        if (b >= to - eps) break;
        a = b;
      } else {
        // Picks the round that ends at a, so going backwards a new round begins at the length:
        // with length 2, a step from 0.5 to -1 gives (0.5, 0) and (2, 1).
        double base = std::ceil((a - eps) / length) * length - length;
        double b = std::max(to, base);
        spans.emplace_back(a - base, b - base);
        if (b <= to + eps) break;
        a = b;
      }
    }
  } else {
    spans.emplace_back(from, to);
  }
  // A loop that came round exactly at the last step's end has its start still due.
  const bool cameRound = state.wrapMode == WrapMode::Loop && to >= from && from > eps && spans.front().first < eps;
  Ref<Animation> self(this);
  bool first = true;
  for (auto [a, b] : spans) {
    const bool fromEdge = inclusive || !first || cameRound;
    for (const auto& e : events) {
      const double t = e.time;
      // The start is normally left out and the end included, so an event at 0.5 fires in the step
      // from 0 to 0.5 and not again from 0.5 to 1.
      bool due = a <= b ? (t > a + eps || (fromEdge && t >= a - eps)) && t <= b + eps
                        : (t < a - eps || (fromEdge && t <= a + eps)) && t >= b - eps;
      if (!due) continue;
      // Fixed before the calls: a listener added by another one first hears the next event.
      const std::size_t count = listeners_.size();
      for (std::size_t i = 0; i < count; ++i) {
        if (listeners_[i].removed || (listeners_[i].hasOwner && !listeners_[i].owner)) continue;
        EventListener fn = listeners_[i].fn;  // a copy: the listener may remove itself or add others
        fn(e);
        if (!self) return false;
      }
    }
    first = false;
  }
  std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
  return true;
}

Animation::Binding* Animation::Bind(const AnimationTrack& track) {
  // Creates an empty entry on first use. The Ref turns empty when the target is destroyed, and the
  // path is then looked up again; a path not found is retried on each sample.
  Binding& b = bindings_[&track];
  if (!b.transform) {
    Transform* root = transform();
    b.transform = track.path.empty() ? root : root->Find(track.path);
    b.colour = nullptr;
    b.colourBinding = nullptr;
  }
  if (!b.transform) return nullptr;
  if ((track.property == TrackProperty::Alpha || track.property == TrackProperty::Color) && !b.colour) {
    b.colour = ColorBindings::FindOn(*b.transform->gameObject(), &b.colourBinding);
  }
  return &b;
}

void Animation::ApplyTrack(const AnimationTrack& track, float time) {
  Binding* b = Bind(track);
  if (!b) return;
  Transform* t = b->transform.Get();
  const KeyValue v = track.Evaluate(time);
  switch (track.property) {
    case TrackProperty::LocalPosition: t->SetLocalPosition({v[0], v[1], v[2]}); break;
    case TrackProperty::Scale: t->SetLocalScale({v[0], v[1], v[2]}); break;
    case TrackProperty::RotationZ: t->SetLocalRotationZ(v[0]); break;
    case TrackProperty::Alpha:
      if (Component* c = b->colour.Get(); c && b->colourBinding) {
        // Replaces alpha alone, so the red, green and blue set by other code or an earlier track
        // stay.
        b->colourBinding->set(*c, b->colourBinding->get(*c).WithAlpha(v[0]));
      }
      break;
    case TrackProperty::Color:
      if (Component* c = b->colour.Get(); c && b->colourBinding) b->colourBinding->set(*c, {v[0], v[1], v[2], v[3]});
      break;
    case TrackProperty::Active: t->gameObject()->SetActive(v[0] > 0.5f); break;
  }
}

void Animation::SampleState(const AnimationState& state, double time) {
  Ref<Animation> self(this);
  const float at = WrappedTime(time, state.length(), state.wrapMode);
  ClipPtr clip = state.clipPtr();  // keeps the tracks alive if an activation callback drops the state
  for (const auto& track : clip->tracks()) {
    ApplyTrack(track, at);
    if (!self) return;  // an activation destroyed us
  }
}

void Animation::StepAll(double deltaTime, double unscaledDeltaTime) {
  auto& players = Players();
  // Players made during the pass land behind this count and first step in the next call; an index
  // also stays valid when the vector reallocates.
  const std::size_t count = players.size();
  bool anyGone = false;
  for (std::size_t i = 0; i < count; ++i) {
    Animation* a = players[i].Get();
    if (!a) {
      anyGone = true;
      continue;
    }
    if (!a->isActiveAndEnabled()) continue;
    a->Advance(a->unscaledTime ? unscaledDeltaTime : deltaTime);
  }
  if (anyGone) std::erase_if(players, [](const Ref<Animation>& r) { return !r; });
}

void Animation::ClearAll() { Players().clear(); }

}  // namespace engine
