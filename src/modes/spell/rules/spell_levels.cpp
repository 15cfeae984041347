/*
 * Loads a numbered list of levels once, checks it, and hands out level records, new puzzle states
 * and the mode's progress record. The functions share one static State. The level getters call
 * Load first, which parses the file and passes the list to Accept, the same gate that SetLevels
 * uses. Accept keeps the leading run of levels in which Fault finds nothing wrong, so level n sits
 * at index n - 1. RegisterSource offers the same functions to the shared puzzle sources as
 * callbacks.
 */
#include "modes/spell/rules/spell_levels.h"

#include <functional>
#include <utility>

#include "core/file_util_ex.h"
#include "core/json_text.h"
#include "data/mode_record_file.h"
#include "data/puzzle_mode_sources.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace {

constexpr const char* TAG = "SpellLevels";

struct State {
  bool loaded = false;
  std::vector<SentenceSpellBinaryLevelData> levels;
  ModeRecordFile record{SpellLevels::RECORD_FILE};
};

// The state is built on the first call, so it does not depend on the order in which globals of
// other source files are initialised.
State& S() {
  static State state;
  return state;
}

// Builds a new object on each call by passing the small level through its JSON form and Init.
// Fault checks levels with this same function, so a level is judged by what play would get.
std::unique_ptr<SpellPuzzleData> MakeSmallLevel(const SentenceSpellBinaryLevelData& level, int id, int smallLevel) {
  if (smallLevel < 0 || smallLevel >= static_cast<int>(level.smallLevels.size())) return nullptr;
  const std::optional<Nivra::Json> json = level.smallLevels[static_cast<std::size_t>(smallLevel)].ToJSON();
  if (!json) return nullptr;
  auto data = std::make_unique<SpellPuzzleData>();
  data->Init(PuzzleType::MainSpell, id, smallLevel, *json);
  return data;
}

// Why the level cannot be played, or empty when it can.
std::string Fault(const SentenceSpellBinaryLevelData& level, int id) {
  const auto blanks = SpellLevels::SentenceBlanks(level.sentence);
  if (!blanks || blanks->empty()) return "its sentence has no well-formed blank";
  if (blanks->size() != level.smallLevels.size()) {
    return std::to_string(blanks->size()) + " blanks but " + std::to_string(level.smallLevels.size()) + " small levels";
  }
  // Each small level is built in full here. The filler letters drawn may differ from those of a
  // later build, but their number does not, so the tile count holds for play too.
  for (int i = 0; i < static_cast<int>(level.smallLevels.size()); ++i) {
    const auto data = MakeSmallLevel(level, id, i);
    const int tiles = data ? static_cast<int>(data->SelectLetters().size()) : 0;
    // A small level that cannot be built counts as 0 tiles, and an empty target is reported with
    // its tile count as well.
    if (!data || data->Target().empty() || tiles < SpellLevels::MIN_TILES || tiles > SpellLevels::MAX_TILES) {
      return "small level " + std::to_string(i) + " makes " + std::to_string(tiles) + " tiles";
    }
  }
  return {};
}

void Accept(std::vector<SentenceSpellBinaryLevelData> levels) {
  State& s = S();
  s.levels.clear();
  // Marks the list as loaded, so that levels given through SetLevels are not replaced by the
  // file's on the next read.
  s.loaded = true;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const int id = static_cast<int>(i) + 1;
    if (const std::string fault = Fault(levels[i], id); !fault.empty()) {
      engine::Log::Error(TAG, "level " + std::to_string(id) + " left out (" + fault + "); so are the " +
                                  std::to_string(levels.size() - i - 1) + " after it");
      // Stops instead of skipping, because a skipped level would renumber the ones behind it. With
      // five levels and a fault in level 3, levels 1 and 2 stay and the log counts 5 - 2 - 1 = 2
      // after it.
      return;
    }
    s.levels.push_back(std::move(levels[i]));
  }
}

void Load() {
  State& s = S();
  if (s.loaded) return;
  // Set before the file is read, so a missing or unreadable file is tried and logged once, not on
  // each call, until Reset.
  s.loaded = true;
  const std::filesystem::path path = engine::Storage::StreamingAssetsPath() / SpellLevels::LEVELS_FILE;
  const std::optional<std::string> text = FileUtilEx::ReadString(path);
  if (!text) {
    engine::Log::Warning(TAG, "no level file " + path.string() + ": the mode has no levels");
    return;
  }
  std::string error;
  const std::optional<Nivra::Json> json = JsonText::Parse(*text, &error);
  if (!json || !json->is_object() || !json->contains("levels") || !(*json)["levels"].is_array()) {
    engine::Log::Error(TAG, "level file " + path.string() + " does not read (" +
                                (error.empty() ? "no level list" : error) + "): the mode has no levels");
    return;
  }
  std::vector<SentenceSpellBinaryLevelData> levels;
  for (const Nivra::Json& entry : (*json)["levels"]) {
    SentenceSpellBinaryLevelData level;
    // An entry that is no object still takes its place as a default level, so later entries do not
    // move up a number; Accept then judges it.
    if (entry.is_object()) level.FromJSON(entry);
    levels.push_back(std::move(level));
  }
  Accept(std::move(levels));
}

}  // namespace

// Walks from marker pair to marker pair. For "a ##b## c", open is 2 and close is 5, the blank is
// the one character at 4, and the search goes on at 7. A sentence without markers gives an empty
// list, not nullopt; Fault turns down both.
std::optional<std::vector<std::string>> SpellLevels::SentenceBlanks(const std::string& sentence) {
  if (sentence.find_first_of("{}") != std::string::npos) return std::nullopt;
  std::vector<std::string> blanks;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = sentence.find('#', pos);
    if (open == std::string::npos) break;
    if (sentence.compare(open, 2, "##") != 0) return std::nullopt;
    const std::size_t close = sentence.find('#', open + 2);
    // The next # after an opening marker is taken as the closing one, so a single # inside a blank
    // fails, and "####" fails as an empty blank.
    if (close == std::string::npos || sentence.compare(close, 2, "##") != 0 || close == open + 2) return std::nullopt;
    blanks.push_back(sentence.substr(open + 2, close - open - 2));
    pos = close + 2;
  }
  return blanks;
}

int SpellLevels::GetMaxLevel() {
  Load();
  return static_cast<int>(S().levels.size());
}

const SentenceSpellBinaryLevelData* SpellLevels::GetBinaryLevelData(int level) {
  Load();
  const auto& levels = S().levels;
  if (level < 1 || level > static_cast<int>(levels.size())) return nullptr;
  // Points into the shared list, so the pointer must not be kept across SetLevels or Reset.
  return &levels[static_cast<std::size_t>(level - 1)];
}

std::unique_ptr<SpellPuzzleData> SpellLevels::GetPuzzleData(int level, int smallLevel) {
  const SentenceSpellBinaryLevelData* record = GetBinaryLevelData(level);
  return record ? MakeSmallLevel(*record, level, smallLevel) : nullptr;
}

void SpellLevels::SetLevels(std::vector<SentenceSpellBinaryLevelData> levels) { Accept(std::move(levels)); }

void SpellLevels::Reset() {
  State& s = S();
  s.loaded = false;
  s.levels.clear();
  s.record.Reset();
}

std::filesystem::path SpellLevels::RecordPath() { return S().record.Path(); }

PuzzleRecord& SpellLevels::Record() { return S().record.Record(); }

RecordWrite SpellLevels::SaveRecord() { return S().record.Save(); }

// The callbacks capture no state and reach it through S() on each call, so one registration stays
// valid after SetLevels or Reset.
void SpellLevels::RegisterSource() {
  PuzzleModeSources::Register(
      PuzzleType::MainSpell,
      {.maxLevel = [] { return GetMaxLevel(); },
       .puzzleData = [](int level, int smallLevel) -> std::unique_ptr<BasePuzzleData> {
         return GetPuzzleData(level, smallLevel);
       },
       .record = [] { return &Record(); },
       .saveRecord = [] { return SaveRecord(); },
       .holdRecord = [](std::function<bool()> booked) { S().record.HoldUntil(std::move(booked)); }});
}
