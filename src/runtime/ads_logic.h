#pragma once

#include "core/logic_base.h"

class UserData;

// The ad-removal rules kept in the player's data: removed for good by a purchase, removed for a time,
// and the count of ads towards a timed removal. Answers whether the player sees ads.
class AdsLogic : public LogicBase {
 public:
  static constexpr int ADS_COUNT_FOR_REMOVE_ADS = 5;
  static constexpr double REMOVE_ADS_REWARD_SECONDS = 86400.0;

  // Ends a timed removal whose end time has come (server clock); true when it just ended.
  static bool CheckRemoveAdsExpiration(UserData& userData);

  void RemoveAdsForever();
  void AddRemoveAdsDuration(double seconds);
  void AddAdsCountForRemoveAds();

 protected:
  void registerEvents() override;

 private:
  void RefreshAdsState();
};
