#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/component.h"

namespace engine {

// A player of clips on an object: one main clip (Play/Stop, optionally looping) and any number of
// overlapping one-shots. Stop, disabling and destroying silence everything it started.
class AudioSource : public Component {
 public:
  // The clip and settings; what plays stays with the original.
  std::unique_ptr<Component> Clone() const override;
  std::shared_ptr<AudioClip> clip;
  bool loop = false;

  void Play();
  void Stop();
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
  bool isPlaying() const;

  float volume() const { return volume_; }
  void SetVolume(float v);
  bool mute() const { return mute_; }
  void SetMute(bool m);

  void OnDisable() override { Stop(); }

 private:
  float Effective(float v) const { return mute_ ? 0.0f : v; }
  int voice_ = -1;
  std::vector<std::pair<int, float>> oneShots_;  // voice, volume scale
  float volume_ = 1.0f;
  bool mute_ = false;
};

}  // namespace engine
