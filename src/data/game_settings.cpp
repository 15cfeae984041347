/*
 * Loads six on/off settings from the preferences store into members and writes each change
 * straight back to it. Init fills the members and ties four of them to event properties through
 * providers; the setters of those four then announce a change through the same properties. The two
 * voice settings take the same path without an event.
 */
#include "data/game_settings.h"

#include <string_view>

#include "core/game_event_component.h"
#include "core/property_events.h"
#include "engine/preferences.h"

namespace {

// The strings are the stored names: changing one leaves the player's saved value unread, and the
// setting falls back to its default in Init.
constexpr std::string_view kSound = "settings.sound";
constexpr std::string_view kMusic = "settings.music";
constexpr std::string_view kNotification = "settings.notification";
constexpr std::string_view kRemindRewardedAd = "settings.remindRewardedAd";
constexpr std::string_view kIsMaleVoice = "settings.isMaleVoice";
constexpr std::string_view kVoiceEnabled = "settings.voiceEnabled";

// The default goes in as 1 or 0, so an absent key passes through the same test against 0 as a
// stored one.
bool Read(std::string_view key, bool defaultValue) {
  return engine::Preferences::GetInt(key, defaultValue ? 1 : 0) != 0;
}

void Write(std::string_view key, bool value) { engine::Preferences::SetInt(key, value ? 1 : 0); }

// A provider answering with the current value of one member.
template <class E>
std::function<std::unique_ptr<E>()> Provider(const bool& member) {
  // Captures the member itself, not its value at this moment, so each call builds an event from
  // what the member holds then. A copy would keep answering with the value from Init.
  return [&member] { return E::Create(member); };
}

}  // namespace

void GameSettings::Init() {
  soundEnabled = Read(kSound, true);
  musicEnabled = Read(kMusic, true);
  notificationEnabled = Read(kNotification, true);
  remindRewardedAdEnabled = Read(kRemindRewardedAd, true);
  isMaleVoice = Read(kIsMaleVoice, true);
  // Without a stored key this turns voice off, although the member is true until Init runs.
  voiceEnabled = Read(kVoiceEnabled, false);

  // A second Init re-reads the store; a second set of providers would answer every listener twice.
  if (propertiesDefined) return;
  propertiesDefined = true;
  // The providers read members of this component and end with it: the holder is on the same object.
  EventRegistrar events = GetEventComp();
  events->DefineProperty<PropertyEvents::SoundEnabled>(Provider<PropertyEvents::SoundEnabled>(soundEnabled));
  events->DefineProperty<PropertyEvents::MusicEnabled>(Provider<PropertyEvents::MusicEnabled>(musicEnabled));
  events->DefineProperty<PropertyEvents::NotificationEnabled>(
      Provider<PropertyEvents::NotificationEnabled>(notificationEnabled));
  events->DefineProperty<PropertyEvents::RemindRewaredAdEnabled>(
      Provider<PropertyEvents::RemindRewaredAdEnabled>(remindRewardedAdEnabled));
}

void GameSettings::SetSoundEnabled(bool value) {
  soundEnabled = value;
  Write(kSound, value);
  // The call passes no value: the event's value comes from the provider defined in Init, which
  // reads the member. That is why the member is assigned first.
  GetEventComp()->NotifyProperty<PropertyEvents::SoundEnabled>();
}

void GameSettings::SetMusicEnabled(bool value) {
  musicEnabled = value;
  Write(kMusic, value);
  GetEventComp()->NotifyProperty<PropertyEvents::MusicEnabled>();
}

void GameSettings::SetNotificationEnabled(bool value) {
  notificationEnabled = value;
  Write(kNotification, value);
  GetEventComp()->NotifyProperty<PropertyEvents::NotificationEnabled>();
}

void GameSettings::SetRemindRewardedAdEnabled(bool value) {
  remindRewardedAdEnabled = value;
  Write(kRemindRewardedAd, value);
  GetEventComp()->NotifyProperty<PropertyEvents::RemindRewaredAdEnabled>();
}

void GameSettings::SetIsMaleVoice(bool value) {
  isMaleVoice = value;
  // With no notification here, a reader sees the change only by calling IsMaleVoice again.
  Write(kIsMaleVoice, value);
}

void GameSettings::SetVoiceEnabled(bool value) {
  voiceEnabled = value;
  Write(kVoiceEnabled, value);
}
