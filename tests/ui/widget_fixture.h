#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/game_settings.h"
#include "engine/audio/audio.h"
#include "engine/preferences.h"
#include "engine/storage.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "runtime/audio_manager.h"
#include "support/silent_wav.h"
#include "support/core_scene_test.h"
#include "support/temp_dir.h"
#include "support/ui_driver.h"
#include "support/ui_objects.h"

namespace qmtest {

// A root canvas at the reference size, the audio started as at start-up (settings, then audio) with
// a "click" clip on disk, and a UI driver stepping this test's frames.
class WidgetTest : public CoreSceneTest {
 protected:
  WidgetTest() {
    assets_.AddClip("click", 0.1);
    GameSettings::Instance()->Init();
    AudioManager::Instance()->Init();
    canvas_ = engine::Canvas::CreateCanvasObject("Root", 0);
  }
  // The scene goes before the audio and its clips are put back.
  ~WidgetTest() override { engine::Engine::Get().Reset(); }

  engine::Transform* root() const { return canvas_->transform(); }

  // The tests below reach it unqualified, as a member.
  static engine::RectTransform* MakeRect(const std::string& name, engine::Transform* parent, engine::Vector2 size,
                                         engine::Vector2 position = {0, 0}) {
    return qmtest::MakeRect(name, parent, size, position);
  }

  // How many times "click" sounded.
  static int Clicks() {
    int n = 0;
    for (const auto& p : engine::Audio::Recorder()->played()) n += p.clip == "Audio/click" ? 1 : 0;
    return n;
  }

  UIDriver ui_{[this] { Step(); }};

  // The streaming-assets folder of the test, for further clips ("Audio/<name>.wav").
  const std::filesystem::path& AssetsPath() const { return assets_.Path(); }

 private:
  ScopedAudioAssets assets_;
  engine::GameObject* canvas_ = nullptr;
};

}  // namespace qmtest
