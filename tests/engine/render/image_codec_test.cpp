#include "engine/render/image_codec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/ui/sprite.h"
#include "support/log_recorder.h"
#include "support/temp_dir.h"

namespace {

using engine::ImageCodec;

class SpriteLoadTest : public ::testing::Test {
 protected:
  SpriteLoadTest() {
    engine::Engine::Get().Reset();
    // A 3 x 2 picture with a red first pixel.
    std::vector<std::uint32_t> pixels(6, 0x00ff00ffu);
    pixels[0] = 0xff0000ffu;
    path = (folder.Path() / "thumb.png").string();
    EXPECT_TRUE(ImageCodec::WritePng(path, 3, 2, pixels));
  }
  ~SpriteLoadTest() override { engine::Engine::Get().Reset(); }
  // Frames, with real time between them, until the work off the frame is handed back.
  static void StepUntilHandedBack() {
    for (int i = 0; i < 5000 && engine::Resources::BackgroundPending() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine::Engine::Get().Step(1.0 / 60.0);
    }
  }
  qmtest::TempDir folder;
  std::string path;
};

TEST_F(SpriteLoadTest, AnOffFrameLoadIsHandedBackOnALaterFrameAsTheSpriteLoadSpriteMakes) {
  auto load = ImageCodec::LoadSpriteAsync(path);
  ASSERT_NE(load, nullptr);
  EXPECT_FALSE(load->IsDone()) << "the call returns before the picture is read";
  StepUntilHandedBack();
  ASSERT_TRUE(load->IsDone());
  ASSERT_NE(load->result, nullptr);
  const auto direct = ImageCodec::LoadSprite(path);
  EXPECT_EQ(load->result->name(), "thumb");
  EXPECT_EQ(load->result->size().x, 3);
  EXPECT_EQ(load->result->pixels(), direct->pixels());
}

TEST_F(SpriteLoadTest, FinishNowWaitsForTheLoadAndAMissingPictureIsNullWithALogLine) {
  auto load = ImageCodec::LoadSpriteAsync(path);
  load->finishNow();
  EXPECT_TRUE(load->IsDone());
  EXPECT_NE(load->result, nullptr);
  EXPECT_EQ(engine::Resources::BackgroundPending(), 0);
  load->finishNow();  // once done, nothing more

  qmtest::LogRecorder log;
  auto missing = ImageCodec::LoadSpriteAsync((folder.Path() / "none.png").string());
  StepUntilHandedBack();
  EXPECT_TRUE(missing->IsDone());
  EXPECT_EQ(missing->result, nullptr);
  EXPECT_TRUE(log.Contains("none.png"));
}

// The engine resets (a test ends, the game quits) while a picture is still being read: the reset
// waits for it, and what it would have handed back is dropped.
TEST_F(SpriteLoadTest, AResetWhileALoadRunsDropsItsAnswer) {
  auto load = ImageCodec::LoadSpriteAsync(path);
  engine::Engine::Get().Reset();
  EXPECT_EQ(engine::Resources::BackgroundPending(), 0);
  engine::Engine::Get().Step(1.0 / 60.0);
  EXPECT_FALSE(load->IsDone());
}

}  // namespace
