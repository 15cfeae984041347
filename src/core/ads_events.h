#pragma once

#include <functional>
#include <memory>

#include "core/game_event_base.h"

// Ad-removal requests, served by the ad logic. A callback is run by the listener, at once or later; the
// sender never reads the event after Send.

namespace AdsEvents {

class RefreshAdsState : public GameEventBase<RefreshAdsState> {
 public:
};

// `onResult` gets (ads are shown, ads are removed for ever).
class HasAds : public GameEventBase<HasAds> {
 public:
  std::function<void(bool, bool)> onResult;

  static std::unique_ptr<HasAds> Create(std::function<void(bool, bool)> onResult) {
    auto e = GameEventBase::Create();
    e->onResult = std::move(onResult);
    return e;
  }
};

class RemoveAdsForever : public GameEventBase<RemoveAdsForever> {
 public:
};

// `seconds`: time to add to a timed ad removal.
class AddRemoveAdsDuration : public GameEventBase<AddRemoveAdsDuration> {
 public:
  float seconds = 0.0f;

  static std::unique_ptr<AddRemoveAdsDuration> Create(float seconds) {
    auto e = GameEventBase::Create();
    e->seconds = seconds;
    return e;
  }
};

class AddAdsCountForRemoveAds : public GameEventBase<AddAdsCountForRemoveAds> {
 public:
};

}  // namespace AdsEvents
