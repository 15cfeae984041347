/*
 * Plays music and one-shot sounds through two audio sources on the manager's own object, reading
 * the settings at the moment a clip is asked for. Init has to run first: it creates the sources,
 * hooks up the setting events and starts the loop that polls the playlist. Playlist entries and
 * direct music requests both end in PlayBGM, which sets the clip and the loop flag. Effects and
 * voices meet in PlayOnce and share the second source.
 */
#include "runtime/audio_manager.h"

#include <algorithm>

#include "core/game_event_component.h"
#include "core/game_events.h"
#include "core/game_utils.h"
#include "core/property_events.h"
#include "data/game_settings.h"
#include "engine/audio/audio.h"
#include "engine/tween/tweens.h"

namespace {

constexpr double kCheckInterval = 0.1;

std::shared_ptr<engine::AudioClip> LoadClip(const std::string& sound) {
  return engine::Audio::LoadClip("Audio/" + sound);
}

bool SettingOn(bool (GameSettings::*read)() const) {
  GameSettings* settings = GameSettings::Instance();
  // Without a settings object the answer is off, so nothing starts.
  return settings && (settings->*read)();
}

}  // namespace

void AudioManager::Init() {
  // Without this guard a second call would add another effects source, register the listeners
  // again and start a second playlist loop.
  if (inited) return;
  inited = true;
  EventRegistrar events = GetEventComp();

  engine::AudioSource* bgm = gameObject()->GetComponent<engine::AudioSource>();
  if (!bgm) bgm = gameObject()->AddComponent<engine::AudioSource>();
  bgmAudioSource = bgm;
  events->Listen<PropertyEvents::MusicEnabled>([this](const PropertyEvents::MusicEnabled& e) {
    engine::AudioSource* music = bgmAudioSource.Get();
    if (!music) return;
    if (!e.enabled) {
      music->Stop();
    } else if (music->clip && !music->isPlaying()) {
      // Also starts a clip that PlayBGM stored while music was off. The isPlaying test keeps
      // running music from being restarted.
      music->Play();
    }
  });
  bgm->SetVolume(1.0f);

  engine::AudioSource* sound = gameObject()->AddComponent<engine::AudioSource>();
  sound->loop = false;
  soundAudioSource = sound;
  events->Listen<PropertyEvents::SoundEnabled>([this](const PropertyEvents::SoundEnabled& e) {
    if (engine::AudioSource* effects = soundAudioSource.Get(); effects && !e.enabled) effects->Stop();
  });
  // bgmVolume is left alone, so the music comes back at full volume after an ad even when it had been
  // lowered.
  events->Listen<GameEvents::UpdateAudioByAd>([this](const GameEvents::UpdateAudioByAd& e) {
    if (engine::AudioSource* music = bgmAudioSource.Get()) music->SetVolume(e.on ? 1.0f : 0.0f);
  });

  StartCoroutine(CheckBGM());
}

engine::Task AudioManager::CheckBGM() {
  for (;;) {
    CheckPlaylist();
    co_await engine::WaitForSeconds(kCheckInterval);
  }
}

void AudioManager::CheckPlaylist() {
  engine::AudioSource* music = bgmAudioSource.Get();
  if (!music || music->isPlaying() || !SettingOn(&GameSettings::MusicEnabled) || bgmQueue.empty()) return;
  std::string next = bgmQueue.front();
  // The entry about to play moves to the back: [A, B, C] plays A and becomes [B, C, A]. An entry
  // whose clip is missing is thus passed over at the next check.
  std::rotate(bgmQueue.begin(), bgmQueue.begin() + 1, bgmQueue.end());
  // Forced, so that a one-entry list can replay its own clip; not looped, so that the source falls
  // idle and the check can move on.
  PlayBGM(next, false, 1.0f, true);
}

bool AudioManager::PlayBGM(const std::string& sound, bool loop, float /*volume*/, bool force) {
  engine::AudioSource* music = bgmAudioSource.Get();
  std::shared_ptr<engine::AudioClip> clip = LoadClip(sound);
  if (!music || !clip) return false;
  if (!force && music->clip && music->clip->name == clip->name) return false;
  music->clip = clip;
  music->loop = loop;
  if (!SettingOn(&GameSettings::MusicEnabled)) return false;
  music->Play();
  return true;
}

void AudioManager::StopBGM() {
  if (engine::AudioSource* music = bgmAudioSource.Get()) music->Stop();
}

void AudioManager::SetBGMVolume(float v) {
  bgmVolume = v;
  if (engine::AudioSource* music = bgmAudioSource.Get()) music->SetVolume(v);
}

void AudioManager::ActionBGMVolume(float duration, float toVolume) {
  if (!bgmAudioSource.Get()) return;
  // The old animation has to go first, or two would write the volume in turn. The new one reads
  // its start from bgmVolume, which SetBGMVolume keeps up to date at each step.
  GameUtils::SafeKillTween(volumeTween, false);
  // Bound to this manager: its end ends the animation silently.
  volumeTween = engine::Tweens::Float(
                    this, [this] { return bgmVolume; }, [this](float v) { SetBGMVolume(v); }, toVolume, duration)
                    .SetEase(engine::Ease::OutSine)
                    .OnComplete([this] { volumeTween = engine::Tween(); });
}

bool AudioManager::PlaySound(const std::string& sound, float volume) {
  return PlayOnce(sound, volume, SettingOn(&GameSettings::SoundEnabled));
}

bool AudioManager::PlayVoice(const std::string& sound, float volume) {
  return PlayOnce(sound, volume, SettingOn(&GameSettings::VoiceEnabled));
}

bool AudioManager::PlayOnce(const std::string& sound, float volume, bool enabled) {
  engine::AudioSource* effects = soundAudioSource.Get();
  // Tested before loading, so a switched-off sound costs no clip load.
  if (!effects || !enabled) return false;
  std::shared_ptr<engine::AudioClip> clip = LoadClip(sound);
  if (!clip) return false;
  // Out-of-range volumes are pulled in: 1.5 plays at 1.0, -0.2 at 0.
  effects->PlayOneShot(clip, std::clamp(volume, 0.0f, 1.0f));
  return true;
}

void AudioManager::InitBGMQueue(std::vector<std::string> bgms) {
  bgmQueue = std::move(bgms);
  // An empty list ends the playlist but leaves the current clip playing.
  if (bgmQueue.empty()) return;
  std::string first = bgmQueue.front();
  std::rotate(bgmQueue.begin(), bgmQueue.begin() + 1, bgmQueue.end());
  PlayBGM(first, false, 1.0f, true);
}
