#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound loaded from the streaming assets. Shared: sources keep what they play alive.
struct AudioClip {
  std::string name;            // the resource path it was loaded by, e.g. "Audio/click"
  std::string file;            // the file on disk
  double length = 0.0;         // seconds; 0 when the backend could not tell
  std::shared_ptr<void> data;  // the backend's decoded form
};

// Where sounds go: the SDL2_mixer device in a window run, a recorder in headless runs.
class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;
  // Decodes the clip's file; false when it cannot be played.
  virtual bool Load(AudioClip& clip) = 0;
  // A voice id, or -1 when nothing could start.
  virtual int Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual bool IsPlaying(int voice) = 0;
};

// Records what would have sounded; a one-shot counts as playing for its clip's length of real time.
// Bounded for long headless runs: it keeps the last kMaxRecorded plays, and finished one-shots are
// forgotten as new sounds start.
class HeadlessAudioBackend final : public IAudioBackend {
 public:
  struct Played {
    std::string clip;
    float volume;
    bool loop;
  };

  bool Load(AudioClip& clip) override;
  int Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  bool IsPlaying(int voice) override;

  // The last plays, oldest first.
  const std::deque<Played>& played() const { return played_; }
  // Every play since the last ClearPlayed, those no longer kept included.
  long playedCount() const { return playedCount_; }
  void ClearPlayed() {
    played_.clear();
    playedCount_ = 0;
  }
  int voiceCount() const { return static_cast<int>(voices_.size()); }
  static constexpr std::size_t kMaxRecorded = 1024;
  // The volume a voice plays at now, or -1 for a voice that is not playing.
  float VoiceVolume(int voice);

 private:
  struct Voice {
    int id;
    std::shared_ptr<AudioClip> clip;
    float volume;
    bool loop;
    double startedAt;
  };
  Voice* Find(int voice);
  void DropFinished();

  std::deque<Played> played_;
  long playedCount_ = 0;
  std::vector<Voice> voices_;
  int nextVoice_ = 1;
};

class Audio {
 public:
  // "Audio/click" -> StreamingAssetsPath()/Audio/click.wav (or .ogg, .mp3). nullptr when there is no
  // such file or it cannot be decoded: a missing clip plays nothing. Clips are cached by path.
  static std::shared_ptr<AudioClip> LoadClip(std::string_view resourcePath);

  // The headless recorder is installed until a window run installs the device backend.
  static IAudioBackend& Backend();
  static void SetBackend(std::unique_ptr<IAudioBackend> backend);
  // The recorder when it is the backend (tests), else nullptr.
  static HeadlessAudioBackend* Recorder();
  static void ClearCache();
};

}  // namespace engine
