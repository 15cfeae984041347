#pragma once

#include <memory>

#include "engine/audio/audio.h"

namespace engine {

// The SDL2_mixer device, or nullptr (with a log line) when no audio device can be opened.
std::unique_ptr<IAudioBackend> CreateSdlAudioBackend();

}  // namespace engine
