/*
 * Checks the skins a player owns and uses and the progress to the next reward, and which calls
 * raise the version of the user data. Adding a skin already owned, setting progress and resetting
 * raise nothing.
 */
#include "data/skin_record.h"

#include <gtest/gtest.h>

#include <climits>

#include "data/user_data.h"

TEST(SkinRecord, CountsOnlyRealChanges) {
  UserData data;
  data.GenNew();
  SkinRecord& skins = data.GetSkinRecord();
  EXPECT_EQ(skins.GetUsedSkin(), 1);
  EXPECT_EQ(skins.GetRewardId(), 1);

  auto before = data.Version();
  skins.AddSkin(4);
  skins.AddSkin(4);  // owned already: nothing
  EXPECT_EQ(data.Version(), before + 1);
  EXPECT_EQ(skins.GetOwnedSkins(), std::vector<int>{4});
  EXPECT_TRUE(skins.HasSkin(4));

  before = data.Version();
  skins.SetProgress(3);  // not counted
  EXPECT_EQ(data.Version(), before);
  skins.UseSkin(4);
  skins.SetRewardId(2);
  skins.AddProgress(1);
  // The three are UseSkin, SetRewardId and AddProgress; unlike SetProgress, AddProgress counts.
  EXPECT_EQ(data.Version(), before + 3);
  EXPECT_EQ(skins.GetProgress(), 4);
  skins.SetProgress(INT_MAX - 1);
  skins.AddProgress(5);
  EXPECT_EQ(skins.GetProgress(), INT_MAX) << "a huge progress stays there instead of wrapping";
  skins.SetProgress(4);

  before = data.Version();
  skins.Reset();
  EXPECT_EQ(data.Version(), before);
  EXPECT_TRUE(skins.GetOwnedSkins().empty());
  EXPECT_EQ(skins.GetUsedSkin(), 1);
  EXPECT_EQ(skins.GetProgress(), 0);
}
