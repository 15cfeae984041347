#pragma once

#include <string>

// One log line per grant, written once the grant is in the player data and its save was asked for,
// before any flight shows it: "[Ledger] granted <what>: coins C energy E videos V cleared L", with
// the player's running totals of coins and energy ever received, rewarded videos watched and the
// highest Stack level cleared. Long kill runs (tools/qm-playcheck) compare these lines with what
// the save holds after each kill: nothing the game called granted may be missing from it.
namespace GrantLedger {

void Note(const std::string& what);

}  // namespace GrantLedger
