#pragma once

#include <functional>
#include <memory>

#include "core/game_event_base.h"

// Save requests, served by the user-data saving logic.

namespace UserDataEvents {

// Save at once: the local file, the cloud upload or both.
class ForceSaveUserData : public GameEventBase<ForceSaveUserData> {
 public:
  enum class SaveType { Local = 0, Server = 1, LocalAndServer = 2 };

  SaveType type{};
  // Told, during the send, whether the local file now holds the data (a saver that must not write
  // anything that depends on it before it is kept); not called when no local write was asked for.
  std::function<void(bool kept)> onLocalWritten;

  static std::unique_ptr<ForceSaveUserData> Create(SaveType type, std::function<void(bool kept)> onLocalWritten = {}) {
    auto e = GameEventBase::Create();
    e->type = type;
    e->onLocalWritten = std::move(onLocalWritten);
    return e;
  }
};

}  // namespace UserDataEvents
