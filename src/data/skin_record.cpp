/*
 * Tracks owned backgrounds, the one in use and the progress towards a reward, reporting counted
 * changes to the owning player data.
 */
#include "data/skin_record.h"

#include <algorithm>

#include "data/project_config.h"
#include "data/saturated_add.h"
#include "data/user_data.h"

SkinRecord::SkinRecord(UserData* owner) : userDataRef(owner) { SkinRecord::Reset(); }

void SkinRecord::Reset() {
  rewardId = 1;
  progress = 0;
  const int group = userDataRef ? userDataRef->GroupId() : 0;
  // The range is tested before indexing: a group of -1, or one equal to AB_TEST_GROUP_COUNT, takes
  // the entry of group 0.
  const bool known = group >= 0 && group < ProjectConfig::AB_TEST_GROUP_COUNT;
  usedSkinId = ProjectConfig::AB_TEST_INIT_SKIN[static_cast<std::size_t>(known ? group : 0)];
  ownedSkins.clear();
}

bool SkinRecord::HasSkin(int id) const {
  return std::find(ownedSkins.begin(), ownedSkins.end(), id) != ownedSkins.end();
}

void SkinRecord::AddSkin(int id) {
  if (HasSkin(id)) return;
  ownedSkins.push_back(id);
  MarkDirty();
}

void SkinRecord::UseSkin(int id) {
  usedSkinId = id;
  MarkDirty();
}

void SkinRecord::SetRewardId(int id) {
  rewardId = id;
  MarkDirty();
}

void SkinRecord::AddProgress(int value) {
  // Progress stops at the int limits, so adding 10 to INT_MAX leaves INT_MAX.
  progress = SaturatedAdd(progress, value);
  MarkDirty();
}

void SkinRecord::MarkDirty() {
  if (userDataRef) userDataRef->MarkDirty();
}
