#pragma once

#include <string>

#include "core/game_event_component.h"
#include "engine/game_object.h"
#include "meta_screen_fixture.h"

namespace qmtest {

// The profile, settings and cash screens: a cash-out threshold of $20, nicknames of up to 8
// characters, and a probe object to listen with.
class ProfileAndCashTest : public MetaScreenTest {
 protected:
  static constexpr int kLimitCent = 2000;
  static constexpr int kNicknameMax = 8;

  ProfileAndCashTest() : MetaScreenTest({{HB_LIMIT, kLimitCent / 100}, {NICKNAME_MAX_CHAR, kNicknameMax}}) {
    probe = engine::GameObject::Create("Probe");
    GameEventComponent::Create(probe.Get());
  }

  // Pushes the template as routing does, hands it its request and lets it open.
  template <class T>
  T* Open(const std::string& name, const GameEvent& request) {
    T* dialog = Push<T>(name);
    if (dialog) dialog->OnSceneRouted(request);
    Settle();
    return dialog;
  }

  engine::Ref<engine::GameObject> probe;
};

}  // namespace qmtest
