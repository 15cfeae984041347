#pragma once

#include "core/jsd_utils.h"

class UserDataBase;

// The level progress of a mode (only the Stack mode keeps one). Lives inside the player data and
// counts every change on it. The three level counters are held masked in memory; the JSON holds
// plain numbers.
class PuzzleRecord {
 public:
  using Json = Nivra::Json;

  // The owner outlives the record (it is a member of the owner); null means no counting.
  explicit PuzzleRecord(UserDataBase* owner);
  virtual ~PuzzleRecord() = default;

  // Every setter counts one change on the owner.
  int Level() const;
  void SetLevel(int value);
  int MaxLevel() const;
  void SetMaxLevel(int value);
  int MaxClearLevel() const;
  void SetMaxClearLevel(int value);
  int LastPlayLevel() const { return lastPlayLevel; }
  void SetLastPlayLevel(int value);
  int PassSmallCount() const { return passSmallCount; }
  void SetPassSmallCount(int value);
  int MaxPassSmallCount() const { return maxPassSmallCount; }
  void SetMaxPassSmallCount(int value);

  void MarkDirty();

  // Records a cleared level; false (no change) when a level at or above it was cleared already.
  bool PassLevel(int level);
  // Moves to `level` and unlocks it when it lies beyond the highest unlocked point; true when it did.
  bool UnlockTill(int level, int passSmallCount);

  // ---- overridables, in their slot order ----
  virtual Json ToJSON() const;
  // Reads the six keys in order through the setters. A missing or non-integer key stops there: the
  // keys before it are applied, the rest keep their values, and false is returned.
  virtual bool FromJSON(const Json& json);
  // Reset values through the setters (six changes).
  virtual void Reset();

 private:
  UserDataBase* userDataRef;
  int level;
  int maxLevel;
  int maxClearLevel;
  int lastPlayLevel = -1;
  int passSmallCount = 0;
  int maxPassSmallCount = 0;
};

// A combo counter inside the player data; counts its changes on the owner. Held masked in memory.
class ComboRecord {
 public:
  using Json = Nivra::Json;

  explicit ComboRecord(UserDataBase* owner);
  virtual ~ComboRecord() = default;

  int Combo() const;
  void SetCombo(int value);
  void Reset();
  void MarkDirty();

  virtual Json ToJSON() const;
  // False, and no change, when "combo" is missing or not an integer.
  virtual bool FromJSON(const Json& json);

 private:
  UserDataBase* userDataRef;
  int combo;
};
