#pragma once

#include "core/singleton.h"

// The player's device settings, kept in the engine's preferences store apart from the saved player data
// (they belong to the device and never go to the cloud). Four of them are sticky property events
// (PropertyEvents::SoundEnabled, MusicEnabled, NotificationEnabled, RemindRewaredAdEnabled): from Init on,
// a new listener hears the current value at once and every write is broadcast.
//
// Stored as int 1 or 0; any stored value other than 0 reads as on. Each write goes to the store at once
// (the engine saves the store on pause and quit).
class GameSettings final : public Singleton<GameSettings> {
 public:
  // Reads the six keys (absent keys: all on except voice playback) and defines the four properties on
  // this object's event holder. Runs once, in the start-up step "game setting".
  void Init();

  bool SoundEnabled() const { return soundEnabled; }
  void SetSoundEnabled(bool value);
  bool MusicEnabled() const { return musicEnabled; }
  void SetMusicEnabled(bool value);
  bool NotificationEnabled() const { return notificationEnabled; }
  void SetNotificationEnabled(bool value);
  bool RemindRewardedAdEnabled() const { return remindRewardedAdEnabled; }
  void SetRemindRewardedAdEnabled(bool value);
  // No events for the voice settings.
  bool IsMaleVoice() const { return isMaleVoice; }
  void SetIsMaleVoice(bool value);
  bool VoiceEnabled() const { return voiceEnabled; }
  void SetVoiceEnabled(bool value);

 private:
  // Before Init the members hold these construction values.
  bool soundEnabled = false;
  bool musicEnabled = false;
  bool notificationEnabled = false;
  bool remindRewardedAdEnabled = false;
  bool isMaleVoice = true;
  bool voiceEnabled = true;
  bool propertiesDefined = false;
};
