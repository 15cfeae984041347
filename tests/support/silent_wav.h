#pragma once

#include <filesystem>

namespace qmtest {

// Writes a mono 8 kHz 8-bit PCM WAV of `seconds` of silence (audio tests need clips on disk).
void WriteSilentWav(const std::filesystem::path& path, double seconds);

}  // namespace qmtest
