/*
 * Checks the player's settings from stored integers to the events that announce them. Init reads
 * the preference store into the GameSettings instance, and setters write back to the store. Music,
 * sound and notification changes also reach listeners, who get the current value as soon as they
 * subscribe.
 */
#include "data/game_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/property_events.h"
#include "engine/preferences.h"
#include "support/core_scene_test.h"

namespace {

// Preferences are static and so shared between tests, which is why they are reloaded on both
// sides. The second reload runs before the base scene is destroyed.
class GameSettingsTest : public qmtest::CoreSceneTest {
 protected:
  GameSettingsTest() { engine::Preferences::Reload(); }
  ~GameSettingsTest() override { engine::Preferences::Reload(); }
};

TEST_F(GameSettingsTest, FirstStartHasEverythingOnButVoicePlayback) {
  GameSettings& s = *GameSettings::Instance();
  // Construction values until the start-up step reads the store.
  EXPECT_FALSE(s.SoundEnabled());
  EXPECT_TRUE(s.VoiceEnabled());
  // Sound and voice each change sides here, which shows that Init replaces the construction values
  // even when the store holds nothing for them.
  s.Init();
  EXPECT_TRUE(s.SoundEnabled());
  EXPECT_TRUE(s.MusicEnabled());
  EXPECT_TRUE(s.NotificationEnabled());
  EXPECT_TRUE(s.RemindRewardedAdEnabled());
  EXPECT_TRUE(s.IsMaleVoice());
  EXPECT_FALSE(s.VoiceEnabled());
}

TEST_F(GameSettingsTest, AnyNonZeroStoredValueIsOnAndWritesGoBackAsOneOrZero) {
  engine::Preferences::SetInt("settings.music", 2);
  engine::Preferences::SetInt("settings.sound", 0);
  engine::Preferences::SetInt("settings.voiceEnabled", -1);
  GameSettings& s = *GameSettings::Instance();
  s.Init();
  EXPECT_TRUE(s.MusicEnabled());
  EXPECT_FALSE(s.SoundEnabled());
  EXPECT_TRUE(s.VoiceEnabled());

  // Music is already on, yet the setter still writes: the stored 2 becomes 1.
  s.SetMusicEnabled(true);
  s.SetVoiceEnabled(false);
  s.SetIsMaleVoice(false);
  EXPECT_EQ(engine::Preferences::GetInt("settings.music"), 1);
  // The fallback of 7 tells a stored 0 from a key that was never written.
  EXPECT_EQ(engine::Preferences::GetInt("settings.voiceEnabled", 7), 0);
  EXPECT_EQ(engine::Preferences::GetInt("settings.isMaleVoice", 7), 0);
}

TEST_F(GameSettingsTest, LateListenerHearsTheCurrentValueThenEveryChange) {
  engine::Preferences::SetInt("settings.music", 0);
  GameSettings& s = *GameSettings::Instance();
  s.Init();

  engine::GameObject* screen = engine::GameObject::Create("screen");
  std::vector<bool> music;
  int sound = 0;
  GameEventComponent* events = GameEventComponent::Create(screen);
  events->Listen<PropertyEvents::MusicEnabled>(
      [&](const PropertyEvents::MusicEnabled& e) { music.push_back(e.enabled); });
  events->Listen<PropertyEvents::SoundEnabled>([&](const PropertyEvents::SoundEnabled&) { ++sound; });
  // Subscribing alone delivers one event. Music starts at false because Init ran first and read
  // the stored 0.
  EXPECT_EQ(music, std::vector<bool>{false});
  EXPECT_EQ(sound, 1);

  s.SetMusicEnabled(true);
  s.SetIsMaleVoice(false);  // no event
  s.SetVoiceEnabled(true);  // no event
  s.Init();                 // re-reads; defines nothing twice
  s.SetMusicEnabled(false);
  EXPECT_EQ(music, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(sound, 1);

  std::vector<bool> notifications;
  events->Listen<PropertyEvents::NotificationEnabled>(
      [&](const PropertyEvents::NotificationEnabled& e) { notifications.push_back(e.enabled); });
  s.SetNotificationEnabled(false);
  EXPECT_EQ(notifications, (std::vector<bool>{true, false}));
}

}  // namespace
