/*
 * Checks which clips AudioManager starts, when and how loud, by reading the headless backend's
 * record of played clips. The constructor registers the clips, Start() initialises the settings
 * before the audio, and the tests then change settings, send events or advance simulated time. A
 * refused call leaves no entry in the record, so its length also proves that nothing was played.
 * The stored music volume and the volume of the source are looked at separately because they can
 * differ.
 */
#include "runtime/audio_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/game_events.h"
#include "data/game_settings.h"
#include "engine/audio/audio.h"
#include "engine/preferences.h"
#include "engine/storage.h"
#include "support/silent_wav.h"
#include "support/core_scene_test.h"
#include "support/temp_dir.h"

namespace {

class AudioManagerTest : public qmtest::CoreSceneTest {
 protected:
  AudioManagerTest() {
    for (const char* name : {"m_main", "m_game", "click", "e_m_good"}) assets_.AddClip(name, 2.0);
    // These two last a quarter of a second, so the playlist test can run past their ends in a few
    // short steps.
    assets_.AddClip("a", 0.25);
    assets_.AddClip("b", 0.25);
  }

  // The start-up order: settings first, then audio.
  AudioManager& Start() {
    GameSettings::Instance()->Init();
    AudioManager& audio = *AudioManager::Instance();
    audio.Init();
    return audio;
  }
  std::vector<std::string> Played() const {
    std::vector<std::string> out;
    for (const auto& p : engine::Audio::Recorder()->played()) out.push_back(p.clip);
    return out;
  }
  // Call this only after something has played: back() on an empty record is undefined.
  const engine::HeadlessAudioBackend::Played& LastPlayed() const { return engine::Audio::Recorder()->played().back(); }

  qmtest::ScopedAudioAssets assets_;
};

TEST_F(AudioManagerTest, SameMusicTwiceIsNotRestartedUnlessForced) {
  AudioManager& audio = Start();
  EXPECT_TRUE(audio.PlayBGM("m_main", true, 1.0f, false));
  EXPECT_TRUE(LastPlayed().loop);
  Step(10);
  // False means that no new playback was started; the music itself goes on, as the next line
  // shows.
  EXPECT_FALSE(audio.PlayBGM("m_main", true, 1.0f, false));
  EXPECT_TRUE(audio.BgmSource()->isPlaying());
  EXPECT_EQ(Played(), std::vector<std::string>{"Audio/m_main"});
  EXPECT_TRUE(audio.PlayBGM("m_main", true, 1.0f, true));
  EXPECT_TRUE(audio.PlayBGM("m_game", true, 1.0f, false));
  EXPECT_FALSE(audio.PlayBGM("no_such_music"));
  // The first start, the forced restart and the change of music are recorded; the refused repeat
  // and the unknown name are not.
  EXPECT_EQ(Played(), (std::vector<std::string>{"Audio/m_main", "Audio/m_main", "Audio/m_game"}));
  audio.StopBGM();
  EXPECT_FALSE(audio.BgmSource()->isPlaying());
}

TEST_F(AudioManagerTest, MusicSwitchedOffKeepsTheClipForWhenItIsSwitchedOn) {
  // Written before Start(), because the settings take their stored values during Init.
  engine::Preferences::SetInt("settings.music", 0);
  AudioManager& audio = Start();
  EXPECT_FALSE(audio.PlayBGM("m_game"));
  // The call returned false, yet the clip is already on the source, which is what the switch below
  // resumes from.
  EXPECT_EQ(audio.BgmSource()->clip->name, "Audio/m_game");
  EXPECT_FALSE(audio.BgmSource()->isPlaying());
  EXPECT_TRUE(Played().empty());

  GameSettings::Instance()->SetMusicEnabled(true);
  // No PlayBGM is called here: the change of setting alone starts the kept clip.
  EXPECT_TRUE(audio.BgmSource()->isPlaying());
  EXPECT_EQ(Played(), std::vector<std::string>{"Audio/m_game"});
  GameSettings::Instance()->SetMusicEnabled(false);
  EXPECT_FALSE(audio.BgmSource()->isPlaying());
}

TEST_F(AudioManagerTest, EffectsAndVoicesAreGatedSeparatelyAndPlayAtTheirVolume) {
  // Before Init there is no player.
  EXPECT_FALSE(AudioManager::Instance()->PlaySound("click"));
  AudioManager& audio = Start();  // first start: sound on, voice playback off

  EXPECT_FALSE(audio.PlayVoice("e_m_good"));
  // The clip just refused as a voice plays as an effect, so the gate depends on the method called
  // and not on the clip.
  EXPECT_TRUE(audio.PlaySound("e_m_good", 0.5f));
  EXPECT_FLOAT_EQ(LastPlayed().volume, 0.5f);
  EXPECT_FALSE(LastPlayed().loop);
  EXPECT_TRUE(audio.PlaySound("click"));
  EXPECT_FLOAT_EQ(LastPlayed().volume, 1.0f);
  EXPECT_FALSE(audio.PlaySound("no_such_sound"));

  GameSettings::Instance()->SetVoiceEnabled(true);
  EXPECT_TRUE(audio.PlayVoice("e_m_good", 0.25f));
  EXPECT_FLOAT_EQ(LastPlayed().volume, 0.25f);

  GameSettings::Instance()->SetSoundEnabled(false);
  EXPECT_FALSE(audio.PlaySound("click"));
  // Two effects and one voice were played; each refused call left the record as it was.
  EXPECT_EQ(Played().size(), 3u);
}

TEST_F(AudioManagerTest, AdMuteLeavesTheStoredVolumeAlone) {
  AudioManager& audio = Start();
  audio.PlayBGM("m_main");
  audio.ActionBGMVolume(1.0f, 0.7f);
  // A little longer than the one-second fade, so that it has surely reached its target of 0.7.
  StepSeconds(1.1);
  EXPECT_FLOAT_EQ(audio.GetBGMVolume(), 0.7f);
  EXPECT_FLOAT_EQ(audio.BgmSource()->volume(), 0.7f);

  // False silences the source and true brings it to full volume; neither changes the value
  // GetBGMVolume returns.
  EventManager::Instance()->Send(GameEvents::UpdateAudioByAd::Create(false));
  EXPECT_FLOAT_EQ(audio.BgmSource()->volume(), 0.0f);
  EventManager::Instance()->Send(GameEvents::UpdateAudioByAd::Create(true));
  EXPECT_FLOAT_EQ(audio.BgmSource()->volume(), 1.0f);
  EXPECT_FLOAT_EQ(audio.GetBGMVolume(), 0.7f);
}

TEST_F(AudioManagerTest, NewVolumeAnimationReplacesTheRunningOne) {
  AudioManager& audio = Start();
  audio.PlayBGM("m_main");
  audio.ActionBGMVolume(1.0f, 0.0f);
  // Thirty frames of 1/60 second are half of the one-second fade.
  Step(30, 1.0 / 60.0);
  float halfway = audio.GetBGMVolume();
  EXPECT_GT(halfway, 0.0f);
  EXPECT_LT(halfway, 1.0f);

  // The new fade starts from the volume reached so far. With halfway at 0.293, for example, the
  // value expected after half a second is 0.293 + 0.707 × 0.707, about 0.793.
  audio.ActionBGMVolume(1.0f, 1.0f);
  Step(30, 1.0 / 60.0);
  // Out-sine from the stored volume: sin(pi/4) of the way at half time.
  EXPECT_NEAR(audio.GetBGMVolume(), halfway + (1.0f - halfway) * std::sin(M_PI / 4), 0.02);
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(audio.GetBGMVolume(), 1.0f);
  EXPECT_FLOAT_EQ(audio.BgmSource()->volume(), 1.0f);
}

TEST_F(AudioManagerTest, PlaylistPlaysItsClipsInACircle) {
  AudioManager& audio = Start();
  audio.InitBGMQueue({"a", "b"});
  EXPECT_EQ(Played(), std::vector<std::string>{"Audio/a"});
  // A looping clip would never end, and the playlist moves on when a clip ends.
  EXPECT_FALSE(LastPlayed().loop);
  StepSeconds(0.2);
  EXPECT_EQ(Played().size(), 1u);  // still playing
  // That makes 0.4 seconds in all, past the 0.25 seconds of the first clip, so the second has
  // started.
  StepSeconds(0.2);
  EXPECT_EQ(Played(), (std::vector<std::string>{"Audio/a", "Audio/b"}));
  StepSeconds(0.4);
  EXPECT_EQ(Played(), (std::vector<std::string>{"Audio/a", "Audio/b", "Audio/a"}));

  // Nothing is started while music is switched off.
  GameSettings::Instance()->SetMusicEnabled(false);
  // Four clip lengths pass here, time enough for new entries if the playlist were still running.
  StepSeconds(1.0);
  EXPECT_EQ(Played().size(), 3u);
}

}  // namespace
