// The Cross, Connect and sentence-spell level files, whose modes the game does not offer yet. Input:
// one byte picks the file kind, the rest is the file. A file that reads writes back to bytes that
// read to the same records, and each record starts its mode's level and restores its snapshot.
#include "data/connect_binary_levels_data.h"
#include "data/cross_binary_levels_data.h"
#include "data/sentence_spell_binary_levels_data.h"
#include "fuzz_support.h"
#include "modes/spell/rules/spell_puzzle_data.h"
#include "modes/wordlink/rules/connect_puzzle_data.h"
#include "modes/wordlink/rules/cross_puzzle_data.h"

namespace {

constexpr int kLevelsPerInput = 4;

template <class Table>
const Table* ReadTable(std::span<const std::uint8_t> bytes, Table& table) {
  int index = 0;
  if (!table.ReadFromBinary(bytes, index)) return nullptr;
  Table again;
  int againIndex = 0;
  const auto written = table.ToBytes();
  if (!again.ReadFromBinary(written, againIndex) || again.ToBytes() != written) qmfuzz::Fail("level file round trip");
  return &table;
}

// The record's JSON form reads back to the same record.
template <class Record>
std::optional<Nivra::Json> RecordJson(const Record& record) {
  auto json = record.ToJSON();
  if (!json) return json;
  Record copy;
  copy.FromJSON(*json);
  if (copy.ToJSON() != json) qmfuzz::Fail("level record JSON round trip");
  return json;
}

template <class Puzzle>
void Play(PuzzleType type, const Nivra::Json& json, int smallId) {
  Puzzle puzzle;
  puzzle.Init(type, 1, smallId, json);
  const Nivra::Json snapshot = puzzle.ToSnapshot();
  Puzzle restored;
  restored.Init(type, 1, smallId, json);
  restored.FromSnapshot(snapshot);
}

// Each of the first few records of a file of one mode starts its level.
template <class Table, class Puzzle>
void PlayFile(std::span<const std::uint8_t> bytes, PuzzleType type) {
  Table table;
  if (!ReadTable(bytes, table)) return;
  int played = 0;
  for (const auto& [key, record] : table.levelsData) {
    if (++played > kLevelsPerInput) break;
    if (auto json = RecordJson(record)) Play<Puzzle>(type, *json, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Begin();
  if (size == 0) return 0;
  const auto bytes = qmfuzz::Bytes(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: PlayFile<CrossBinaryLevelsData, CrossPuzzleData>(bytes, PuzzleType::MainCross); break;
    case 1: PlayFile<ConnectBinaryLevelsData, ConnectPuzzleData>(bytes, PuzzleType::MainConnect); break;
    default: {
      SentenceSpellBinaryLevelsData table;
      if (!ReadTable(bytes, table)) return 0;
      int played = 0;
      for (const auto& [key, record] : table.levelsData) {
        if (++played > kLevelsPerInput) break;
        if (!RecordJson(record)) continue;
        int smallId = 0;
        for (const auto& small : record.smallLevels) {
          if (smallId >= kLevelsPerInput) break;
          if (auto json = RecordJson(small)) Play<SpellPuzzleData>(PuzzleType::MainSpell, *json, smallId++);
        }
      }
      break;
    }
  }
  return 0;
}
