#pragma once

#include <string>
#include <vector>

#include "core/game_dialog_base.h"
#include "core/ui_manager.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "screens/meta/meta_screens.h"
#include "support/core_scene_test.h"
#include "support/ui_driver.h"

namespace qmtest {

// The dialog stack with the meta screens' templates, a driver that taps through real pointer events
// and a journal of the sounds the dialogs play.
class MetaScreenTest : public CoreSceneTest {
 protected:
  MetaScreenTest() {
    MetaScreens::Register();
    GameDialogBase::SetSoundPlayer([this](const std::string& sound, float) {
      sounds.push_back(sound);
      return true;
    });
    UIManager::Instance();
    Step(2);
  }
  ~MetaScreenTest() override {
    engine::Engine::Get().Reset();
    GameDialogBase::SetSoundPlayer(nullptr);
  }

  template <class T>
  T* Push(const std::string& name) {
    T* dialog = UIManager::Instance()->PushDialog<T>(name);
    EXPECT_NE(dialog, nullptr) << name;
    return dialog;
  }
  // Past any open clip, so the dialog takes touches.
  void Settle() { StepSeconds(1.0); }
  bool Shown(const engine::Component* c) const { return c && c->gameObject()->activeInHierarchy(); }
  bool Tap(const engine::Component* c) {
    if (!c) return false;
    driver.Tap(UIDriver::CenterOf(c->gameObject()));
    return true;
  }
  int Count(const std::string& sound) const {
    int n = 0;
    for (const auto& s : sounds) n += s == sound ? 1 : 0;
    return n;
  }

  std::vector<std::string> sounds;
  UIDriver driver{[this] { Step(); }};
};

}  // namespace qmtest
