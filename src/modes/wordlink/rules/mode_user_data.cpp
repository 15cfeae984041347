/*
 * Gives the models access to player data through a replaceable provider and counts hint uses
 * there.
 */
#include "modes/wordlink/rules/mode_user_data.h"

#include <utility>

#include "data/user_data.h"

namespace {

// A function-local static is created on first call, so the provider can be installed even during
// static initialization.
ModeUserData::Provider& CurrentProvider() {
  static ModeUserData::Provider provider;
  return provider;
}

}  // namespace

void ModeUserData::SetProvider(Provider provider) { CurrentProvider() = std::move(provider); }

UserData* ModeUserData::Get() {
  const Provider& provider = CurrentProvider();
  return provider ? provider() : nullptr;
}

void ModeUserData::CountHintUse(PuzzleType puzzleType, HintType hint) {
  UserData* userData = Get();
  // Without player data, nothing is counted here.
  if (userData == nullptr) return;
  Statistics& statistics = userData->GetStatistics();
  switch (hint) {
    case HintType::Hint1: statistics.AddUsedHint1(puzzleType); break;
    case HintType::Hint2: statistics.AddUsedHint2(puzzleType); break;
    case HintType::Hint3: statistics.AddUsedHint3(puzzleType); break;
  }
  userData->MarkDirty();
}
