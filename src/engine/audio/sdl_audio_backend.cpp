/*
 * Plays clips through SDL2_mixer, whose functions are bound at run time from a shared library. The
 * factory binds them, starts SDL audio, opens the device and only then builds the backend, which
 * closes both again. Loading leaves a decoded chunk in the clip; playing puts it on a mixer
 * channel and hands out a voice id, which later calls translate back to the channel. Without
 * QM_WINDOW the factory only logs and returns nullptr.
 */
#include "engine/audio/sdl_audio_backend.h"

#include "engine/log.h"

#ifdef QM_WINDOW
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "engine/lazy_library.h"

namespace engine {
namespace {

constexpr int kChannels = 32;

// The mixer is opened with the first audio device, so a run without one (headless, the tests)
// never loads it nor the decoders it brings.
struct MixerApi {
  decltype(&Mix_Init) Init;
  decltype(&Mix_OpenAudio) OpenAudio;
  decltype(&Mix_CloseAudio) CloseAudio;
  decltype(&Mix_AllocateChannels) AllocateChannels;
  decltype(&Mix_QuerySpec) QuerySpec;
  decltype(&Mix_LoadWAV) LoadWAV;
  decltype(&Mix_FreeChunk) FreeChunk;
  decltype(&Mix_PlayChannel) PlayChannel;
  decltype(&Mix_HaltChannel) HaltChannel;
  decltype(&Mix_Volume) Volume;
  decltype(&Mix_Playing) Playing;
  decltype(&Mix_GetChunk) GetChunk;
};

// nullptr (logged) when the library or one of its functions is missing.
const MixerApi* Mixer() {
  // Runs once: a failed binding is remembered too, and later calls return the same nullptr without
  // trying again. The library and the table are static because the returned pointer is used long
  // after this lambda ends.
  static const MixerApi* const api = []() -> const MixerApi* {
    static LazyLibrary library("sound mixer", {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"});
    static MixerApi mix{};
    library.Bind(mix.Init, "Mix_Init");
    library.Bind(mix.OpenAudio, "Mix_OpenAudio");
    library.Bind(mix.CloseAudio, "Mix_CloseAudio");
    library.Bind(mix.AllocateChannels, "Mix_AllocateChannels");
    library.Bind(mix.QuerySpec, "Mix_QuerySpec");
    library.Bind(mix.LoadWAV, "Mix_LoadWAV");
    library.Bind(mix.FreeChunk, "Mix_FreeChunk");
    library.Bind(mix.PlayChannel, "Mix_PlayChannel");
    library.Bind(mix.HaltChannel, "Mix_HaltChannel");
    library.Bind(mix.Volume, "Mix_Volume");
    library.Bind(mix.Playing, "Mix_Playing");
    library.Bind(mix.GetChunk, "Mix_GetChunk");
    return library.ok() ? &mix : nullptr;
  }();
  return api;
}

class SdlAudioBackend final : public IAudioBackend {
 public:
  explicit SdlAudioBackend(const MixerApi& mix) : mix_(mix) {}
  ~SdlAudioBackend() override {
    // Channel -1 means all channels. Sounds stop before the device closes, and the subsystem
    // started by the factory is released last.
    mix_.HaltChannel(-1);
    mix_.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Load(AudioClip& clip) override {
    Mix_Chunk* chunk = mix_.LoadWAV(clip.file.c_str());
    if (!chunk) {
      Log::Warning("Audio", std::string("cannot load ") + clip.file + ": " + SDL_GetError());
      return false;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    mix_.QuerySpec(&freq, &format, &channels);
    int bytesPerSample = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
    // The chunk is already in the device's format, so its byte count gives the time: at 44100 Hz,
    // 16-bit stereo, a second takes 44100 * 4 = 176400 bytes, and 352800 bytes last 2.0 s.
    clip.length = freq > 0 && bytesPerSample > 0 ? static_cast<double>(chunk->alen) / (freq * bytesPerSample) : 0.0;
    // The deleter carries its own copy of the function pointer, so it does not refer to this
    // backend object.
    clip.data = std::shared_ptr<void>(chunk, [free = mix_.FreeChunk](void* c) { free(static_cast<Mix_Chunk*>(c)); });
    return true;
  }

  int Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) override {
    if (!clip || !clip->data) return -1;
    auto* chunk = static_cast<Mix_Chunk*>(clip->data.get());
    // Channel -1 asks for any free one, and the call fails when all are busy. The last argument
    // counts repeats: -1 loops endlessly, 0 plays once.
    int channel = mix_.PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return -1;
    mix_.Volume(channel, ToMix(volume));
    // Ids count up while channels are reused, so an old id does not come to mean a newer sound.
    int id = nextVoice_++;
    voices_[id] = {channel, clip};
    return id;
  }

  void Stop(int voice) override {
    // Halting goes through Find, since the channel may by now be playing another voice's clip. The
    // erase by id does nothing if Find has already dropped the entry.
    if (auto* v = Find(voice)) mix_.HaltChannel(v->channel);
    voices_.erase(voice);
  }

  void SetVolume(int voice, float volume) override {
    if (auto* v = Find(voice)) mix_.Volume(v->channel, ToMix(volume));
  }

  bool IsPlaying(int voice) override { return Find(voice) != nullptr; }

 private:
  struct Voice {
    int channel;
    std::shared_ptr<AudioClip> clip;  // keeps the chunk alive while it sounds
  };
  // Scales 0..1 to the mixer's 0..128, rounding to nearest: 0.3 gives 38.4 + 0.5, cut to 38.
  static int ToMix(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
  // A voice is live while its channel still plays its chunk (channels are reused).
  Voice* Find(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return nullptr;
    Voice& v = it->second;
    // If voice 1 ended on channel 5 and voice 2 started another clip there, the channel is playing
    // but its chunk differs, so voice 1 is forgotten.
    if (!mix_.Playing(v.channel) || mix_.GetChunk(v.channel) != static_cast<Mix_Chunk*>(v.clip->data.get())) {
      voices_.erase(it);
      return nullptr;
    }
    return &v;
  }

  const MixerApi& mix_;
  std::map<int, Voice> voices_;
  int nextVoice_ = 1;
};

}  // namespace

std::unique_ptr<IAudioBackend> CreateSdlAudioBackend() {
  const MixerApi* mix = Mixer();
  if (!mix) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning("Audio", std::string("no audio device: ") + SDL_GetError());
    return nullptr;
  }
  mix->Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Warning("Audio", std::string("cannot open audio: ") + SDL_GetError());
    // No backend exists yet whose destructor would undo the init above.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  mix->AllocateChannels(kChannels);
  return std::make_unique<SdlAudioBackend>(*mix);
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
