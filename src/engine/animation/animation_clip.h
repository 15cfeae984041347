#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace engine {

// What a clip does when its time runs past either end: stop there (Once), start again (Loop), or
// hold the end pose and keep playing (ClampForever).
enum class WrapMode { Once, Loop, ClampForever };

enum class TrackProperty { LocalPosition, Scale, RotationZ, Alpha, Color, Active };

// How a track moves between two keys: straight, holding the earlier key until the next (always the
// case for Active), or easing in and out of each key.
enum class KeyInterpolation { Linear, Constant, Smooth };

// Up to four floats: a position or scale (x, y, z), a rotation or alpha (x), a colour (r, g, b, a),
// or active (x is 1 or 0).
using KeyValue = std::array<float, 4>;

struct Keyframe {
  float time = 0.0f;
  KeyValue value{};
};

// One property of one object below the clip player's object, by a path of child names ("" is the
// player's own object, "a/b" its child b under child a).
struct AnimationTrack {
  std::string path;
  TrackProperty property = TrackProperty::LocalPosition;
  KeyInterpolation interpolation = KeyInterpolation::Linear;
  std::vector<Keyframe> keys;  // sorted by time

  // The value at `time`: the first key's before it, the last key's after it.
  KeyValue Evaluate(float time) const;
};

// A named moment of a clip; the clip player hands it to its listeners when its time passes.
struct AnimationEvent {
  float time = 0.0f;
  std::string name;
  std::string argument;
};

// A clip is data: made once (usually by a template builder) and shared by every player that holds
// it. Its length is given, or else the time of its last key or event.
class AnimationClip {
 public:
  explicit AnimationClip(std::string name, float length = -1.0f, WrapMode wrapMode = WrapMode::Once);

  const std::string& name() const { return name_; }
  float length() const;
  WrapMode wrapMode() const { return wrapMode_; }
  const std::vector<AnimationTrack>& tracks() const { return tracks_; }
  const std::vector<AnimationEvent>& events() const { return events_; }

  // --- building (keys in any order; each call adds one track) ---
  AnimationClip& LocalPosition(std::string path, std::vector<std::pair<float, Vector3>> keys,
                               KeyInterpolation interpolation = KeyInterpolation::Linear);
  AnimationClip& Scale(std::string path, std::vector<std::pair<float, Vector3>> keys,
                       KeyInterpolation interpolation = KeyInterpolation::Linear);
  AnimationClip& RotationZ(std::string path, std::vector<std::pair<float, float>> keys,
                           KeyInterpolation interpolation = KeyInterpolation::Linear);
  AnimationClip& Alpha(std::string path, std::vector<std::pair<float, float>> keys,
                       KeyInterpolation interpolation = KeyInterpolation::Linear);
  AnimationClip& Colour(std::string path, std::vector<std::pair<float, Color>> keys,
                        KeyInterpolation interpolation = KeyInterpolation::Linear);
  AnimationClip& Active(std::string path, std::vector<std::pair<float, bool>> keys);
  AnimationClip& Event(float time, std::string name, std::string argument = "");
  AnimationClip& AddTrack(AnimationTrack track);

 private:
  std::string name_;
  float length_;
  WrapMode wrapMode_;
  std::vector<AnimationTrack> tracks_;
  std::vector<AnimationEvent> events_;  // sorted by time
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace engine
