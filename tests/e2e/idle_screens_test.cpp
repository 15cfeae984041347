#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/key_screens_walk.h"
#include "engine/render/redraw.h"

namespace {

// A window draws only while the redraw mark is raised, so a screen that nothing moves on must leave
// it down frame after frame: one setter that writes an unchanged value and still raises the mark
// makes the whole screen redraw sixty times a second.
class IdleScreensTest : public qmtest::KeyScreensWalk {
 protected:
  // Frames out of `frames` that left the mark raised, lowering it after each as a window would.
  int MarkedFrames(int frames) {
    engine::Redraw::Clear();
    int marked = 0;
    for (int i = 0; i < frames; ++i) {
      Step();
      if (engine::Redraw::pending()) ++marked;
      engine::Redraw::Clear();
    }
    return marked;
  }
};

TEST_F(IdleScreensTest, EveryKeyScreenLeftAloneDrawsNothing) {
  std::map<std::string, int> marked;
  ASSERT_NO_FATAL_FAILURE(WalkKeyScreens([&](const std::string& name) {
    // The loading screen is never idle: its bar moves every frame until the hall comes.
    if (name == "01-loading") return;
    marked[name] = MarkedFrames(60);
  }));
  ASSERT_FALSE(marked.empty());
  for (const auto& [name, frames] : marked) EXPECT_EQ(frames, 0) << name << " redrew in " << frames << " of 60 idle frames";
  if (!missing_.empty()) GTEST_SKIP() << "not built, so not checked:" << MissingList();
}

}  // namespace
