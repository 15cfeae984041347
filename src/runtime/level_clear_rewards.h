#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/map_data.h"
#include "data/base_puzzle_data.h"
#include "data/tables/table_level_bg_reward.h"

// What clearing a level gives: the next level unlocked and, on a first pass, the section's gift-box
// progress (its coins when the section completes) and a step of the background-skin reward. Granted
// into the player data at the moment of the clear, so a game killed before the clear screen has
// shown them keeps them; the clear screen only shows what is kept here.
struct LevelClearRewards {
  PuzzleType type{};
  int level = 0;
  bool firstPass = false;

  std::shared_ptr<const SectionData> section;
  int oldSectionProgress = 0;
  int newSectionProgress = 0;
  bool sectionComplete = false;
  // The balance before and after the section's coins, for the flight that shows them.
  int sectionCoinFrom = 0;
  int sectionCoinTo = 0;

  TableLevelBgReward::EntryPtr bgEntry;
  int oldBgProgress = 0;
  int newBgProgress = 0;
  bool bgComplete = false;

  // Grants the clear once and keeps it for the clear screen: a second call for the same level while
  // it is kept gives the kept rewards back without granting again. The caller saves the data.
  static const LevelClearRewards& Grant(PuzzleType type, int level, bool firstPass);
  // The kept rewards of this level's clear, dropped from here (the clear screen has taken them);
  // granted now when the clear was not granted before.
  static LevelClearRewards Take(PuzzleType type, int level, bool firstPass);
  // The saves of a clear in a mode whose record is a file of its own, in their order: the player
  // data (the rewards and the mark of the clear) now, and the mode's record only once the player
  // data is kept. A refused player-data write leaves the record unwritten, so a run killed before a
  // retry gets through replays the level as a first clear. True once the player data is kept (the
  // clear is booked: a refused record stays due, and is put back from the player data after a kill).
  [[nodiscard]] static bool SaveClear(PuzzleType type, int level);

  // ---- a first clear whose screen a kill kept from the player ------------------------------------
  // The clear screen's offers (the cash-reward step, rate-us) and its bars come in its sequence. A
  // first clear is noted in the preferences (the level under PendingScreenKey, with the rewards the
  // bars show) before its save and forgotten once its screen has made the offers or was left, so a
  // run killed in between shows that screen, with the bars of that clear, at the next entry into a
  // level of its mode, granting nothing again.
  static std::string PendingScreenKey(PuzzleType type);
  // The level whose clear screen is still owed, when the saves hold that clear (a pass the player data
  // holds and the mode's record lost is put back first); a note the saves do not back is dropped.
  static std::optional<int> PendingScreen(PuzzleType type);
  // PendingScreen for every mode, at start-up: what a kill left half written is whole (or dropped)
  // before any screen reads a record, a first clear the player data marks and its record lost included.
  static void SettleAfterKill();
  static void ScreenShown(PuzzleType type);

  // Test hook: forgets the kept rewards, as a killed run does.
  static void ForgetKeptForTesting();
};
