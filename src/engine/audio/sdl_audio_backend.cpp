#include "engine/audio/sdl_audio_backend.h"

#include "engine/log.h"

#ifdef QM_WINDOW
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

namespace engine {
namespace {

constexpr int kChannels = 32;

class SdlAudioBackend final : public IAudioBackend {
 public:
  ~SdlAudioBackend() override {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Load(AudioClip& clip) override {
    Mix_Chunk* chunk = Mix_LoadWAV(clip.file.c_str());
    if (!chunk) {
      Log::Warning("Audio", std::string("cannot load ") + clip.file + ": " + Mix_GetError());
      return false;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    int bytesPerSample = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
    clip.length = freq > 0 && bytesPerSample > 0 ? static_cast<double>(chunk->alen) / (freq * bytesPerSample) : 0.0;
    clip.data = std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
    return true;
  }

  int Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) override {
    if (!clip || !clip->data) return -1;
    auto* chunk = static_cast<Mix_Chunk*>(clip->data.get());
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return -1;
    Mix_Volume(channel, ToMix(volume));
    int id = nextVoice_++;
    voices_[id] = {channel, clip};
    return id;
  }

  void Stop(int voice) override {
    if (auto* v = Find(voice)) Mix_HaltChannel(v->channel);
    voices_.erase(voice);
  }

  void SetVolume(int voice, float volume) override {
    if (auto* v = Find(voice)) Mix_Volume(v->channel, ToMix(volume));
  }

  bool IsPlaying(int voice) override { return Find(voice) != nullptr; }

 private:
  struct Voice {
    int channel;
    std::shared_ptr<AudioClip> clip;  // keeps the chunk alive while it sounds
  };
  static int ToMix(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
  // A voice is live while its channel still plays its chunk (channels are reused).
  Voice* Find(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return nullptr;
    Voice& v = it->second;
    if (!Mix_Playing(v.channel) || Mix_GetChunk(v.channel) != static_cast<Mix_Chunk*>(v.clip->data.get())) {
      voices_.erase(it);
      return nullptr;
    }
    return &v;
  }

  std::map<int, Voice> voices_;
  int nextVoice_ = 1;
};

}  // namespace

std::unique_ptr<IAudioBackend> CreateSdlAudioBackend() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning("Audio", std::string("no audio device: ") + SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Warning("Audio", std::string("cannot open audio: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  return std::make_unique<SdlAudioBackend>();
}

}  // namespace engine

#else

namespace engine {
std::unique_ptr<IAudioBackend> CreateSdlAudioBackend() {
  Log::Info("Audio", "built without the window backend; sounds are recorded, not played");
  return nullptr;
}
}  // namespace engine

#endif
