#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound_description.h"

// Renders described clips to 16-bit mono samples at kSoundSampleRate and packs them as WAV files.
struct SoundSynth {
  // Exactly round(clip.length * rate) samples. Noise is seeded from the clip's name, so a clip
  // renders to the same bytes on every build. Returns false (and *peak) when the mix goes past full
  // scale: the description must lower its volumes rather than have the clip distort.
  static bool Render(const SoundClip& clip, std::vector<std::int16_t>& samples, double* peak = nullptr);

  static size_t SampleCount(double seconds);

  // A canonical 44-byte-header PCM WAV file.
  static std::string EncodeWav(const std::vector<std::int16_t>& samples);
};
