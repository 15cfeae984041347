/*
 * Keeps a mode's level progress and a combo counter as integers, and reports changes to the player
 * data that owns them. Each setter stores its value and then calls MarkDirty; clearing, unlocking,
 * resetting and loading all go through the setters, so none of them can change a value unnoticed.
 * The masked counters hold meaningful numbers only through their getters, which is why the code
 * here compares and saves Level() or MaxClearLevel() and not the fields.
 */
#include "data/puzzle_record.h"

#include "data/user_data_base.h"

namespace {

// The integer under key, or false when it is missing or not an integer.
bool ReadInt(const Nivra::Json& json, const char* key, int& out) {
  // On failure out is left untouched, so a caller must test the result before using it.
  const Nivra::Json* node = Nivra::JSDUtils::Find(json, key);
  if (!node || !node->is_number_integer()) return false;
  out = Nivra::JSDUtils::ClampTo<int>(Nivra::JSDUtils::ToInt64(*node));
  return true;
}

}  // namespace

PuzzleRecord::PuzzleRecord(UserDataBase* owner)
    : userDataRef(owner),
      level(UserDataBase::Mask(1)),
      maxLevel(UserDataBase::Mask(1)),
      maxClearLevel(UserDataBase::Mask(0)) {
  // Runs this class's Reset even for a derived record, as virtual calls in a constructor do. With
  // an owner given, its MarkDirty is called during construction.
  Reset();
}

int PuzzleRecord::Level() const { return UserDataBase::Unmask(level); }
void PuzzleRecord::SetLevel(int value) {
  level = UserDataBase::Mask(value);
  MarkDirty();
}
int PuzzleRecord::MaxLevel() const { return UserDataBase::Unmask(maxLevel); }
void PuzzleRecord::SetMaxLevel(int value) {
  maxLevel = UserDataBase::Mask(value);
  MarkDirty();
}
int PuzzleRecord::MaxClearLevel() const { return UserDataBase::Unmask(maxClearLevel); }
void PuzzleRecord::SetMaxClearLevel(int value) {
  maxClearLevel = UserDataBase::Mask(value);
  MarkDirty();
}
void PuzzleRecord::SetLastPlayLevel(int value) {
  lastPlayLevel = value;
  MarkDirty();
}
void PuzzleRecord::SetPassSmallCount(int value) {
  passSmallCount = value;
  MarkDirty();
}
void PuzzleRecord::SetMaxPassSmallCount(int value) {
  maxPassSmallCount = value;
  MarkDirty();
}

void PuzzleRecord::MarkDirty() {
  if (userDataRef) userDataRef->MarkDirty();
}

bool PuzzleRecord::PassLevel(int value) {
  // With level 5 cleared, 5 and 3 are refused and 6 is stored. The setter and the MarkDirty below
  // both count, so a new clear counts twice.
  if (MaxClearLevel() >= value) return false;
  SetMaxClearLevel(value);
  MarkDirty();
  return true;
}

bool PuzzleRecord::UnlockTill(int value, int passSmall) {
  SetLevel(value);
  SetPassSmallCount(passSmall);
  const int max = MaxLevel();
  // The current point has moved already, even backwards; the highest point is compared as a pair,
  // level first. From a highest point of level 5 with 2 small levels, (5, 3) and (6, 0) advance
  // it, the latter lowering the small count to 0, while (4, 9) leaves it alone.
  if (value > max || (value == max && passSmall > maxPassSmallCount)) {
    SetMaxLevel(value);
    SetMaxPassSmallCount(passSmall);
    MarkDirty();
    return true;
  }
  return false;
}

PuzzleRecord::Json PuzzleRecord::ToJSON() const {
  Json json = Json::object();
  json["level"] = Level();
  json["maxLevel"] = MaxLevel();
  json["maxClearLevel"] = MaxClearLevel();
  json["lastPlayLevel"] = lastPlayLevel;
  json["passSmallCount"] = passSmallCount;
  json["maxPassSmallCount"] = maxPassSmallCount;
  return json;
}

bool PuzzleRecord::FromJSON(const Json& json) {
  int v = 0;
  if (!ReadInt(json, "level", v)) return false;
  SetLevel(v);
  if (!ReadInt(json, "maxLevel", v)) return false;
  SetMaxLevel(v);
  if (!ReadInt(json, "maxClearLevel", v)) return false;
  SetMaxClearLevel(v);
  if (!ReadInt(json, "lastPlayLevel", v)) return false;
  SetLastPlayLevel(v);
  if (!ReadInt(json, "passSmallCount", v)) return false;
  SetPassSmallCount(v);
  if (!ReadInt(json, "maxPassSmallCount", v)) return false;
  SetMaxPassSmallCount(v);
  return true;
}

void PuzzleRecord::Reset() {
  SetLevel(1);
  SetMaxLevel(1);
  SetMaxClearLevel(0);
  SetLastPlayLevel(-1);
  SetPassSmallCount(0);
  SetMaxPassSmallCount(0);
}

// Starts at a masked 0 without counting a change, whereas Reset goes through SetCombo and counts
// one.
ComboRecord::ComboRecord(UserDataBase* owner) : userDataRef(owner), combo(UserDataBase::Mask(0)) {}

int ComboRecord::Combo() const { return UserDataBase::Unmask(combo); }
void ComboRecord::SetCombo(int value) {
  combo = UserDataBase::Mask(value);
  MarkDirty();
}
void ComboRecord::Reset() { SetCombo(0); }
void ComboRecord::MarkDirty() {
  if (userDataRef) userDataRef->MarkDirty();
}

ComboRecord::Json ComboRecord::ToJSON() const {
  Json json = Json::object();
  json["combo"] = Combo();
  return json;
}

bool ComboRecord::FromJSON(const Json& json) {
  int v = 0;
  if (!ReadInt(json, "combo", v)) return false;
  SetCombo(v);
  return true;
}
