#include "engine/audio/audio.h"

#include <cstdint>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/storage.h"
#include "support/scene_fixture.h"

namespace {

// A mono 8 kHz 8-bit PCM WAV of `seconds`.
void WriteWav(const std::filesystem::path& path, double seconds) {
  std::uint32_t rate = 8000, n = static_cast<std::uint32_t>(rate * seconds);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + n);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate);
  u16(1);
  u16(8);
  out.write("data", 4);
  u32(n);
  for (std::uint32_t i = 0; i < n; ++i) out.put(static_cast<char>(128));
}

class AudioTest : public qmtest::SceneTest {
 protected:
  AudioTest() {
    engine::Audio::SetBackend(nullptr);
    previousAssets_ = engine::Storage::StreamingAssetsPath();
    engine::Storage::SetStreamingAssetsPath(assets_.Path());
    std::filesystem::create_directories(assets_.Path() / "Audio");
    WriteWav(assets_.Path() / "Audio/click.wav", 0.5);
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
  EXPECT_FLOAT_EQ(engine::Audio::Recorder()->played()[0].volume, 0.3f);
}

TEST_F(AudioTest, LoopingClipPlaysUntilStoppedAndMuteSilences) {
  auto* source = engine::GameObject::Create("a")->AddComponent<engine::AudioSource>();
  source->clip = engine::Audio::LoadClip("Audio/click");
  source->loop = true;
  source->Play();
  Step(120);
  EXPECT_TRUE(source->isPlaying());
  source->SetMute(true);
  EXPECT_TRUE(source->isPlaying());
  source->gameObject()->SetActive(false);  // disabling silences it
  EXPECT_FALSE(source->isPlaying());
}

}  // namespace
