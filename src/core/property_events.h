#pragma once

#include <memory>

#include "core/game_event_base.h"

// Sticky properties: the component that owns the value defines the class with a provider
// (GameEventComponent::DefineProperty); a new listener receives the current value at once and every change
// is broadcast (NotifyProperty). The four settings are provided by GameSettings, ad availability by the ad
// manager.

namespace PropertyEvents {

class SoundEnabled : public GameEventBase<SoundEnabled> {
 public:
  bool enabled = false;

  static std::unique_ptr<SoundEnabled> Create(bool enabled) {
    auto e = GameEventBase::Create();
    e->enabled = enabled;
    return e;
  }
};

class MusicEnabled : public GameEventBase<MusicEnabled> {
 public:
  bool enabled = false;

  static std::unique_ptr<MusicEnabled> Create(bool enabled) {
    auto e = GameEventBase::Create();
    e->enabled = enabled;
    return e;
  }
};

class NotificationEnabled : public GameEventBase<NotificationEnabled> {
 public:
  bool enabled = false;

  static std::unique_ptr<NotificationEnabled> Create(bool enabled) {
    auto e = GameEventBase::Create();
    e->enabled = enabled;
    return e;
  }
};

class RemindRewaredAdEnabled : public GameEventBase<RemindRewaredAdEnabled> {
 public:
  bool enabled = false;

  static std::unique_ptr<RemindRewaredAdEnabled> Create(bool enabled) {
    auto e = GameEventBase::Create();
    e->enabled = enabled;
    return e;
  }
};

// `avaliable`: a rewarded video is ready.
class RewardedAdAvaliable : public GameEventBase<RewardedAdAvaliable> {
 public:
  bool avaliable = false;

  static std::unique_ptr<RewardedAdAvaliable> Create(bool avaliable) {
    auto e = GameEventBase::Create();
    e->avaliable = avaliable;
    return e;
  }
};

class TaskNewCount : public GameEventBase<TaskNewCount> {
 public:
  int count = 0;

  static std::unique_ptr<TaskNewCount> Create(int count) {
    auto e = GameEventBase::Create();
    e->count = count;
    return e;
  }
};

}  // namespace PropertyEvents
