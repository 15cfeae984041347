/*
 * Logs the player's totals as the player data holds them at the moment of the call, so a grant has
 * to be applied first or the line shows the old figures.
 */
#include "runtime/grant_ledger.h"

#include "data/puzzle_record.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "runtime/game_runtime.h"

namespace GrantLedger {

void Note(const std::string& what) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  UserData& data = runtime->GetUserData();
  const Statistics& stats = data.GetStatistics();
  // Without a Stack record the line still goes out, with cleared 0.
  const PuzzleRecord* stack = data.GetPuzzleRecord(PuzzleType::MainStack);
  engine::Log::Info("Ledger", "granted " + what + ": coins " + std::to_string(stats.total_produced_coin) + " energy " +
                                  std::to_string(stats.total_produced_energy) + " videos " +
                                  std::to_string(stats.total_rewarded_ad_count) + " cleared " +
                                  std::to_string(stack ? stack->MaxClearLevel() : 0));
}

}  // namespace GrantLedger
