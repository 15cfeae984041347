/*
 * Builds clips and reads values out of them. The typed builder methods turn their keys into
 * four-float values and go through AddTrack, which sorts them, while Event inserts into an ordered
 * list. Evaluate and length rely on that order: one does a binary search over the keys, the other
 * looks just at the last entry of each list.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>

namespace engine {

namespace {

KeyValue Of(Vector3 v) { return {v.x, v.y, v.z, 0.0f}; }
KeyValue Of(float v) { return {v, 0.0f, 0.0f, 0.0f}; }
KeyValue Of(Color c) { return {c.r, c.g, c.b, c.a}; }
KeyValue Of(bool b) { return {b ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f}; }

template <class T>
AnimationTrack MakeTrack(std::string path, TrackProperty property, KeyInterpolation interpolation,
                         std::vector<std::pair<float, T>> keys) {
  AnimationTrack track{std::move(path), property, interpolation, {}};
  track.keys.reserve(keys.size());
  for (const auto& [time, value] : keys) track.keys.push_back({time, Of(value)});
  return track;
}

}  // namespace

KeyValue AnimationTrack::Evaluate(float time) const {
  if (keys.empty()) return {};
  // With both ends handled here, the search below finds a key that has another one before it.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Finds the first key strictly later than the time, so of two keys at the same time the second
  // counts from that moment on, which makes a sudden jump.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  if (interpolation == KeyInterpolation::Constant || property == TrackProperty::Active || span <= 0.0f) {
    return a.value;
  }
  float u = (time - a.time) / span;
  // Going from 10 to 20, a quarter of the way gives 12.5 when linear; smoothed, u becomes 0.15625
  // and the value 11.5625.
  if (interpolation == KeyInterpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
  KeyValue out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
  return out;
}

AnimationClip::AnimationClip(std::string name, float length, WrapMode wrapMode)
    : name_(std::move(name)), length_(length), wrapMode_(wrapMode) {}

float AnimationClip::length() const {
  // A negative length means it is worked out on each call, so it follows tracks and events added
  // later; 0 counts as given. A last key at 1.2 and a last event at 1.5 give 1.5.
  if (length_ >= 0.0f) return length_;
  float end = 0.0f;
  for (const auto& t : tracks_) {
    if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
  }
  if (!events_.empty()) end = std::max(end, events_.back().time);
  return end;
}

AnimationClip& AnimationClip::AddTrack(AnimationTrack track) {
  // Stable, so keys with equal times keep the order they were given in, on which a jump in
  // Evaluate depends.
  std::stable_sort(track.keys.begin(), track.keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  tracks_.push_back(std::move(track));
  return *this;
}

AnimationClip& AnimationClip::LocalPosition(std::string path, std::vector<std::pair<float, Vector3>> keys,
                                            KeyInterpolation interpolation) {
  return AddTrack(MakeTrack(std::move(path), TrackProperty::LocalPosition, interpolation, std::move(keys)));
}

AnimationClip& AnimationClip::Scale(std::string path, std::vector<std::pair<float, Vector3>> keys,
                                    KeyInterpolation interpolation) {
  return AddTrack(MakeTrack(std::move(path), TrackProperty::Scale, interpolation, std::move(keys)));
}

AnimationClip& AnimationClip::RotationZ(std::string path, std::vector<std::pair<float, float>> keys,
                                        KeyInterpolation interpolation) {
  return AddTrack(MakeTrack(std::move(path), TrackProperty::RotationZ, interpolation, std::move(keys)));
}

AnimationClip& AnimationClip::Alpha(std::string path, std::vector<std::pair<float, float>> keys,
                                    KeyInterpolation interpolation) {
  return AddTrack(MakeTrack(std::move(path), TrackProperty::Alpha, interpolation, std::move(keys)));
}

AnimationClip& AnimationClip::Colour(std::string path, std::vector<std::pair<float, Color>> keys,
                                     KeyInterpolation interpolation) {
  return AddTrack(MakeTrack(std::move(path), TrackProperty::Color, interpolation, std::move(keys)));
}

AnimationClip& AnimationClip::Active(std::string path, std::vector<std::pair<float, bool>> keys) {
  return AddTrack(MakeTrack(std::move(path), TrackProperty::Active, KeyInterpolation::Constant, std::move(keys)));
}

AnimationClip& AnimationClip::Event(float time, std::string name, std::string argument) {
  AnimationEvent e{time, std::move(name), std::move(argument)};
  // Goes in behind events of the same time, so listeners get those in the order they were added.
  auto pos = std::upper_bound(events_.begin(), events_.end(), time,
                              [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(pos, std::move(e));
  return *this;
}

}  // namespace engine
