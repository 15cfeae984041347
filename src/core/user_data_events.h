#pragma once

#include <memory>

#include "core/game_event_base.h"

// Save requests, served by the user-data saving logic.

namespace UserDataEvents {

// Save at once: the local file, the cloud upload or both.
class ForceSaveUserData : public GameEventBase<ForceSaveUserData> {
 public:
  enum class SaveType { Local = 0, Server = 1, LocalAndServer = 2 };

  SaveType type{};

  static std::unique_ptr<ForceSaveUserData> Create(SaveType type) {
    auto e = GameEventBase::Create();
    e->type = type;
    return e;
  }
};

}  // namespace UserDataEvents
