#pragma once

#include <memory>
#include <string>

#include "core/game_event_base.h"

// Game notices.

namespace GameEvents {

// `on`: false when an ad starts to play, true when it ends.
class UpdateAudioByAd : public GameEventBase<UpdateAudioByAd> {
 public:
  bool on = false;

  static std::unique_ptr<UpdateAudioByAd> Create(bool on) {
    auto e = GameEventBase::Create();
    e->on = on;
    return e;
  }
};

class PlayerCheating : public GameEventBase<PlayerCheating> {
 public:
};

// `from`: where the energy offer was opened (the offer's own `from`), "debug" from the debug panel.
class OnGetEnergy : public GameEventBase<OnGetEnergy> {
 public:
  std::string from;

  static std::unique_ptr<OnGetEnergy> Create(std::string from) {
    auto e = GameEventBase::Create();
    e->from = std::move(from);
    return e;
  }
};

}  // namespace GameEvents
