#pragma once

#include <vector>

#include "core/jsd_utils.h"

class UserData;

// The backgrounds the player owns and the background reward being earned. Saved as "skinRecord"
// inside the player data; the counted operations count on the owner.
class SkinRecord {
 public:
  // The owner outlives the record (it is a member of the owner); null means no counting and the
  // group 0 starting background.
  explicit SkinRecord(UserData* owner);
  virtual ~SkinRecord() = default;

  // rewardId 1, progress 0, the owner's group's starting background in use, no owned skins; counts
  // nothing.
  virtual void Reset();

  bool HasSkin(int id) const;
  // Appends an id not yet owned (counted); an owned id changes and counts nothing.
  void AddSkin(int id);
  void UseSkin(int id);
  int GetUsedSkin() const { return usedSkinId; }
  void SetRewardId(int id);
  int GetRewardId() const { return rewardId; }
  void AddProgress(int value);
  // Not counted: a clear that only advances the progress reaches the disk with its other changes.
  void SetProgress(int value) { progress = value; }
  int GetProgress() const { return progress; }
  const std::vector<int>& GetOwnedSkins() const { return ownedSkins; }

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, usedSkinId);
    JSD(v, ownedSkins);
    JSD(v, rewardId);
    JSD(v, progress);
  }

 private:
  void MarkDirty();

  UserData* userDataRef;
  int usedSkinId = 1;
  // In the order earned; the free backgrounds are not listed.
  std::vector<int> ownedSkins;
  int rewardId = 1;
  int progress = 0;
};
