#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text form of the game's synthesized clips (content/sounds/sounds.txt); the file's own header
// explains the syntax. One line is one clip: a name, a length in seconds and layers split by "|".

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Per sounding note: rise to 1 over attack, fall to sustain over decay, fade to 0 over the last
// release seconds. A note shorter than attack + release scales both down so it still ends silent.
struct SoundEnvelope {
  double attack = 0.005;
  double decay = 0.0;
  double sustain = 1.0;
  double release = 0.01;
};

// A value that may glide exponentially from `from` to `to` over the layer.
struct SoundSweep {
  double from = 0.0;
  double to = 0.0;
  bool set = false;
};

struct SoundEvent {
  double start = 0.0;      // seconds from the clip's start
  double length = 0.0;     // sounding seconds
  std::vector<double> hz;  // one per chord note; empty for a noise hit or a swept tone
};

struct SoundLayer {
  int line = 0;
  Wave wave = Wave::Sine;
  double duty = 0.5;
  double volume = 0.5;
  SoundEnvelope envelope;
  SoundSweep pitch;    // a tone's pitch (unset for noise and for note sequences)
  SoundSweep lowPass;  // unset: no filter
  std::vector<SoundEvent> events;

  double Start() const;
  double End() const;
};

struct SoundClip {
  int line = 0;
  std::string name;
  double length = 0.0;
  std::vector<SoundLayer> layers;
};

struct SoundDescription {
  std::vector<SoundClip> clips;
  std::string error;  // "file:line: reason" on the first fault; clips is then empty

  bool ok() const { return error.empty(); }

  // fileName only labels the error.
  static SoundDescription Parse(std::string_view text, const std::string& fileName);
};

// Shared with the synthesizer so that clip and sample boundaries agree everywhere.
constexpr int kSoundSampleRate = 22050;
