#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "core/game_utils.h"
#include "engine/log.h"
#include "engine/random.h"

// What every harness shares: a silent log (the parsers log each refusal, which would drown the
// fuzzer's own output and slow it) and fixed seeds, so a finding replays from its input alone.
namespace qmfuzz {

inline void Quiet() {
  static const bool done = [] {
    engine::Log::SetConsoleEnabled(false);
    return true;
  }();
  (void)done;
}

inline void Begin(std::uint32_t seed = 1) {
  Quiet();
  engine::Random::InitState(seed);
  GameUtils::Random().Seed(seed);
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }

// An empty folder of this process's own for the files a harness writes, qm_fuzz_<name>_<pid> in
// /dev/shm (memory, so the files cost no disk writes) or else the temporary folder; removed at exit.
// The folders of this name that a killed or crashed harness left (their process gone) are removed
// here, so a crash leaves nothing behind past the next start.
std::filesystem::path ScratchFolder(std::string_view name);

// A harness's own check failed: abort, so the fuzzer keeps the input as a finding.
[[noreturn]] void Fail(std::string_view what);

}  // namespace qmfuzz
