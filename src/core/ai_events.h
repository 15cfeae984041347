#pragma once

#include <functional>
#include <memory>

#include "core/game_event_base.h"

// Commands of the automatic player.

namespace AIEvents {

class StartAutoPlay : public GameEventBase<StartAutoPlay> {
 public:
};

class StopAutoPlay : public GameEventBase<StopAutoPlay> {
 public:
};

// `onResult` gets whether auto-play is running.
class CurrentAutoPlayState : public GameEventBase<CurrentAutoPlayState> {
 public:
  std::function<void(bool)> onResult;

  static std::unique_ptr<CurrentAutoPlayState> Create(std::function<void(bool)> onResult) {
    auto e = GameEventBase::Create();
    e->onResult = std::move(onResult);
    return e;
  }
};

}  // namespace AIEvents
