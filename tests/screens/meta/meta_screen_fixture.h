#pragma once

#include <string>
#include <vector>

#include "core/game_dialog_base.h"
#include "core/ui_manager.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "screens/screens_fixture.h"
#include "support/ui_driver.h"

namespace qmtest {

// The screens' fixture with a journal of the sounds the dialogs play and a few steps the meta
// screens' tests share.
class MetaScreenTest : public ScreensTest {
 protected:
  explicit MetaScreenTest(std::map<int, int> tuning = {}) : ScreensTest(std::move(tuning)) {
    GameDialogBase::SetSoundPlayer([this](const std::string& sound, float) {
      sounds.push_back(sound);
      return true;
    });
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
  static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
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
  static std::string Tr(const std::string& key) { return LocalizationManager::Instance()->Translate(key); }

  std::vector<std::string> sounds;
};

}  // namespace qmtest
