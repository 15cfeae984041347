/*
 * Turns a component's clip, volume and mute settings into calls on the current audio backend,
 * remembering only voice ids. The main clip has one id, -1 when there is none; each one-shot keeps
 * its id with its own scale. Volume and mute changes are pushed to those voices.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

namespace engine {

std::unique_ptr<Component> AudioSource::Clone() const {
  std::unique_ptr<Component> copy = CloneAs(*this);
  if (auto* source = static_cast<AudioSource*>(copy.get())) {
    // These ids name the original's sounds; a copy keeping them would stop or re-volume those.
    source->voice_ = -1;
    source->oneShots_.clear();
  }
  return copy;
}

void AudioSource::Play() {
  auto& backend = Audio::Backend();
  if (voice_ >= 0) backend.Stop(voice_);
  voice_ = clip ? backend.Play(clip, Effective(volume_), loop) : -1;
}

void AudioSource::Stop() {
  auto& backend = Audio::Backend();
  if (voice_ >= 0) backend.Stop(voice_);
  voice_ = -1;
  for (auto& [v, scale] : oneShots_) backend.Stop(v);
  oneShots_.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) return;
  auto& backend = Audio::Backend();
  // Finished one-shots leave the list here, so it does not grow with each call.
  std::erase_if(oneShots_, [&backend](const auto& e) { return !backend.IsPlaying(e.first); });
  int v = backend.Play(oneShot, Effective(volume_ * volumeScale), false);
  if (v >= 0) oneShots_.emplace_back(v, volumeScale);
}

bool AudioSource::isPlaying() const { return voice_ >= 0 && Audio::Backend().IsPlaying(voice_); }

void AudioSource::SetVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  auto& backend = Audio::Backend();
  if (voice_ >= 0) backend.SetVolume(voice_, Effective(volume_));
  for (auto& [voice, scale] : oneShots_) backend.SetVolume(voice, Effective(volume_ * scale));
}

void AudioSource::SetMute(bool m) {
  mute_ = m;
  // volume_ survives muting, so unmuting sends the old level again.
  SetVolume(volume_);
}

}  // namespace engine
