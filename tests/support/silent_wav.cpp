/*
 * Gives audio tests silent clips on disk and a streaming folder of their own, resetting the audio
 * state on the way in and out.
 */
#include "support/silent_wav.h"

#include <cstdint>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/preferences.h"
#include "engine/storage.h"

namespace qmtest {

void WriteSilentWav(const std::filesystem::path& path, double seconds) {
  const std::uint32_t rate = 8000, n = static_cast<std::uint32_t>(rate * seconds);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8 bytes: 36 of header plus the samples. Half a second is n =
  // 4000, so 4036 here and 4044 bytes on disk.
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
  // Unsigned 8-bit samples rest at 128; zeros would be the lowest level, not silence.
  for (std::uint32_t i = 0; i < n; ++i) out.put(static_cast<char>(128));
}

ScopedAudioAssets::ScopedAudioAssets() : previous_(engine::Storage::StreamingAssetsPath()) {
  engine::Audio::SetBackend(nullptr);
  engine::Audio::ClearCache();
  engine::Preferences::Reload();
  engine::Storage::SetStreamingAssetsPath(dir_.Path());
  std::filesystem::create_directories(dir_.Path() / "Audio");
}

ScopedAudioAssets::~ScopedAudioAssets() {
  // The old path goes back before dir_ deletes the folder, after this body.
  engine::Storage::SetStreamingAssetsPath(previous_);
  engine::Audio::SetBackend(nullptr);
  engine::Audio::ClearCache();
  engine::Preferences::Reload();
}

void ScopedAudioAssets::AddClip(const std::string& name, double seconds) {
  WriteSilentWav(dir_.Path() / "Audio" / (name + ".wav"), seconds);
}

}  // namespace qmtest
