// A Stack level file as the puzzle bundle carries it: every record that reads is laid out into a
// desk the way a level starts, reshuffled, checked for a readable line, and its snapshot reloaded.
#include "data/stack_binary_levels_data.h"
#include "data/stack_puzzle_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Begin();
  StackBinaryLevelsData table;
  int index = 0;
  if (!table.ReadFromBinary(qmfuzz::Bytes(data, size), index)) return 0;

  // What was read writes back to bytes that read to the same records.
  StackBinaryLevelsData again;
  int againIndex = 0;
  const auto bytes = table.ToBytes();
  if (!again.ReadFromBinary(bytes, againIndex) || again.ToBytes() != bytes) qmfuzz::Fail("level file round trip");

  int laid = 0;
  for (const auto& [key, record] : table.levelsData) {
    if (++laid > 4) break;  // the layout dominates; a few records per input keep the run fast
    auto json = record.ToJSON();
    if (!json) continue;
    StackPuzzleData puzzle;
    puzzle.Init(PuzzleType::MainStack, 1, 1, *json);
    (void)puzzle.CanSpellAnswer();
    (void)puzzle.Shuffle();
    (void)puzzle.ClearHintBlocks();
    const Nivra::Json snapshot = puzzle.ToSnapshot();
    StackPuzzleData restored;
    restored.Init(PuzzleType::MainStack, 1, 1, *json);
    restored.FromSnapshot(snapshot);
    (void)restored.CanSpellAnswer();
  }
  return 0;
}
