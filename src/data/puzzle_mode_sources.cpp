/*
 * Keeps one table of callbacks, a slot per puzzle type, through which modes outside the level
 * bundle supply their levels and records. Register() fills a slot and the other calls forward to
 * it. A slot or a single callback left empty gives a neutral answer: 0, null, NoRecord or no
 * action.
 */
#include "data/puzzle_mode_sources.h"

#include <array>
#include <string>
#include <utility>

#include "engine/log.h"

namespace {

constexpr const char* TAG = "PuzzleModeSources";
constexpr std::size_t MODE_COUNT = 4;

std::array<PuzzleModeSource, MODE_COUNT>& Sources() {
  static std::array<PuzzleModeSource, MODE_COUNT> sources;
  return sources;
}

// A negative type turns into a huge index in the cast, so one comparison rejects both ends. A
// non-null result may still be an empty slot, which is why callers test the callback as well.
const PuzzleModeSource* Find(PuzzleType type) {
  const auto index = static_cast<std::size_t>(type);
  if (index >= MODE_COUNT) return nullptr;
  return &Sources()[index];
}

}  // namespace

void PuzzleModeSources::Register(PuzzleType type, PuzzleModeSource source) {
  const auto index = static_cast<std::size_t>(type);
  // The Stack mode is refused because PuzzleManager serves it from the bundle. A refused call
  // leaves the table as it was.
  if (type == PuzzleType::MainStack || index >= MODE_COUNT) {
    engine::Log::Error(TAG, "no source can be registered for puzzle type " + std::to_string(static_cast<int>(type)));
    return;
  }
  Sources()[index] = std::move(source);
}

void PuzzleModeSources::Unregister(PuzzleType type) {
  const auto index = static_cast<std::size_t>(type);
  if (index < MODE_COUNT) Sources()[index] = {};
}

int PuzzleModeSources::MaxLevel(PuzzleType type) {
  const PuzzleModeSource* source = Find(type);
  return source && source->maxLevel ? source->maxLevel() : 0;
}

std::unique_ptr<BasePuzzleData> PuzzleModeSources::PuzzleData(PuzzleType type, int level, int smallLevel) {
  const PuzzleModeSource* source = Find(type);
  return source && source->puzzleData ? source->puzzleData(level, smallLevel) : nullptr;
}

PuzzleRecord* PuzzleModeSources::Record(PuzzleType type) {
  const PuzzleModeSource* source = Find(type);
  return source && source->record ? source->record() : nullptr;
}

RecordWrite PuzzleModeSources::SaveRecord(PuzzleType type) {
  const PuzzleModeSource* source = Find(type);
  return source && source->saveRecord ? source->saveRecord() : RecordWrite::NoRecord;
}

void PuzzleModeSources::HoldRecordUntil(PuzzleType type, std::function<bool()> booked) {
  const PuzzleModeSource* source = Find(type);
  // Without a holder the condition is dropped and never called.
  if (source && source->holdRecord) source->holdRecord(std::move(booked));
}
