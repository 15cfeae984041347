/*
 * Checks clip loading and AudioSource playback without a sound device, by reading back what the
 * recorder noted. The fixture points the global assets path at a temporary folder holding one
 * half-second silent clip, and the tests step frames to let play time pass. Backend and path are
 * process-wide, so the fixture sets them before a test and puts them back after it.
 */
#include "engine/audio/audio.h"

#include <cstdint>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/storage.h"
#include "support/silent_wav.h"
#include "support/scene_fixture.h"

namespace {

class AudioTest : public qmtest::SceneTest {
 protected:
  AudioTest() {
    engine::Audio::SetBackend(nullptr);
    // Must be read before the next line overwrites it, since the destructor restores this value.
    previousAssets_ = engine::Storage::StreamingAssetsPath();
    engine::Storage::SetStreamingAssetsPath(assets_.Path());
    std::filesystem::create_directories(assets_.Path() / "Audio");
    qmtest::WriteSilentWav(assets_.Path() / "Audio/click.wav", 0.5);
  }
  ~AudioTest() override {
    engine::Storage::SetStreamingAssetsPath(previousAssets_);
    engine::Audio::SetBackend(nullptr);
  }
  qmtest::TempDir assets_;
  std::filesystem::path previousAssets_;
};

TEST_F(AudioTest, MissingClipPlaysNothing) {
  EXPECT_EQ(engine::Audio::LoadClip("Audio/no_such_clip"), nullptr);
  auto* source = engine::GameObject::Create("a")->AddComponent<engine::AudioSource>();
  source->PlayOneShot(engine::Audio::LoadClip("Audio/no_such_clip"));
  source->clip = nullptr;
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(engine::Audio::Recorder()->played().empty());
}

TEST_F(AudioTest, OneShotPlaysForItsLengthAtItsVolume) {
  auto clip = engine::Audio::LoadClip("Audio/click");
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->length, 0.5, 1e-6);
  auto* source = engine::GameObject::Create("a")->AddComponent<engine::AudioSource>();
  source->SetVolume(0.5f);
  source->PlayOneShot(clip, 0.6f);
  ASSERT_EQ(engine::Audio::Recorder()->played().size(), 1u);
  // Source volume times one-shot scale: 0.5 * 0.6 = 0.3.
  EXPECT_FLOAT_EQ(engine::Audio::Recorder()->played()[0].volume, 0.3f);
}

TEST_F(AudioTest, LoopingClipPlaysUntilStoppedAndMuteSilences) {
  auto* source = engine::GameObject::Create("a")->AddComponent<engine::AudioSource>();
  source->clip = engine::Audio::LoadClip("Audio/click");
  source->loop = true;
  source->Play();
  // 120 frames are 2 s, four lengths of the clip, so without looping it would have ended.
  Step(120);
  EXPECT_TRUE(source->isPlaying());
  // Mute makes the source inaudible but does not stop it, so it still counts as playing.
  source->SetMute(true);
  EXPECT_TRUE(source->isPlaying());
  source->gameObject()->SetActive(false);  // disabling silences it
  EXPECT_FALSE(source->isPlaying());
}

}  // namespace

namespace {

TEST_F(AudioTest, LongHeadlessRunKeepsTheRecorderBounded) {
  auto clip = engine::Audio::LoadClip("Audio/click");
  auto* source = engine::GameObject::Create("a")->AddComponent<engine::AudioSource>();
  auto* recorder = engine::Audio::Recorder();
  const long plays = static_cast<long>(engine::HeadlessAudioBackend::kMaxRecorded) * 3;
  for (long i = 0; i < plays; ++i) {
    // The last play has its own volume, so played().back() shows that the newest entry is kept
    // when the list is full.
    source->PlayOneShot(clip, i == plays - 1 ? 0.25f : 1.0f);
    Step(3);  // 0.05 s apart: about ten half-second clips overlap at any time
  }
  // The counter covers every play, including those no longer in the capped list.
  EXPECT_EQ(recorder->playedCount(), plays);
  EXPECT_EQ(recorder->played().size(), engine::HeadlessAudioBackend::kMaxRecorded);
  EXPECT_FLOAT_EQ(recorder->played().back().volume, 0.25f);
  // A 0.5 s clip started every 0.05 s gives about ten live voices; 12 leaves a little slack, while
  // voices that never ended would pass it quickly.
  EXPECT_LE(recorder->voiceCount(), 12);
}

}  // namespace
