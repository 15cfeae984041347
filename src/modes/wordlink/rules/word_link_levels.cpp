/*
 * Answers level and record queries for two puzzle types out of static state that lives as long as
 * the program. A level query picks the type's state through Mode, lets ReadOnce fill it from the
 * JSON resource, then looks into the list. Record calls skip that read and go straight to the
 * mode's ModeRecordFile. RegisterSources hands the same functions out as callbacks, so whoever
 * calls those sees what SetLevels or Reset last left.
 */
#include "modes/wordlink/rules/word_link_levels.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/json_text.h"
#include "data/mode_record_file.h"
#include "data/puzzle_mode_sources.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "modes/wordlink/rules/connect_puzzle_data.h"
#include "modes/wordlink/rules/cross_puzzle_data.h"

namespace {

constexpr const char* TAG = "WordLinkLevels";

struct ModeLevels {
  explicit ModeLevels(const char* recordFile) : record(recordFile) {}
  // True once a read was tried or levels were set, even when the list stayed empty.
  bool read = false;
  std::vector<Nivra::Json> levels;
  ModeRecordFile record;
};

// The pointers lead to function statics, so they stay good between calls. Other puzzle types give
// null, which the public functions turn into their own empty answer.
ModeLevels* Mode(PuzzleType type) {
  static ModeLevels cross(WordLinkLevels::CROSS_RECORD_FILE);
  static ModeLevels connect(WordLinkLevels::CONNECT_RECORD_FILE);
  if (type == PuzzleType::MainCross) return &cross;
  if (type == PuzzleType::MainConnect) return &connect;
  return nullptr;
}

void ReadOnce(PuzzleType type, ModeLevels& mode) {
  if (mode.read) return;
  // Set before loading, so a missing or damaged file is tried and logged once and not on each
  // query.
  mode.read = true;
  // Whatever is not MainCross takes the Connect file, which holds because Mode has already turned
  // other types away.
  const char* resource =
      type == PuzzleType::MainCross ? WordLinkLevels::CROSS_RESOURCE : WordLinkLevels::CONNECT_RESOURCE;
  const std::optional<std::string> text = engine::Resources::LoadText(resource);
  if (!text) {
    engine::Log::Warning(TAG, std::string("no level file ") + resource + "; the mode has no levels");
    return;
  }
  std::string error;
  const std::optional<Nivra::Json> json = JsonText::Parse(*text, &error);
  // The order matters: the value must be known to be an object holding the key before "levels" is
  // indexed.
  if (!json || !json->is_object() || !json->contains("levels") || !(*json)["levels"].is_array()) {
    engine::Log::Error(
        TAG, std::string("level file ") + resource + " does not read (" + error + "); the mode has no levels");
    return;
  }
  for (const Nivra::Json& level : (*json)["levels"]) mode.levels.push_back(level);
}

}  // namespace

std::optional<Nivra::Json> WordLinkLevels::GetLevelJson(PuzzleType type, int level) {
  ModeLevels* mode = Mode(type);
  if (!mode) return std::nullopt;
  ReadOnce(type, *mode);
  // Levels count from 1: with three loaded, 1 to 3 give entries 0 to 2, while 0 and 4 give none.
  if (level < 1 || level > static_cast<int>(mode->levels.size())) return std::nullopt;
  return mode->levels[static_cast<std::size_t>(level - 1)];
}

std::unique_ptr<BasePuzzleData> WordLinkLevels::GetPuzzleData(PuzzleType type, int level, int smallLevel) {
  const std::optional<Nivra::Json> json = GetLevelJson(type, level);
  if (!json) {
    engine::Log::Error(
        TAG, "no level " + std::to_string(level) + " of puzzle type " + std::to_string(static_cast<int>(type)));
    return nullptr;
  }
  std::unique_ptr<BasePuzzleData> data;
  // GetLevelJson found a level, so the type is one of the two modes and the else can mean Connect
  // alone.
  if (type == PuzzleType::MainCross) data = std::make_unique<CrossPuzzleData>();
  else data = std::make_unique<ConnectPuzzleData>();
  data->Init(type, level, smallLevel, *json);
  return data;
}

int WordLinkLevels::LevelCount(PuzzleType type) {
  ModeLevels* mode = Mode(type);
  if (!mode) return 0;
  ReadOnce(type, *mode);
  return static_cast<int>(mode->levels.size());
}

void WordLinkLevels::SetLevels(PuzzleType type, std::vector<Nivra::Json> levels) {
  if (ModeLevels* mode = Mode(type)) {
    // Without this the next query would append the file's levels behind the ones set here.
    mode->read = true;
    mode->levels = std::move(levels);
  }
}

void WordLinkLevels::Reset() {
  for (PuzzleType type : {PuzzleType::MainCross, PuzzleType::MainConnect}) {
    ModeLevels* mode = Mode(type);
    // ReadOnce appends, so the flag and the list have to be cleared together.
    mode->read = false;
    mode->levels.clear();
    mode->record.Reset();
  }
}

PuzzleRecord* WordLinkLevels::GetRecord(PuzzleType type) {
  ModeLevels* mode = Mode(type);
  return mode ? &mode->record.Record() : nullptr;
}

RecordWrite WordLinkLevels::SaveRecord(PuzzleType type) {
  ModeLevels* mode = Mode(type);
  return mode ? mode->record.Save() : RecordWrite::NoRecord;
}

void WordLinkLevels::RegisterSources() {
  for (PuzzleType type : {PuzzleType::MainCross, PuzzleType::MainConnect}) {
    // The callbacks hold a copy of the type and look the state up on each call, so they outlive
    // this loop.
    PuzzleModeSources::Register(
        type, {.maxLevel = [type] { return LevelCount(type); },
               .puzzleData = [type](int level, int smallLevel) { return GetPuzzleData(type, level, smallLevel); },
               .record = [type] { return GetRecord(type); },
               .saveRecord = [type] { return SaveRecord(type); },
               .holdRecord =
                   [type](std::function<bool()> booked) {
                     if (ModeLevels* mode = Mode(type)) mode->record.HoldUntil(std::move(booked));
                   }});
  }
}
