#pragma once

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace qmtest {

// Writes a mono 8 kHz 8-bit PCM WAV of `seconds` of silence (audio tests need clips on disk).
void WriteSilentWav(const std::filesystem::path& path, double seconds);

// While it lives the streaming assets are a fresh folder of clips, and the audio starts with no
// backend, no cache and the stored preferences; all of it is put back when it goes.
class ScopedAudioAssets {
 public:
  ScopedAudioAssets();
  ~ScopedAudioAssets();
  ScopedAudioAssets(const ScopedAudioAssets&) = delete;
  ScopedAudioAssets& operator=(const ScopedAudioAssets&) = delete;

  // Audio/<name>.wav, silent for `seconds`.
  void AddClip(const std::string& name, double seconds);
  const std::filesystem::path& Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
  std::filesystem::path previous_;
};

}  // namespace qmtest
