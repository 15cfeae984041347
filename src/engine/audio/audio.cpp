/*
 * Loads sound clips by resource path, caches them and hands them to a replaceable backend. The
 * default backend makes no sound: it records what was played and works out from clip length and
 * real time which voices would still be sounding. Audio's static functions share one AudioState
 * held by the engine, so replacing the backend also empties the cache.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "engine/time.h"

namespace engine {
namespace {

struct AudioState final : EngineService {
  std::unique_ptr<IAudioBackend> backend = std::make_unique<HeadlessAudioBackend>();
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> cache;
};

AudioState& State() { return Engine::Get().service<AudioState>(ServiceId::Audio); }

// The length of a PCM WAV file from its header, or 0 when it is not one we understand.
double WavLength(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char header[12];
  if (!in.read(header, 12) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
    return 0.0;
  }
  std::uint32_t byteRate = 0;
  for (int chunks = 0; chunks < 64; ++chunks) {
    char id[4];
    std::uint32_t size = 0;
    if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) return 0.0;
    if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16) {
      char fmt[16];
      if (!in.read(fmt, 16)) return 0.0;
      // Bytes per second, at offset 8 of the format block: 352800 data bytes at 176400 per second
      // give 2 seconds. Data that comes before this block gives 0.
      std::memcpy(&byteRate, fmt + 8, 4);
      // Chunks are padded to an even size: an 18-byte block has 2 bytes left to skip, a 17-byte
      // one has 1 and its pad.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(id, "data", 4) == 0) {
      return byteRate > 0 ? static_cast<double>(size) / byteRate : 0.0;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0.0;
}

}  // namespace

std::unique_ptr<EngineService> MakeAudioService() { return std::make_unique<AudioState>(); }

bool HeadlessAudioBackend::Load(AudioClip& clip) {
  // Files that are not WAV get length 0 and still load; a voice of such a clip that does not loop
  // counts as finished at the next check.
  clip.length = WavLength(clip.file);
  return true;
}

int HeadlessAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
  if (!clip) return -1;
  played_.push_back({clip->name, volume, loop});
  ++playedCount_;
  if (played_.size() > kMaxRecorded) played_.pop_front();
  DropFinished();
  int id = nextVoice_++;
  voices_.push_back({id, clip, volume, loop, Time::realtimeSinceStartup()});
  return id;
}

void HeadlessAudioBackend::DropFinished() {
  double now = Time::realtimeSinceStartup();
  // Nothing reports the end of a sound, so ended voices are dropped on the next query or Play: a 2
  // second clip started at 10 is gone at the first one from 12 on.
  std::erase_if(voices_, [now](const Voice& v) { return !v.loop && now - v.startedAt >= v.clip->length; });
}

HeadlessAudioBackend::Voice* HeadlessAudioBackend::Find(int voice) {
  DropFinished();
  for (auto& v : voices_) {
    if (v.id == voice) return &v;
  }
  return nullptr;
}

void HeadlessAudioBackend::Stop(int voice) {
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void HeadlessAudioBackend::SetVolume(int voice, float volume) {
  if (Voice* v = Find(voice)) v->volume = volume;
}

bool HeadlessAudioBackend::IsPlaying(int voice) { return Find(voice) != nullptr; }

float HeadlessAudioBackend::VoiceVolume(int voice) {
  Voice* v = Find(voice);
  return v ? v->volume : -1.0f;
}

std::shared_ptr<AudioClip> Audio::LoadClip(std::string_view resourcePath) {
  auto& state = State();
  if (auto it = state.cache.find(resourcePath); it != state.cache.end()) return it->second;
  if (resourcePath.empty() || resourcePath.find("..") != std::string_view::npos) return nullptr;
  auto base = Storage::StreamingAssetsPath() / std::string(resourcePath);
  for (const char* ext : {".wav", ".ogg", ".mp3"}) {
    auto file = base;
    // Appended to the file name itself; the / operator would make it a child path.
    file += ext;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(resourcePath);
    clip->file = file.string();
    if (!state.backend->Load(*clip)) {
      Log::Warning("Audio", "cannot decode " + clip->file);
      // Ends the search without trying the other extensions and caches nothing, so the next call
      // tries again.
      return nullptr;
    }
    state.cache.emplace(std::string(resourcePath), clip);
    return clip;
  }
  return nullptr;
}

IAudioBackend& Audio::Backend() { return *State().backend; }

void Audio::SetBackend(std::unique_ptr<IAudioBackend> backend) {
  // The cached clips went through the old backend's Load, so the new one has to load them afresh.
  State().cache.clear();
  State().backend = backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>();
}

HeadlessAudioBackend* Audio::Recorder() { return dynamic_cast<HeadlessAudioBackend*>(State().backend.get()); }

void Audio::ClearCache() { State().cache.clear(); }

}  // namespace engine
