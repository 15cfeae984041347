#include "engine/ui/raw_image.h"

#include <gtest/gtest.h>

#include "../render/render_test_scene.h"
#include "engine/render/render_texture.h"
#include "engine/render/sdl_offscreen.h"
#include "support/scene_fixture.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::SmallCanvas;

class RawImageTest : public qmtest::SceneTest {
 protected:
  // A 4 x 2 picture: red on the left half, green on the right.
  static std::shared_ptr<RenderTexture> Picture(Color left, Color right) {
    auto rt = std::make_shared<RenderTexture>(4, 2);
    std::vector<std::uint32_t> px;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) px.push_back(PackColor(x < 2 ? left : right));
    }
    rt->SetPixels(px);
    return rt;
  }
  RawImage* Make(const char* name, Vector2 size, Vector2 at) {
    if (!root_) {
      Screen::SetSize(540, 960);
      root_ = Canvas::CreateCanvasObject("Root", 0);
    }
    return qmtest::MakeRect(name, root_->transform(), size, at)->gameObject()->AddComponent<RawImage>();
  }
  std::vector<std::uint32_t> Draw() {
    Step();
    EXPECT_TRUE(out_.Resize(540, 960));
    out_.DrawFrame(Color::Black());
    return out_.ReadPixels();
  }
  Color At(const std::vector<std::uint32_t>& px, Vector2 canvas) {
    return SmallCanvas::At(px, 540, 270 + static_cast<int>(canvas.x / 2), 480 + static_cast<int>(canvas.y / 2));
  }
  GameObject* root_ = nullptr;
  SdlOffscreen out_;
  qmtest::ScreenSizeGuard screenGuard_;
};

TEST_F(RawImageTest, ShowsItsPictureCroppedByTheUvRectAndFollowsNewPixels) {
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  auto picture = Picture(red, green);
  RawImage* image = Make("Snapshot", {800, 400}, {0, 0});
  image->SetTexture(picture);
  auto px = Draw();
  EXPECT_TRUE(SmallCanvas::Near(At(px, {-300, 0}), red));
  EXPECT_TRUE(SmallCanvas::Near(At(px, {300, 0}), green));
  EXPECT_TRUE(SmallCanvas::Near(At(px, {0, 300}), Color::Black()));

  image->SetUVRect(Rect(0.5f, 0, 0.5f, 1));  // the right half only
  px = Draw();
  EXPECT_TRUE(SmallCanvas::Near(At(px, {-300, 0}), green));

  // A camera rendering into the picture again: the next frame shows the new pixels.
  image->SetUVRect(Rect(0, 0, 1, 1));
  picture->SetPixels(Picture(blue, blue)->pixels());
  px = Draw();
  EXPECT_TRUE(SmallCanvas::Near(At(px, {-300, 0}), blue));

  // Without pixels (a headless camera never filled it) nothing is drawn, not a white box.
  image->SetTexture(std::make_shared<RenderTexture>(4, 2));
  px = Draw();
  EXPECT_TRUE(SmallCanvas::Near(At(px, {-300, 0}), Color::Black()));
}

TEST_F(RawImageTest, TwoSnapshotsCrossFadeWhileTheNewOneShifts) {
  // The background change: the old picture fades out in place while the new one slides in over it.
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1);
  RawImage* old = Make("Old", {1080, 1920}, {0, 0});
  old->SetTexture(Picture(red, red));
  RawImage* next = Make("New", {1080, 1920}, {540, 0});
  next->SetTexture(Picture(green, green));
  old->SetAlpha(0.25f);
  next->SetAlpha(0.75f);
  auto px = Draw();
  Color left = At(px, {-300, 0}), right = At(px, {300, 0});
  EXPECT_TRUE(SmallCanvas::Near(left, Color(0.25f, 0, 0, 1)));
  EXPECT_TRUE(SmallCanvas::Near(right, Color(0.25f * 0.25f, 0.75f, 0, 1)));
}

}  // namespace
}  // namespace engine
