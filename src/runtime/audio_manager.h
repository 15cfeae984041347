#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/audio/audio_source.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/tween.h"

// Music and sound effects, played by clip name from the resources folder "Audio/". Two players: one for
// the music (one clip at a time) and one for overlapping one-shot effects. The settings decide what may
// sound (music, effects and spoken praise separately), and the music is muted while an ad plays.
//
// Calls before Init find no players and return false. A missing clip plays nothing and returns false.
class AudioManager final : public Singleton<AudioManager> {
 public:
  // Sets up the two players, listens to the music and sound settings and to the ad mute, and starts the
  // playlist check every 0.1 s of game time. The start-up step "Audio"; a second call (a retried
  // loading) changes nothing.
  void Init();

  // Switches the music to `sound`. False when there is no such clip, when it already is the music clip
  // and `force` is off (the music goes on undisturbed), or when music is switched off (the clip is set and
  // starts when music is switched on). `volume` has no effect: the music plays at the volume set through
  // SetBGMVolume.
  bool PlayBGM(const std::string& sound, bool loop = true, float volume = 1.0f, bool force = false);
  void StopBGM();

  void SetBGMVolume(float v);
  float GetBGMVolume() const { return bgmVolume; }
  // Animates the music volume from the last set volume to `toVolume` (out-sine), replacing a running
  // animation.
  void ActionBGMVolume(float duration, float toVolume);

  // A sound effect once at `volume` (0 to 1), while sound effects are switched on.
  bool PlaySound(const std::string& sound, float volume = 1.0f);
  // A spoken praise clip once at `volume`, while voice playback is switched on.
  bool PlayVoice(const std::string& sound, float volume = 1.0f);

  // Replaces the playlist and starts its first clip; the check then plays its clips in a circle.
  void InitBGMQueue(std::vector<std::string> bgms);

  engine::AudioSource* BgmSource() const { return bgmAudioSource.Get(); }
  engine::AudioSource* SoundSource() const { return soundAudioSource.Get(); }

 private:
  engine::Task CheckBGM();
  void CheckPlaylist();
  bool PlayOnce(const std::string& sound, float volume, bool enabled);

  engine::Ref<engine::AudioSource> bgmAudioSource;
  engine::Ref<engine::AudioSource> soundAudioSource;
  engine::Tween volumeTween;
  float bgmVolume = 1.0f;
  std::vector<std::string> bgmQueue;
  bool inited = false;
};
