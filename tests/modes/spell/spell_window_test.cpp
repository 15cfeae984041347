#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/screen.h"
#include "modes/spell/spell_screen_fixture.h"
#include "support/virtual_display.h"
#include "support/window_capture.h"

// The display libraries keep what they allocate until the process ends. Defined once for this test
// program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libEGL\nleak:libgallium\n"
         "leak:libLLVM\nleak:swrast_dri\nleak:libGL.so\n";
}

namespace {

// The sentence screen and its board drawn by the real window, written to /tmp/shots/spell/ to be
// looked at: the first blank mid-typing, then the second blank after the first was solved.
class SpellWindowTest : public qmtest::SpellScreenTest {
 protected:
  ~SpellWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
  }

  bool Shot(engine::SdlWindow& window, const std::string& name, qmtest::WindowCapture& shot) {
    std::filesystem::create_directories("/tmp/shots/spell");
    const std::string path = "/tmp/shots/spell/" + name + ".png";
    setenv("QM_DUMP_PNG", path.c_str(), 1);
    window.PollEvents();
    const bool ok = shot.Take(window);
    unsetenv("QM_DUMP_PNG");
    return ok;
  }
};

TEST_F(SpellWindowTest, ScreenshotsOfTheSentenceAndTheBoard) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = engine::SdlWindow::Open(engine::SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;

  words = {"tones", "note"};
  SpellLevels::SetLevels({Level("A quiet ##river## still carves the ##stone## in time.",
                                {Small("river", 9, {"rive"}), Small("stone", 12, {"tones", "note"}, {0, 1, 2, 4})}, 2,
                                "Old saying")});
  MainSpellPuzzleDialog* d = Open();
  ASSERT_NE(d, nullptr);
  window->PollEvents();
  Type(d, u"ri");
  StepSeconds(0.6);
  qmtest::WindowCapture typing;
  ASSERT_TRUE(Shot(*window, "board_typing", typing));

  Type(d, u"ver");
  StepSeconds(1.5 + 0.3 + 0.8 + 0.5);
  ASSERT_EQ(d->smallLevel, 1);
  qmtest::WindowCapture second;
  ASSERT_TRUE(Shot(*window, "second_blank", second));
}

}  // namespace
